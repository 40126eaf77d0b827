/*
 * Builds the three-byte Note On and Note Off messages, with the clamped channel added to the
 * status byte.
 */
#include "MidiMessage.h"

#include <algorithm>

namespace MidiMessage {

quint8 clampedChannel(quint8 channel)
{
    return std::clamp<quint8>(channel, 1, 16);
}

Bytes noteOn(quint8 note, quint8 channel)
{
    // Channel 3, note 200 gives 0x92, 0x48, 0x7F.
    return {static_cast<unsigned char>(0x90 + clampedChannel(channel) - 1),
            static_cast<unsigned char>(note & 0x7F), 0x7F};
}

Bytes noteOff(quint8 note, quint8 channel)
{
    return {static_cast<unsigned char>(0x80 + clampedChannel(channel) - 1),
            static_cast<unsigned char>(note & 0x7F), 0x00};
}

} // namespace MidiMessage
