/*
 * Records the MIDI that JACK delivers to this client's input ports and keeps its output ports
 * silent. On JACK's process thread each event is copied into a fixed-size Record and written to a
 * ring buffer; messages() and clear() drain that ring under a mutex into m_messages, turning the
 * port index back into the name it was added under. Ports live in a fixed array whose entry is
 * written before the atomic count grows, so the process thread only reads complete entries. When
 * the server does not answer, m_client stays null and the port and query methods return false,
 * zero or empty.
 */
#include "JackMidiCapture.h"

#include <jack/jack.h>
#include <jack/midiport.h>
#include <jack/ringbuffer.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// Drops everything up to the first colon: "system:midi_capture_1" gives "midi_capture_1"; a name
// without a colon comes back whole.
std::string shortName(const std::string &fullName)
{
    const auto colon = fullName.find(':');
    return colon == std::string::npos ? fullName : fullName.substr(colon + 1);
}

// A null list means no ports and gives an empty vector; otherwise the names are copied and JACK's
// list is freed with jack_free.
std::vector<std::string> takeNames(const char **names)
{
    std::vector<std::string> result;
    if (!names)
        return result;
    for (const char **name = names; *name; ++name)
        result.emplace_back(*name);
    jack_free(names);
    return result;
}

} // namespace

// Writes two hex digits per byte (pair holds them plus the terminator) with a space only between
// pairs: {0x90, 0x3C, 0x7F} gives "90 3C 7F", no bytes an empty string.
std::string JackMidiCapture::Message::hex() const
{
    std::string text;
    char pair[4];
    for (const unsigned char byte : bytes) {
        std::snprintf(pair, sizeof pair, "%02X", byte);
        if (!text.empty())
            text += ' ';
        text += pair;
    }
    return text;
}

JackMidiCapture::JackMidiCapture(const std::string &clientName, const std::string &serverName)
{
    // The open fails rather than starting a server or taking a changed name when this one is in
    // use; JackServerName is only added when a server is named.
    int options = JackNoStartServer | JackUseExactName;
    if (!serverName.empty())
        options |= JackServerName;
    jack_status_t status{};
    m_client = jack_client_open(clientName.c_str(), static_cast<jack_options_t>(options), &status,
                                serverName.c_str());
    if (!m_client)
        return;
    m_clientName = jack_get_client_name(m_client);
    // Room for 4096 records; once it is full the process thread drops new ones.
    m_records = jack_ringbuffer_create(4096 * sizeof(Record));
    // Both callbacks are set before jack_activate, as JACK needs.
    jack_set_process_callback(m_client, &JackMidiCapture::process, this);
    jack_set_xrun_callback(m_client, &JackMidiCapture::xrun, this);
    // On failure the client is closed and m_client cleared so isOpen() reports false; the ring
    // stays and is freed in the destructor.
    if (jack_activate(m_client) != 0) {
        jack_client_close(m_client);
        m_client = nullptr;
    }
}

JackMidiCapture::~JackMidiCapture()
{
    if (m_client) {
        // Deactivating first stops the process callback before the client closes and the ring it
        // writes to is freed.
        jack_deactivate(m_client);
        jack_client_close(m_client);
    }
    if (m_records)
        jack_ringbuffer_free(m_records);
}

bool JackMidiCapture::isOpen() const
{
    return m_client != nullptr;
}

const std::string &JackMidiCapture::clientName() const
{
    return m_clientName;
}

bool JackMidiCapture::addInput(const std::string &name)
{
    return addPort(name, true);
}

bool JackMidiCapture::addOutput(const std::string &name)
{
    return addPort(name, false);
}

bool JackMidiCapture::addPort(const std::string &name, bool input)
{
    const std::size_t count = m_portCount.load();
    if (!m_client || count == maxPorts)
        return false;
    jack_port_t *port = jack_port_register(m_client, name.c_str(), JACK_DEFAULT_MIDI_TYPE,
                                           input ? JackPortIsInput : JackPortIsOutput, 0);
    if (!port)
        return false;
    // The entry is filled before the count is stored, so a process cycle that reads the new count
    // sees a complete Port.
    m_ports[count] = Port{port, name, input};
    m_portCount.store(count + 1);
    return true;
}

jack_port_t *JackMidiCapture::portNamed(const std::string &name) const
{
    const std::size_t count = m_portCount.load();
    // Linear search by the added name; the first match wins.
    for (std::size_t i = 0; i < count; ++i) {
        if (m_ports[i].name == name)
            return m_ports[i].port;
    }
    return nullptr;
}

bool JackMidiCapture::renamePort(const std::string &added, const std::string &to)
{
    jack_port_t *port = portNamed(added);
    // Only JACK's name changes; m_ports keeps the added name, which messages keep reporting.
    return port && jack_port_rename(m_client, port, to.c_str()) == 0;
}

int JackMidiCapture::connectSources(const std::string &sourceName, const std::string &input)
{
    jack_port_t *port = portNamed(input);
    if (!port)
        return 0;
    int connected = 0;
    // Output ports are sources; each one whose short name matches is connected to our input, and
    // failed connections are not counted.
    for (const std::string &source : midiPorts(false)) {
        if (shortName(source) == sourceName
            && jack_connect(m_client, source.c_str(), jack_port_name(port)) == 0)
            ++connected;
    }
    return connected;
}

std::vector<std::string> JackMidiCapture::connections(const std::string &port) const
{
    jack_port_t *ours = portNamed(port);
    return ours ? takeNames(jack_port_get_all_connections(m_client, ours)) : std::vector<std::string>();
}

void JackMidiCapture::drain() const
{
    if (!m_records)
        return;
    Record record;
    // Reads whole records only, matching the process thread, which writes only whole ones.
    while (jack_ringbuffer_read_space(m_records) >= sizeof record) {
        jack_ringbuffer_read(m_records, reinterpret_cast<char *>(&record), sizeof record);
        Message message;
        message.input = m_ports[record.port].name;
        message.bytes.assign(record.bytes, record.bytes + record.size);
        message.jackMicros = record.jackMicros;
        message.handled = std::chrono::steady_clock::time_point(std::chrono::nanoseconds(record.handledNanos));
        m_messages.push_back(std::move(message));
    }
}

std::vector<JackMidiCapture::Message> JackMidiCapture::messages() const
{
    const std::lock_guard lock(m_mutex);
    drain();
    return m_messages;
}

std::vector<JackMidiCapture::Message> JackMidiCapture::messagesOn(const std::string &input) const
{
    std::vector<Message> result;
    // messages() returns a copy, so moving out of its elements leaves m_messages untouched.
    for (Message &message : messages()) {
        if (message.input == input)
            result.push_back(std::move(message));
    }
    return result;
}

void JackMidiCapture::clear()
{
    const std::lock_guard lock(m_mutex);
    // Draining first keeps records already in the ring from showing up after the clear.
    drain();
    m_messages.clear();
}

int JackMidiCapture::xruns() const
{
    return m_xruns.load();
}

std::vector<std::string> JackMidiCapture::midiPorts(bool inputs) const
{
    if (!m_client)
        return {};
    return takeNames(jack_get_ports(m_client, nullptr, JACK_DEFAULT_MIDI_TYPE,
                                    inputs ? JackPortIsInput : JackPortIsOutput));
}

int JackMidiCapture::process(std::uint32_t frames, void *self)
{
    static_cast<JackMidiCapture *>(self)->processCycle(frames);
    return 0;
}

int JackMidiCapture::xrun(void *self)
{
    ++static_cast<JackMidiCapture *>(self)->m_xruns;
    return 0;
}

// Runs on JACK's process thread, with real-time priority when the server has it: no locks, no
// allocation, or the capture itself makes the server overrun.
void JackMidiCapture::processCycle(std::uint32_t frames)
{
    // Frame time at the start of this cycle; adding event.time, the event's offset within the
    // cycle, dates each event on the JACK clock.
    const jack_nframes_t cycleStart = jack_last_frame_time(m_client);
    // Taken once per cycle, so every record of a cycle shares the same handled time.
    const std::int64_t handled = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count();
    const std::size_t count = m_portCount.load();
    for (std::size_t i = 0; i < count; ++i) {
        const Port &port = m_ports[i];
        void *buffer = jack_port_get_buffer(port.port, frames);
        if (!port.input) {
            // Cleared each cycle so the output sends no events.
            jack_midi_clear_buffer(buffer);
            continue;
        }
        const jack_nframes_t events = jack_midi_get_event_count(buffer);
        for (jack_nframes_t e = 0; e < events; ++e) {
            jack_midi_event_t event;
            if (jack_midi_event_get(&event, buffer, e) != 0)
                continue;
            Record record{};
            record.port = static_cast<std::uint32_t>(i);
            // Messages longer than 32 bytes are cut to the record's buffer.
            record.size = static_cast<std::uint32_t>(std::min(event.size, sizeof record.bytes));
            std::memcpy(record.bytes, event.buffer, record.size);
            record.jackMicros = static_cast<std::int64_t>(jack_frames_to_time(m_client, cycleStart + event.time));
            record.handledNanos = handled;
            // When the ring lacks room the record is dropped rather than waiting on the reader.
            if (jack_ringbuffer_write_space(m_records) >= sizeof record)
                jack_ringbuffer_write(m_records, reinterpret_cast<const char *>(&record), sizeof record);
        }
    }
}
