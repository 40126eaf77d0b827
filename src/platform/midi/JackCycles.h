// Counts the process cycles of a JACK server through a client of its own (it has no ports, so
// no list of sources or destinations shows it). A port hands its messages to the server only in
// a cycle, and the ports that read them take them in that same cycle: whoever closes a port
// waits for the cycles after its last message, so that the message is not lost with the port.
#pragma once

#include <QtGlobal>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>

typedef struct _jack_client jack_client_t;

class JackCycles
{
public:
    // Null when no JACK server answers.
    static std::unique_ptr<JackCycles> open(const std::string &clientName);
    ~JackCycles();
    JackCycles(const JackCycles &) = delete;
    JackCycles &operator=(const JackCycles &) = delete;

    // The cycles begun so far.
    quint64 count() const;

    // Waits until everything handed to a port before count() returned `counted` has been carried
    // to the ports that read it: the first cycle begun after that moment has ended. False when
    // `limit` ran out first (the server stalls or has gone).
    bool waitCarried(quint64 counted, std::chrono::milliseconds limit) const;

private:
    explicit JackCycles(jack_client_t *client);
    static int process(quint32 frames, void *self);

    jack_client_t *m_client = nullptr;
    std::atomic<quint64> m_count{0};
};
