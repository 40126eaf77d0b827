// The engine's view of the MIDI output: the light logic talks to this, so it runs in unit tests
// with a fake and in the program with MIDIOut.
#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <functional>
#include <optional>
#include <vector>

// Note Ons that leave together at one moment of the players' clock.
struct ScheduledNotes {
    quint64 tag = 0;       // handed back once they left
    qint64 clockTimeNs = 0; // MediaPlayer::clockNow() time; a moment already past leaves at once
    std::vector<quint8> notes; // in this order; none is fine (the moment is still reported)
    quint8 channel = 1;
    bool sendNoteOff = false;
};

class MidiPort
{
public:
    virtual ~MidiPort() = default;

    // False when the MIDI system refused the output; every send then does nothing (scheduled
    // notes are still reported as gone at their moments).
    virtual bool isReady() const = 0;

    // The one extra destination, by display name; absent means the virtual source only.
    virtual std::optional<QString> destinationName() const = 0;
    virtual void setDestinationName(const std::optional<QString> &name) = 0;

    // Note On now and, when asked, the matching Note Off 150 ms later. Presses and scheduled
    // notes leave one message after another, in the order they fall due.
    virtual void press(quint8 note, quint8 channel, bool sendNoteOff) = 0;

    // Display names of all MIDI destinations in the system's order, duplicates kept.
    virtual QStringList destinationNames() const = 0;

    // ---- Notes that leave at their moments without waiting for the caller's thread ----------
    // Replaces the schedule: every entry not yet sent is dropped for these. Call cancelSchedule()
    // first, so that no entry leaves between reading what was sent and handing the next over.
    virtual void schedule(std::vector<ScheduledNotes> entries) = 0;
    // Drops every entry not yet sent; returns the tags of those sent since the last call of
    // this or takeSent(), in the order they left.
    virtual std::vector<quint64> cancelSchedule() = 0;
    // The tags of the entries sent since the last call of this or cancelSchedule().
    virtual std::vector<quint64> takeSent() = 0;
    // Runs on the sending thread after entries were sent: it must only hand over to its own
    // thread. Replacing it (or clearing it with an empty function) waits for a running call.
    virtual void setSentHandler(std::function<void()> handler) = 0;
};
