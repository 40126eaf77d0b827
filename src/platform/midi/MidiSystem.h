// The MIDI services RtMidi can reach on Linux.
#pragma once

#include <vector>

enum class MidiSystem { alsa, jack };

namespace MidiSystems {

// The ALSA sequencer when the machine has one, else a running JACK server.
inline std::vector<MidiSystem> preferredOrder()
{
    return {MidiSystem::alsa, MidiSystem::jack};
}

} // namespace MidiSystems
