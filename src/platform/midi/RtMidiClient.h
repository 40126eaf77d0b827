// Owning wrappers around RtMidi's clients. Every RtMidiError stops here and becomes a null
// client, an empty list or false, so a missing MIDI system never reaches the rest of the program.
#pragma once

#include "MidiSystem.h"

#include <QString>
#include <QStringList>

#include <chrono>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

class JackCycles;
class RtMidiIn;
class RtMidiOut;

class MidiOutputClient
{
public:
    // Null when the system is not there (no ALSA sequencer; on JACK no server, once a port opens).
    static std::unique_ptr<MidiOutputClient> open(MidiSystem system, const std::string &clientName);
    ~MidiOutputClient();
    MidiOutputClient(const MidiOutputClient &) = delete;
    MidiOutputClient &operator=(const MidiOutputClient &) = delete;

    bool openVirtualPort(const std::string &portName);
    // Connects to the destination at this index of destinationNames().
    bool openPort(unsigned index, const std::string &portName);
    // On JACK, the messages sent before reach the destination first (waiting a few periods at
    // most, and never more than a bound when the server stalls).
    void closePort();
    // Whether the server's cycles have carried every message sent through the port (always on
    // ALSA, which delivers as it sends), waiting `limit` at most.
    bool carried(std::chrono::milliseconds limit = {}) const;
    bool send(std::span<const unsigned char> bytes);

    // The destinations as the system names them, in its order.
    QStringList destinationNames();

private:
    MidiOutputClient(MidiSystem system, std::string clientName, std::unique_ptr<RtMidiOut> output);

    MidiSystem m_system;
    std::string m_clientName;
    std::unique_ptr<RtMidiOut> m_output;
    bool m_hadPort = false;
    // JACK, once a destination port was opened: the server's cycles, and the count at the last
    // message sent through the port since it was opened.
    std::unique_ptr<JackCycles> m_cycles;
    std::optional<quint64> m_lastSent;
};

class MidiInputClient
{
public:
    // Runs on the MIDI system's own thread, once per message.
    using Callback = void (*)(const std::vector<unsigned char> &message, void *context);

    static std::unique_ptr<MidiInputClient> open(MidiSystem system, const std::string &clientName);
    ~MidiInputClient();
    MidiInputClient(const MidiInputClient &) = delete;
    MidiInputClient &operator=(const MidiInputClient &) = delete;

    // The sources as the system names them, in its order.
    QStringList sourceNames();
    // Listens to the source of that system name; the callback must outlive this client.
    bool listen(const QString &sourceSystemName, const std::string &portName, Callback callback,
                void *context);

private:
    explicit MidiInputClient(std::unique_ptr<RtMidiIn> input);
    static void onMessage(double, std::vector<unsigned char> *message, void *self);

    std::unique_ptr<RtMidiIn> m_input;
    Callback m_callback = nullptr;
    void *m_context = nullptr;
};
