// Unpacks a downloaded zip archive into a folder of our own without ever writing outside it:
// the safe stand-in for the platform's unpacking tool.
#pragma once

#include <QByteArrayView>
#include <QString>

#include <atomic>

namespace SecureUnzip {

struct Bounds {
    qint64 maxBytes = 0;      // the contents in all
    qint64 keepFreeBytes = 0; // left free on the folder's file system when the unpack is done
};

// Why an archive was refused, as far as the user can act on it.
enum class Refusal {
    damaged,  // not a zip archive, a damaged or unsafe entry, a write that failed
    tooLarge, // the contents pass `Bounds::maxBytes`
    noRoom,   // the contents need more than the free space less what is kept free, or the disk filled up
    stopped,
};

struct Failure {
    Refusal refusal = Refusal::damaged;
    QString reason;
};

// Unpacks every entry of the zip archive held in `bytes` into `folder`, which must exist. The
// bytes are the ones whose signature was checked (the same mapping of the file), so that no
// second opening of the file can bring other contents. Refused,
// with false and the reason in `failure`: a file that is not a zip archive, a damaged entry, an
// absolute name or a ".." step, a symbolic link whose target is absolute or leads out of the
// folder, hard links, devices and pipes, and an entry that would replace one already written.
// A refusal can leave the entries before it inside the folder, never anything outside.
// Every write counts: one that fails or falls short (a full disk, a file size limit) refuses
// the archive, and so do contents beyond `bounds.maxBytes` in all or beyond the free space of
// the folder's file system when unpacking starts, less `bounds.keepFreeBytes` (a zip bomb).
// What was written is flushed to the disk before the unpack counts as done. Any thread; `stop`,
// when given and set, refuses the rest of the archive at the next block.
bool extract(QByteArrayView bytes, const QString &folder, const Bounds &bounds, Failure *failure = nullptr,
             const std::atomic<bool> *stop = nullptr);

} // namespace SecureUnzip
