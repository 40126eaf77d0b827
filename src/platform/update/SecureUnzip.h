// Unpacks a downloaded zip archive into a folder of our own without ever writing outside it:
// the safe stand-in for the platform's unpacking tool.
#pragma once

#include <QByteArray>
#include <QString>

namespace SecureUnzip {

// Unpacks every entry of the zip archive held in `bytes` into `folder`, which must exist. The
// bytes in memory are the ones whose signature was checked, so nothing can swap the file in
// between. Refused,
// with false and the reason in `error`: a file that is not a zip archive, a damaged entry, an
// absolute name or a ".." step, a symbolic link whose target is absolute or leads out of the
// folder, hard links, devices and pipes, and an entry that would replace one already written.
// A refusal can leave the entries before it inside the folder, never anything outside.
// Every write counts: one that fails or falls short (a full disk, a file size limit) refuses
// the archive, and so do contents beyond `maxBytes` in all or beyond the free space of the
// folder's file system when unpacking starts (a zip bomb). What was written is flushed to
// the disk before the unpack counts as done.
bool extract(const QByteArray &bytes, const QString &folder, qint64 maxBytes, QString *error = nullptr);

} // namespace SecureUnzip
