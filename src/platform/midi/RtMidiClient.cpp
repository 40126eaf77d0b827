#include "RtMidiClient.h"

#include "JackCycles.h"

#include <RtMidi.h>
#include <jack/jack.h>

#include <chrono>
#include <cstdio>
#include <thread>

namespace {

// The longest a closing port waits for its last messages to be carried: periods are 21 ms, and
// late by a second now and then on a busy machine.
constexpr auto carryLimit = std::chrono::milliseconds(2000);

void writeJackLine(const char *text)
{
    std::fprintf(stderr, "%s\n", text);
}

// libjack prints its information lines on standard output, which the command-line modes own.
// (RtMidi opens its JACK clients with JackNoStartServer, so no server is started either; the
// environment is left alone, as other threads may be reading it.)
void quietenJack()
{
    jack_set_error_function(writeJackLine);
    jack_set_info_function(writeJackLine);
}

RtMidi::Api apiOf(MidiSystem system)
{
    switch (system) {
    case MidiSystem::alsa:
        return RtMidi::LINUX_ALSA;
    case MidiSystem::jack:
        return RtMidi::UNIX_JACK;
    }
    return RtMidi::UNSPECIFIED;
}

template <typename Client>
std::unique_ptr<Client> make(MidiSystem system, const std::string &clientName)
{
    if (system == MidiSystem::jack)
        quietenJack();
    try {
        auto client = std::make_unique<Client>(apiOf(system), clientName);
        // Asked for a system it lacks, RtMidi falls back to any other it was built with.
        if (client->getCurrentApi() != apiOf(system))
            return nullptr;
        return client;
    } catch (const RtMidiError &) {
        return nullptr;
    }
}

QStringList portNames(RtMidi &midi)
{
    QStringList names;
    try {
        const unsigned count = midi.getPortCount();
        for (unsigned i = 0; i < count; ++i)
            names << QString::fromStdString(midi.getPortName(i));
    } catch (const RtMidiError &) {
    }
    return names;
}

bool openPort(RtMidi &midi, unsigned index, const std::string &portName)
{
    try {
        midi.openPort(index, portName);
        return true;
    } catch (const RtMidiError &) {
        return false;
    }
}

void closePort(RtMidi &midi)
{
    try {
        midi.closePort();
    } catch (const RtMidiError &) {
    }
}

} // namespace

std::unique_ptr<MidiOutputClient> MidiOutputClient::open(MidiSystem system,
                                                         const std::string &clientName)
{
    auto output = make<RtMidiOut>(system, clientName);
    if (!output)
        return nullptr;
    return std::unique_ptr<MidiOutputClient>(new MidiOutputClient(system, clientName, std::move(output)));
}

MidiOutputClient::MidiOutputClient(MidiSystem system, std::string clientName,
                                   std::unique_ptr<RtMidiOut> output)
    : m_system(system)
    , m_clientName(std::move(clientName))
    , m_output(std::move(output))
{
}

MidiOutputClient::~MidiOutputClient()
{
    // RtMidi's JACK output frees its message buffers before it closes the client, so a process
    // cycle that began just before its port went away can still read them. Closing the port
    // first and letting that cycle end makes every later cycle return at once.
    if (m_system == MidiSystem::jack && m_hadPort) {
        ::closePort(*m_output);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

bool MidiOutputClient::openVirtualPort(const std::string &portName)
{
    try {
        m_output->openVirtualPort(portName);
    } catch (const RtMidiError &) {
        return false;
    }
    m_hadPort = true;
    return true;
}

bool MidiOutputClient::openPort(unsigned index, const std::string &portName)
{
    // RtMidi's JACK output hands its messages to the port in the server's next cycle, and the
    // destination takes them in that cycle; closing the port waits for RtMidi's next cycle, but
    // only for a second, and a port registered at once afterwards may take over the closed one's
    // buffer before the destination has read it. The cycles tell when they have been carried.
    if (m_system == MidiSystem::jack && !m_cycles)
        m_cycles = JackCycles::open(m_clientName);
    if (!::openPort(*m_output, index, portName))
        return false;
    m_hadPort = true;
    m_lastSent.reset();
    return true;
}

void MidiOutputClient::closePort()
{
    carried(carryLimit);
    m_lastSent.reset();
    ::closePort(*m_output);
}

bool MidiOutputClient::carried(std::chrono::milliseconds limit) const
{
    return !m_cycles || !m_lastSent || m_cycles->waitCarried(*m_lastSent, limit);
}

bool MidiOutputClient::send(std::span<const unsigned char> bytes)
{
    if (bytes.empty())
        return false;
    try {
        m_output->sendMessage(bytes.data(), bytes.size());
    } catch (const RtMidiError &) {
        return false;
    }
    if (m_cycles)
        m_lastSent = m_cycles->count();
    return true;
}

QStringList MidiOutputClient::destinationNames()
{
    return portNames(*m_output);
}

std::unique_ptr<MidiInputClient> MidiInputClient::open(MidiSystem system,
                                                       const std::string &clientName)
{
    auto input = make<RtMidiIn>(system, clientName);
    if (!input)
        return nullptr;
    return std::unique_ptr<MidiInputClient>(new MidiInputClient(std::move(input)));
}

MidiInputClient::MidiInputClient(std::unique_ptr<RtMidiIn> input)
    : m_input(std::move(input))
{
}

// RtMidi's input closes its client, which waits for the running cycle, before freeing anything.
MidiInputClient::~MidiInputClient() = default;

QStringList MidiInputClient::sourceNames()
{
    return portNames(*m_input);
}

bool MidiInputClient::listen(const QString &sourceSystemName, const std::string &portName,
                             Callback callback, void *context)
{
    const qsizetype index = sourceNames().indexOf(sourceSystemName);
    if (index < 0)
        return false;
    m_callback = callback;
    m_context = context;
    try {
        m_input->ignoreTypes(false, false, false);
        m_input->setCallback(onMessage, this);
    } catch (const RtMidiError &) {
        return false;
    }
    return ::openPort(*m_input, static_cast<unsigned>(index), portName);
}

void MidiInputClient::onMessage(double, std::vector<unsigned char> *message, void *self)
{
    const auto *client = static_cast<MidiInputClient *>(self);
    if (message && client->m_callback)
        client->m_callback(*message, client->m_context);
}
