// Bounds on what a session file may bring in, far above any real show (a show has a video per
// monitor, a long playlist a few hundred): a file beyond them is refused as a whole before it
// can make the program read, decode or open without end.
#pragma once

#include "Result.h"
#include "Session.h"

#include <QString>
#include <QtGlobal>

namespace SessionLimits {

inline constexpr qint64 maxFileBytes = 64LL * 1024 * 1024;
inline constexpr qsizetype maxAssignments = 5000;
// The session list reads every stored file at each listing: a file whose session name is
// longer than this many characters, or that holds any text longer than maxListedTextBytes (a
// path is at most a few kilobytes), is left out of the list rather than decoded in full.
inline constexpr qsizetype maxListedNameLength = 1024;
inline constexpr qsizetype maxListedTextBytes = 64 * 1024;

// Fails, saying why, when the session holds more videos than a session may.
Status checkAssignments(const Session &session);

// Whether the regular file at `path` is larger than a session file may be.
bool isFileTooLarge(const QString &path);

} // namespace SessionLimits
