// A JACK client for tests and benchmarks: MIDI inputs that record every message they hear with
// its time, and silent MIDI outputs that show up as sources. It never starts a server.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include <jack/ringbuffer.h>
#include <jack/types.h>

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
    void clear();

    // Periods the server reported as overrun since the client opened: MIDI in them may be lost.
    int xruns() const;

    // Full names of the server's MIDI ports in its order: inputs are destinations, outputs sources.
    std::vector<std::string> midiPorts(bool inputs) const;

private:
    // What the process thread hands over: fixed size, so it never allocates or locks.
    struct Record
    {
        std::uint32_t port;
        std::uint32_t size;
        std::int64_t jackMicros;
        std::int64_t handledNanos;
        unsigned char bytes[32];
    };

    struct Port
    {
        jack_port_t *port = nullptr;
        std::string name;
        bool input = true;
    };

    static int process(std::uint32_t frames, void *self);
    static int xrun(void *self);
    void processCycle(std::uint32_t frames);
    void drain() const;
    jack_port_t *portNamed(const std::string &name) const;
    bool addPort(const std::string &name, bool input);

    static constexpr std::size_t maxPorts = 16;

    jack_client_t *m_client = nullptr;
    jack_ringbuffer_t *m_records = nullptr;
    std::string m_clientName;
    // Filled before the count grows, so the process thread reads only complete entries.
    std::array<Port, maxPorts> m_ports;
    std::atomic<std::size_t> m_portCount{0};
    std::atomic<int> m_xruns{0};

    mutable std::mutex m_mutex; // guards m_messages between callers
    mutable std::vector<Message> m_messages;
};
