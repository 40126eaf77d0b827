// A MIDI output that records the notes pressed, and sends scheduled notes when the test moves
// its clock (advanceTo), reporting them as the real output does.
#pragma once

#include "MidiPort.h"

#include <QList>

#include <algorithm>
#include <utility>

class FakeMidiPort : public MidiPort {
public:
    struct Press {
        quint8 note;
        quint8 channel;
        bool noteOff;
        friend bool operator==(const Press &, const Press &) = default;
    };

    bool isReady() const override { return ready; }
    std::optional<QString> destinationName() const override { return destination; }
    void setDestinationName(const std::optional<QString> &name) override
    {
        destination = name;
        ++destinationAssignments;
    }
    void press(quint8 note, quint8 channel, bool sendNoteOff) override { presses.append({note, channel, sendNoteOff}); }
    QStringList destinationNames() const override { return names; }

    void schedule(std::vector<ScheduledNotes> entries) override
    {
        scheduled = std::move(entries);
        std::stable_sort(scheduled.begin(), scheduled.end(),
                         [](const ScheduledNotes &a, const ScheduledNotes &b) { return a.clockTimeNs < b.clockTimeNs; });
        ++schedules;
    }
    std::vector<quint64> cancelSchedule() override
    {
        scheduled.clear();
        return std::exchange(sent, {});
    }
    std::vector<quint64> takeSent() override { return std::exchange(sent, {}); }
    void setSentHandler(std::function<void()> handler) override { sentHandler = std::move(handler); }

    // Sends every scheduled entry due at `clockNs` (the players' clock) as presses, then calls
    // the handler once, as the sending thread does.
    void advanceTo(qint64 clockNs)
    {
        bool any = false;
        while (!scheduled.empty() && scheduled.front().clockTimeNs <= clockNs) {
            const ScheduledNotes entry = scheduled.front();
            scheduled.erase(scheduled.begin());
            for (quint8 note : entry.notes)
                presses.append({note, entry.channel, entry.sendNoteOff});
            sent.push_back(entry.tag);
            any = true;
        }
        if (any && sentHandler)
            sentHandler();
    }

    bool ready = true;
    std::optional<QString> destination;
    int destinationAssignments = 0;
    QList<Press> presses;
    QStringList names;
    std::vector<ScheduledNotes> scheduled; // not yet sent, in time order
    std::vector<quint64> sent;             // not yet taken back
    int schedules = 0;
    std::function<void()> sentHandler;
};
