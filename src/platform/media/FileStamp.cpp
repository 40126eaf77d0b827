/*
 * Takes a stat snapshot of a file, made up of device, inode, size and modification time in
 * nanoseconds, or gives a user-facing reason why there is none.
 */
#include "FileStamp.h"

#include <QFile>

#include <cerrno>
#include <sys/stat.h>

std::optional<FileStamp> FileStamp::of(const QString &path, QString *error)
{
    auto fail = [error](const QString &text) -> std::optional<FileStamp> {
        if (error)
            *error = text;
        return std::nullopt;
    };
    if (path.isEmpty())
        return fail(QStringLiteral("File not found"));
    struct stat info {};
    // The path is converted with Qt's file-name encoding before being passed to stat.
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return fail(errno == ENOENT || errno == ENOTDIR ? QStringLiteral("File not found")
                                                        : QStringLiteral("This format can’t be played"));
    if (!S_ISREG(info.st_mode))
        return fail(QStringLiteral("This format can’t be played"));
    FileStamp stamp;
    stamp.device = quint64(info.st_dev);
    stamp.inode = quint64(info.st_ino);
    stamp.size = qint64(info.st_size);
    // Example: a modification time of 5 s plus 250 ns gives 5000000250.
    stamp.modifiedNs = qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    return stamp;
}

QString FileStamp::failureOf(const QString &path, const QString &otherwise)
{
    QString error;
    // The stat's reason when it fails; `otherwise` when the file is there.
    return of(path, &error) ? otherwise : error;
}
