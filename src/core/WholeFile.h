// Writing a file whole, so that a failure never costs the file that was there: the bytes go to
// a temporary file beside the target, every write, the fsync and the close are checked, and only
// then does the temporary replace the target by a rename. A full disk, a size limit or an I/O
// error leaves the target exactly as it was.
#pragma once

#include "Result.h"

#include <QByteArray>
#include <QString>

#include <chrono>

#include <sys/types.h>

namespace WholeFile {

// Mode of a file that does not exist yet, before the umask; an existing file keeps its mode.
inline constexpr mode_t defaultMode = 0666;

// Writes `bytes` as the whole content of the file at `path` (a symbolic link is followed to the
// file it names). The folder must exist. Fails with the system's reason ("No space left on
// device"), which the caller words into its own message.
Status write(const QString &path, const QByteArray &bytes, mode_t newFileMode = defaultMode);

// Whether a folder entry is one of the temporary files that write() makes.
bool isTemporaryName(const QString &fileName);

// Removes the temporary files of write() in the folder that are older than `age`: those are
// left by a process killed between naming its temporary file and renaming it. Younger ones may
// belong to a write under way and stay; nothing else in the folder is touched.
void removeStaleTemporaries(const QString &folder, std::chrono::seconds age = std::chrono::minutes(1));

} // namespace WholeFile
