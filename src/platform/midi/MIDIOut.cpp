#include "MIDIOut.h"

#include "MidiMessage.h"
#include "MidiPortName.h"
#include "MidiSender.h"
#include "RtMidiClient.h"
#include "TextCompare.h"

#include <chrono>

namespace {

const std::string clientName = "Vantelo";
const std::string sourceName = "Vantelo";
const std::string outputName = "Vantelo Out";

constexpr qint64 noteOffDelayNs = std::chrono::nanoseconds(MidiMessage::noteOffDelay).count();

std::optional<MidiDestination> findDestination(MidiOutputClient &lister, MidiSystem system,
                                               const QString &name)
{
    const QStringList systemNames = lister.destinationNames();
    for (qsizetype i = 0; i < systemNames.size(); ++i) {
        if (systemNames[i].isEmpty()) // RtMidi's answer for a port that went away meanwhile
            continue;
        const QString displayName = MidiPortName::displayName(system, systemNames[i]);
        if (TextCompare::same(displayName, name))
            return MidiDestination{static_cast<unsigned>(i), systemNames[i], displayName};
    }
    return std::nullopt;
}

QStringList displayNames(MidiOutputClient &lister, MidiSystem system)
{
    QStringList names;
    for (const QString &systemName : lister.destinationNames()) {
        if (!systemName.isEmpty())
            names << MidiPortName::displayName(system, systemName);
    }
    return names;
}

} // namespace

MIDIOut::MIDIOut(QObject *parent)
    : MIDIOut(MidiSystems::preferredOrder(), parent)
{
}

MIDIOut::MIDIOut(const std::vector<MidiSystem> &systems, QObject *parent)
    : QObject(parent)
    , m_systems(systems)
{
    for (MidiSystem system : m_systems) {
        if (open(system)) {
            m_system = system;
            break;
        }
    }
    // Also without MIDI: scheduled notes are still reported at their moments.
    m_sender = std::make_unique<MidiSender>();
}

MIDIOut::~MIDIOut() = default;

bool MIDIOut::open(MidiSystem system)
{
    auto source = MidiOutputClient::open(system, clientName);
    if (!source || !source->openVirtualPort(sourceName))
        return false;
    auto output = MidiOutputClient::open(system, clientName);
    if (!output)
        return false;
    m_source = std::move(source);
    m_output = std::move(output);
    return true;
}

bool MIDIOut::isReady() const
{
    return m_system.has_value();
}

std::optional<MidiSystem> MIDIOut::system() const
{
    return m_system;
}

std::optional<QString> MIDIOut::destinationName() const
{
    return m_destinationName;
}

void MIDIOut::setDestinationName(const std::optional<QString> &name)
{
    m_destinationName = name;
    if (!isReady())
        return;
    // Connecting now rather than at the next send matters on JACK, where a new connection goes
    // live only a period or two later. Later renames and returns are followed at quiet moments.
    m_sender->post([this, name] {
        m_followedName = name;
        followDestination();
        m_sender->setIdle(name ? MidiSender::Job([this] { followDestination(); }) : MidiSender::Job());
    });
}

void MIDIOut::press(quint8 note, quint8 channel, bool sendNoteOff)
{
    if (!isReady())
        return;
    m_sender->post([this, note, channel, sendNoteOff] {
        write(MidiMessage::noteOn(note, channel));
        if (sendNoteOff) {
            m_sender->postAt(MidiSender::clockNow() + noteOffDelayNs,
                             [this, note, channel] { write(MidiMessage::noteOff(note, channel)); });
        }
    });
}

void MIDIOut::schedule(std::vector<ScheduledNotes> entries)
{
    std::vector<MidiSender::Entry> timed;
    timed.reserve(entries.size());
    for (ScheduledNotes &entry : entries) {
        MidiSender::Job job;
        if (isReady() && !entry.notes.empty()) {
            job = [this, notes = std::move(entry.notes), channel = entry.channel, noteOff = entry.sendNoteOff] {
                for (quint8 note : notes)
                    write(MidiMessage::noteOn(note, channel));
                if (!noteOff)
                    return;
                m_sender->postAt(MidiSender::clockNow() + noteOffDelayNs, [this, notes, channel] {
                    for (quint8 note : notes)
                        write(MidiMessage::noteOff(note, channel));
                });
            };
        } else {
            job = [] {};
        }
        timed.push_back({entry.tag, entry.clockTimeNs, std::move(job)});
    }
    m_sender->schedule(std::move(timed));
}

std::vector<quint64> MIDIOut::cancelSchedule()
{
    return m_sender->cancelSchedule();
}

std::vector<quint64> MIDIOut::takeSent()
{
    return m_sender->takeSent();
}

void MIDIOut::setSentHandler(std::function<void()> handler)
{
    m_sender->setSentHandler(std::move(handler));
}

MidiOutputClient *MIDIOut::lister() const
{
    if (!m_lister && m_system)
        m_lister = MidiOutputClient::open(*m_system, clientName);
    return m_lister.get();
}

QStringList MIDIOut::destinationNames() const
{
    if (MidiOutputClient *client = lister())
        return displayNames(*client, *m_system);
    // Listing needs no ready output: a system may list ports yet refuse our source.
    for (MidiSystem system : m_systems) {
        if (auto other = MidiOutputClient::open(system, clientName))
            return displayNames(*other, system);
    }
    return {};
}

std::optional<MidiDestination> MIDIOut::destination(const QString &name) const
{
    MidiOutputClient *client = lister();
    if (!client)
        return std::nullopt;
    return findDestination(*client, *m_system, name);
}

void MIDIOut::send(std::span<const unsigned char> bytes)
{
    if (!isReady() || bytes.empty())
        return;
    m_sender->post([this, message = std::vector<unsigned char>(bytes.begin(), bytes.end())] { write(message); });
}

void MIDIOut::write(std::span<const unsigned char> bytes)
{
    m_source->send(bytes);
    if (!m_connectedTo.isEmpty())
        m_output->send(bytes);
}

void MIDIOut::followDestination()
{
    const std::optional<MidiDestination> target =
        m_followedName ? findDestination(*m_output, *m_system, *m_followedName) : std::nullopt;
    if (!target) {
        closeOutput();
        return;
    }
    if (target->systemName == m_connectedTo)
        return;
    // The name now belongs to another port, or the destination came back: follow the name.
    closeOutput();
    if (m_output->openPort(target->index, outputName))
        m_connectedTo = target->systemName;
}

void MIDIOut::closeOutput()
{
    if (m_connectedTo.isEmpty())
        return;
    m_output->closePort();
    m_connectedTo.clear();
}
