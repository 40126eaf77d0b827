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

// Fails, saying why, when the session holds more videos than a session may.
Status checkAssignments(const Session &session);

// Whether the regular file at `path` is larger than a session file may be.
bool isFileTooLarge(const QString &path);

} // namespace SessionLimits
