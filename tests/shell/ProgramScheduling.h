// The scheduling a program started from a desktop has, for a program under test whose subject
// is a timing (the automated run's reports at 8 s and 10 s) on a machine that is busy with
// other work, the test suite's own included.
#pragma once

#include <QProcess>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace ProgramScheduling {

// The child leads a session of its own: where the kernel groups tasks by session for the CPU
// (autogroups), it gets a group's share instead of a sliver of the test runner's group, however
// many busy processes that group holds. Where the tests run as root it also runs at nice -10,
// the process and its group both. Only async-signal-safe calls: the modifier runs after fork.
inline void raise(QProcess &process)
{
    process.setChildProcessModifier([] {
        ::setsid();
        if (::geteuid() != 0)
            return;
        ::setpriority(PRIO_PROCESS, 0, -10);
        const int group = ::open("/proc/self/autogroup", O_WRONLY | O_CLOEXEC);
        if (group >= 0) {
            [[maybe_unused]] const ssize_t written = ::write(group, "-10", 3);
            ::close(group);
        }
    });
}

} // namespace ProgramScheduling
