/*
 * Passes the exchange file straight to the session document's writer and reader, so both make and
 * accept the same bytes as the session folder. relink copies the session and, for each video whose
 * saved path is gone, searches the folders by bare file name, directly inside first, then through
 * a bounded scan of the tree. Names not found are gathered in missing. uniqueName appends " 2", "
 * 3" and so on until no listed name, and in the store variant no file in the folder, is the same
 * file.
 */
#include "SessionTransfer.h"

#include "SessionJson.h"
#include "SessionStore.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#include <functional>

namespace SessionTransfer {

namespace {

bool isRegularFile(const QString &path)
{
    // A symbolic link to a regular file counts as found; a folder of that name does not.
    return QFileInfo(path).isFile(); // follows symbolic links
}

std::optional<QString> findInFolder(const QString &folder, const QString &fileName,
                                    qsizetype maxScanned)
{
    const QString direct = QDir(folder).filePath(fileName);
    if (isRegularFile(direct))
        return QFileInfo(direct).absoluteFilePath();

    // Without QDir::Hidden the iterator neither yields hidden entries nor descends into
    // hidden folders; without FollowSymlinks a link to a folder cannot lead into a loop.
    QDirIterator scan(folder, QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot,
                      QDirIterator::Subdirectories);
    qsizetype scanned = 0;
    while (scan.hasNext()) {
        scan.next();
        // Folders count as well as files, so with maxScanned 20,000 the 20,001st entry ends the
        // search even when the video lies further on.
        if (++scanned > maxScanned)
            return std::nullopt;
        // The name must match exactly, case included, unlike the session folder's same-file test.
        if (scan.fileName() == fileName && scan.fileInfo().isFile())
            return scan.fileInfo().absoluteFilePath();
    }
    return std::nullopt;
}

QString firstFree(const QString &name, const QStringList &existing,
                  const std::function<bool(const QString &)> &hasFile)
{
    // A listed name is taken when it gives the same file name ignoring case, so with "show"
    // listed, "Show" is taken.
    const auto taken = [&](const QString &candidate) {
        for (const QString &other : existing) {
            if (SessionStore::sameFile(other, candidate))
                return true;
        }
        return hasFile(candidate);
    };
    if (!taken(name))
        return name;
    // With "Show" and "Show 2" taken, the result is "Show 3".
    for (qint64 number = 2;; ++number) {
        const QString candidate = name + QLatin1Char(' ') + QString::number(number);
        if (!taken(candidate))
            return candidate;
    }
}

} // namespace

Result<QByteArray> encode(const Session &session)
{
    return SessionJson::write(session);
}

Result<Session> decode(const QByteArray &bytes)
{
    return SessionJson::read(bytes);
}

Relinked relink(const Session &session, const QStringList &searchFolders, qsizetype maxScanned)
{
    Relinked result{session, {}};
    for (Assignment &assignment : result.session.assignments) {
        const QFileInfo saved(assignment.videoPath);
        // Any path that still exists is kept unchanged and never searched.
        if (saved.exists())
            continue;
        const QString fileName = saved.fileName();
        std::optional<QString> found;
        // A saved path with no file name is not searched and adds an empty name to missing.
        if (!fileName.isEmpty()) {
            for (const QString &folder : searchFolders) {
                found = findInFolder(folder, fileName, maxScanned);
                if (found)
                    break;
            }
        }
        if (found)
            assignment.videoPath = *found;
        else
            result.missing.append(fileName);
    }
    return result;
}

QString uniqueName(const QString &name, const QStringList &existing)
{
    // Nothing counts as taken beyond the listed names.
    return firstFree(name, existing, [](const QString &) { return false; });
}

QString uniqueName(const QString &name, const QStringList &existing, const SessionStore &store)
{
    return firstFree(name, existing, [&store](const QString &candidate) {
        return store.hasFile(candidate);
    });
}

} // namespace SessionTransfer
