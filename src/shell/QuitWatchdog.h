// The bound on quitting: once the open session is saved, tearing the program down (players,
// thumbnail workers, MIDI clients, windows) may take at most a given time; past it the process
// ends at once with the quit's exit status. Nothing left to lose by then: the session and the
// settings are written, both atomically.
#pragma once

#include <chrono>

namespace QuitWatchdog {

// Starts the clock; calling it again changes nothing. The process ends with exit status 0
// when it is still running `limit` from now.
void arm(std::chrono::milliseconds limit);

} // namespace QuitWatchdog
