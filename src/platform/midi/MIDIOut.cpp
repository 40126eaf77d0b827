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

// How long an output left by a change of destination stays connected at least. On JACK its
// messages leave in a cycle of its own client's thread, which a busy machine may hold up while
// the server's cycles go on; the cycles alone then tell too early that they have been carried.
constexpr auto leftOutputKept = std::chrono::seconds(2);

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
    m_spare = MidiOutputClient::open(system, clientName);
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
    if (!target || target->systemName != m_connectedTo) {
        // The name now belongs to another port, is gone, or the destination came back.
        leaveDestination();
        if (target && m_output->openPort(target->index, outputName))
            m_connectedTo = target->systemName;
    }
    closeLeftOutput(false);
    keepFollowing();
}

// The output connected so far stays as it is, with whatever it still has to deliver; the next
// messages go through the other one. Closing the port at once lost a note sent just before the
// change now and then: on JACK the port went before its message had left.
void MIDIOut::leaveDestination()
{
    if (m_connectedTo.isEmpty())
        return;
    m_connectedTo.clear();
    if (!m_spare) {
        m_output->closePort();
        return;
    }
    closeLeftOutput(true); // an output left before goes now, its messages long carried
    std::swap(m_output, m_spare);
    m_leftAt = std::chrono::steady_clock::now();
}

// `now`: closes the left output at once (waiting a bounded time for its messages to be
// carried); otherwise only when it has been kept long enough and they have been.
void MIDIOut::closeLeftOutput(bool now)
{
    if (!m_leftAt)
        return;
    if (!now && (std::chrono::steady_clock::now() - *m_leftAt < leftOutputKept || !m_spare->carried()))
        return;
    m_spare->closePort();
    m_leftAt.reset();
}

// The upkeep follows the name while one is set, and closes a left output in its time.
void MIDIOut::keepFollowing()
{
    const bool wanted = m_followedName || m_leftAt;
    if (wanted == m_following)
        return;
    m_following = wanted;
    m_sender->setIdle(wanted ? MidiSender::Job([this] { followDestination(); }) : MidiSender::Job());
}
