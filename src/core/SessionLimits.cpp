#include "SessionLimits.h"

#include <QFileInfo>

namespace SessionLimits {

Status checkAssignments(const Session &session)
{
    if (session.assignments.size() <= maxAssignments)
        return Done{};
    return Error{QStringLiteral("The session holds %1 videos; a session can hold at most %2.")
                     .arg(session.assignments.size())
                     .arg(maxAssignments)};
}

bool isFileTooLarge(const QString &path)
{
    const QFileInfo info(path);
    return info.isFile() && info.size() > maxFileBytes;
}

} // namespace SessionLimits
