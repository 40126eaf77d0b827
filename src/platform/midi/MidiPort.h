// The engine's view of the MIDI output: the light logic talks to this, so it runs in unit tests
// with a fake and in the program with MIDIOut.
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class MidiPort
{
public:
    virtual ~MidiPort() = default;

    // False when the MIDI system refused the output; every send then does nothing.
    virtual bool isReady() const = 0;

    // The one extra destination, by display name; absent means the virtual source only.
    virtual std::optional<QString> destinationName() const = 0;
    virtual void setDestinationName(const std::optional<QString> &name) = 0;

    // Note On now and, when asked, the matching Note Off 150 ms later.
    virtual void press(quint8 note, quint8 channel, bool sendNoteOff) = 0;

    // Display names of all MIDI destinations in the system's order, duplicates kept.
    virtual QStringList destinationNames() const = 0;
};
