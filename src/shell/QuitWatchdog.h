// The bound on quitting: once the open session has been dealt with (saved, or its loss told),
// tearing the program down (players, thumbnail workers, MIDI clients, windows) must not hang.
// Nothing is left to lose by then: the session and the settings are written atomically, or were
// never going to be. A teardown that is only slow runs to its end: on a loaded machine its threads
// wait for the processor, and destroying the windows alone can take seconds. One that has hung is
// cut short, with a line on standard error that says so.
#pragma once

#include <chrono>
#include <string>

namespace QuitWatchdog {

// Starts watching; calling it again changes nothing. The process has hung when, for `stallLimit`
// in a row, none of its threads ran or waited to run (each waits on something that does not
// come). Then, or `hardLimit` from now however busy it is, `line` goes to standard error and the
// process ends with exit status 0. Where the kernel does not tell the threads' times, every
// moment counts as a stall.
void arm(std::chrono::milliseconds stallLimit, std::chrono::milliseconds hardLimit, std::string line);

} // namespace QuitWatchdog
