// What identifies the content of a local regular file, so that pictures and pipelines made from
// it are not reused once the file has been replaced or rewritten under the same name.
#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

struct FileStamp {
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = 0;
    qint64 modifiedNs = 0;

    friend bool operator==(const FileStamp &, const FileStamp &) = default;

    // Follows symbolic links. Anything but an existing regular file gives nothing and, in
    // `error`, "File not found" or "This format can’t be played" (a pipe, device or folder is
    // never opened: reading it could block).
    static std::optional<FileStamp> of(const QString &path, QString *error = nullptr);

    // What a failure to play the file says, as the file stands now: of()'s words when it is no
    // longer a regular file (one removed since it was opened is "File not found"), else
    // `otherwise`, the player's own.
    static QString failureOf(const QString &path, const QString &otherwise);
};
