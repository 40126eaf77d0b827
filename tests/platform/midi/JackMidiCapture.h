// A JACK client for tests and benchmarks: MIDI inputs that record every message they hear with
// its time, and silent MIDI outputs that show up as sources. It never starts a server.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

typedef struct _jack_client jack_client_t;
typedef struct _jack_port jack_port_t;

class JackMidiCapture
{
public:
    struct Message
    {
        std::string input; // the name the input that heard it was added under
        std::vector<unsigned char> bytes;
        // Start of the JACK period the message arrived in, in microseconds of the JACK clock
        // (CLOCK_MONOTONIC with the server's default clock source).
        std::int64_t jackMicros = 0;
        std::chrono::steady_clock::time_point handled; // when the process cycle saw it

        std::string hex() const; // "90 3C 7F"
    };

    // Opens the client under exactly this name on the given server (empty: the one
    // JACK_DEFAULT_SERVER names); isOpen() tells whether the server answered.
    explicit JackMidiCapture(const std::string &clientName, const std::string &serverName = {});
    ~JackMidiCapture();
    JackMidiCapture(const JackMidiCapture &) = delete;
    JackMidiCapture &operator=(const JackMidiCapture &) = delete;

    bool isOpen() const;
    const std::string &clientName() const;

    bool addInput(const std::string &name);
    bool addOutput(const std::string &name);
    // Renames the port added under that name; it keeps that name in messages().
    bool renamePort(const std::string &added, const std::string &to);
    // Connects every MIDI source whose own name (after "client:") is sourceName; returns how many.
    int connectSources(const std::string &sourceName, const std::string &input);
    // Full names of the ports connected to one of ours (by the name it was added under).
    std::vector<std::string> connections(const std::string &port) const;

    std::vector<Message> messages() const;
    std::vector<Message> messagesOn(const std::string &input) const;
    // Waits until at least count messages arrived (on any input, or on the named one) or the
    // time is up; returns what arrived by then.
    std::vector<Message> waitForMessages(std::size_t count, std::chrono::milliseconds timeout) const;
    std::vector<Message> waitForMessagesOn(const std::string &input, std::size_t count,
                                           std::chrono::milliseconds timeout) const;
    void clear();

    // Full names of the server's MIDI ports in its order: inputs are destinations, outputs sources.
    std::vector<std::string> midiPorts(bool inputs) const;
    std::int64_t jackNowMicros() const;

private:
    struct Port
    {
        jack_port_t *port = nullptr;
        std::string name;
        bool input = true;
    };

    static int process(std::uint32_t frames, void *self);
    void processCycle(std::uint32_t frames);
    jack_port_t *portNamed(const std::string &name) const;
    bool addPort(const std::string &name, bool input);

    static constexpr std::size_t maxPorts = 16;

    jack_client_t *m_client = nullptr;
    std::string m_clientName;
    // Filled before the count grows, so the process thread reads only complete entries.
    std::array<Port, maxPorts> m_ports;
    std::atomic<std::size_t> m_portCount{0};

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_arrived;
    std::vector<Message> m_messages;
};
