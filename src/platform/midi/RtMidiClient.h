// Owning wrappers around RtMidi's clients. Every RtMidiError stops here and becomes a null
// client, an empty list or false, so a missing MIDI system never reaches the rest of the program.
#pragma once

#include "MidiSystem.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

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
    void closePort();
    bool send(std::span<const unsigned char> bytes);

    // The destinations as the system names them, in its order.
    QStringList destinationNames();

private:
    MidiOutputClient(MidiSystem system, std::unique_ptr<RtMidiOut> output);

    MidiSystem m_system;
    std::unique_ptr<RtMidiOut> m_output;
    bool m_hadPort = false;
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
