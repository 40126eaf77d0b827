// The bound on quitting: once the open session has been dealt with (saved, or its loss told),
// tearing the program down (players, thumbnail workers, MIDI clients, windows) may take at most a
// given time; past it the process ends at once with the quit's exit status. Nothing is left to
// lose by then: the session and the settings are written atomically, or were never going to be.
#pragma once

#include <chrono>
#include <string>

namespace QuitWatchdog {

// Starts the clock; calling it again changes nothing. When the process is still running `limit`
// from now, `line` goes to standard error and the process ends with exit status 0.
void arm(std::chrono::milliseconds limit, std::string line);

} // namespace QuitWatchdog
