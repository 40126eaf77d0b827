#include "MIDIOut.h"

#include "MidiMessage.h"
#include "MidiPortName.h"
#include "RtMidiClient.h"
#include "TextCompare.h"

#include <QTimer>

namespace {

const std::string clientName = "Vantelo";
const std::string sourceName = "Vantelo";
const std::string outputName = "Vantelo Out";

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
    // Every send looks the destination up again; connecting now as well matters on JACK, where a
    // new connection goes live only a period or two later, too late for a send that makes it.
    if (isReady())
        connectToDestination();
}

void MIDIOut::press(quint8 note, quint8 channel, bool sendNoteOff)
{
    send(MidiMessage::noteOn(note, channel));
    if (!sendNoteOff || !isReady())
        return;
    // The timer's context object drops the Note Off when this output is gone by then.
    QTimer::singleShot(MidiMessage::noteOffDelay, Qt::PreciseTimer, this, [this, note, channel] {
        send(MidiMessage::noteOff(note, channel));
    });
}

QStringList MIDIOut::destinationNames() const
{
    if (m_output)
        return displayNames(*m_output, *m_system);
    // Listing needs no ready output: a system may list ports yet refuse our source.
    for (MidiSystem system : m_systems) {
        if (auto lister = MidiOutputClient::open(system, clientName))
            return displayNames(*lister, system);
    }
    return {};
}

std::optional<MidiDestination> MIDIOut::destination(const QString &name) const
{
    if (!m_output)
        return std::nullopt;
    return findDestination(*m_output, *m_system, name);
}

void MIDIOut::send(std::span<const unsigned char> bytes)
{
    if (!isReady() || bytes.empty())
        return;
    m_source->send(bytes);
    sendToDestination(bytes);
}

void MIDIOut::sendToDestination(std::span<const unsigned char> bytes)
{
    if (connectToDestination())
        m_output->send(bytes);
}

bool MIDIOut::connectToDestination()
{
    const std::optional<MidiDestination> target =
        m_destinationName ? destination(*m_destinationName) : std::nullopt;
    if (!target) {
        closeOutput();
        return false;
    }
    if (target->systemName == m_connectedTo)
        return true;
    // The name now belongs to another port, or the destination came back: follow the name.
    closeOutput();
    if (!m_output->openPort(target->index, outputName))
        return false;
    m_connectedTo = target->systemName;
    return true;
}

void MIDIOut::closeOutput()
{
    if (m_connectedTo.isEmpty())
        return;
    m_output->closePort();
    m_connectedTo.clear();
}
