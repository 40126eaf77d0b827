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
};
