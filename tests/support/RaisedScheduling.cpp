// Linked into the test programs that open real players in their own process. A player has a
// limit for opening a file (a file that GStreamer never finishes opening fails instead of
// waiting forever); on a machine that the rest of the suite keeps busy, a sliver of the CPU
// would let that limit run out on a good clip. Such a program takes the scheduling a program
// started from a desktop has: a session of its own (where the kernel groups tasks by session
// for the CPU, a group's share instead of a sliver of the test runner's group) and, where the
// tests run as root, nice -10 for the process and its group. It runs before main, while the
// main thread is the only one: the threads started later inherit its priority.
#include "DesktopScheduling.h"

namespace {

[[maybe_unused]] const bool raised = (DesktopScheduling::take(), true);

} // namespace
