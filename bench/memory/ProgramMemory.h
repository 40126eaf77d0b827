// The program's own memory: the program itself (this build's, or another for before/after
// figures) on a virtual X display of its own and a fresh profile, playing N copies of the 60 s
// 1080p clip with S of them in preview windows; its resident size once it has played for a
// while (the allocator's free memory is given back every 10 s), and its peak.
#pragma once

#include <QString>
#include <QStringList>

namespace ProgramMemory {

// Runs each "videos:shown" sample of `samples` `repeat` times and prints a line per run.
void run(const QString &program, const QString &clip, const QStringList &samples, int repeat, int settleSeconds);

} // namespace ProgramMemory
