// The scheduling a program started from a desktop has, for a program under test on a machine
// that is busy with other work, the test suite's own included: a session of its own (where the
// kernel groups tasks by session for the CPU, it gets a group's share instead of a sliver of the
// test runner's group, however many busy processes that group holds) and, where the tests run as
// root, nice -10 for the process and its group both. Only async-signal-safe calls, so that it can
// run in a child between fork and exec.
#pragma once

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace DesktopScheduling {

inline void take()
{
    ::setsid(); // refused only for a group leader, which already leads its own group
    if (::geteuid() != 0)
        return;
    ::setpriority(PRIO_PROCESS, 0, -10);
    const int group = ::open("/proc/self/autogroup", O_WRONLY | O_CLOEXEC);
    if (group >= 0) {
        [[maybe_unused]] const ssize_t written = ::write(group, "-10", 3);
        ::close(group);
    }
}

} // namespace DesktopScheduling
