// The scheduling a program started from a desktop has, for a program under test whose subject
// is a timing (the automated run's reports at 8 s and 10 s) on a machine that is busy with
// other work, the test suite's own included.
#pragma once

#include "../support/DesktopScheduling.h"

#include <QProcess>

namespace ProgramScheduling {

// The child takes it between fork and exec.
inline void raise(QProcess &process)
{
    process.setChildProcessModifier([] { DesktopScheduling::take(); });
}

} // namespace ProgramScheduling
