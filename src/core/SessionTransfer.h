// The session exchange file, the re-finding of videos that moved, and free names for imports.
#pragma once

#include "Result.h"
#include "Session.h"

#include <QByteArray>
#include <QLatin1String>
#include <QString>
#include <QStringList>

class SessionStore;

namespace SessionTransfer {

// Without the dot.
inline constexpr QLatin1String fileExtension{"hlvsession"};

// Exactly the bytes the session folder writes for the same session.
Result<QByteArray> encode(const Session &session);
Result<Session> decode(const QByteArray &bytes);

struct Relinked {
    Session session;
    QStringList missing; // bare file names of the videos not found, in assignment order
};

// How many entries of one search folder a scan compares at most.
inline constexpr qsizetype scanLimit = 20000;

// Keeps every video that still exists; looks for the others by file name in each search
// folder in order, first directly inside it, then in its tree (hidden entries skipped and not
// counted, symbolic links to folders not followed, at most maxScanned entries compared per
// folder). Only regular files count as found. Never fails.
Relinked relink(const Session &session, const QStringList &searchFolders,
                qsizetype maxScanned = scanLimit);

// The name itself, or name + " 2", " 3", ... : the first that is not the same file as any
// existing name.
QString uniqueName(const QString &name, const QStringList &existing);
// Also counts a name as taken when the store already has its file: a file renamed outside
// the program may hold another name inside and must never be overwritten by an import.
QString uniqueName(const QString &name, const QStringList &existing, const SessionStore &store);

} // namespace SessionTransfer
