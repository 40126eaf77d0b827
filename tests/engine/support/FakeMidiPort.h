// A MIDI output that records the notes pressed.
#pragma once

#include "MidiPort.h"

#include <QList>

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

    bool ready = true;
    std::optional<QString> destination;
    int destinationAssignments = 0;
    QList<Press> presses;
    QStringList names;
};
