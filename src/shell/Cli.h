// The command-line modes: each prints its result on standard output and returns the exit code.
#pragma once

#include "CommandLineMode.h"

namespace CLI {

int run(CommandLineMode mode, int argc, char **argv);

// Saves, reloads, compares and deletes a fixed session in a fresh temporary folder.
int selftest();
void listScreens(); // one tab-separated line per connected screen; nothing without a display

} // namespace CLI
