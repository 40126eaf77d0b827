// The two messages the light buttons send, byte for byte.
#pragma once

#include <QtGlobal>

#include <array>
#include <chrono>

namespace MidiMessage {

using Bytes = std::array<unsigned char, 3>;

// How long after its Note On a requested Note Off leaves.
inline constexpr std::chrono::milliseconds noteOffDelay{150};

// Channels are numbered 1 to 16; 0 counts as 1 and anything above 16 as 16.
quint8 clampedChannel(quint8 channel);

// 0x90 + channel - 1, note AND 0x7F, velocity 127.
Bytes noteOn(quint8 note, quint8 channel);

// 0x80 + channel - 1, note AND 0x7F, velocity 0.
Bytes noteOff(quint8 note, quint8 channel);

} // namespace MidiMessage
