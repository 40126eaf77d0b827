/*
 * Unpacks a ZIP archive held in memory into a folder with libarchive, refusing any entry that
 * could land outside it or go beyond a byte budget. extract checks each entry's name and link
 * target, rewrites its permissions and its name under the folder, then copies its data block by
 * block, counting bytes against the smaller of the disk's free room and Bounds::maxBytes. Every
 * refusal goes through fail, which fills the optional Failure and returns false. A final syncfs of
 * the folder catches errors that only show when the data reaches the disk.
 */
#include "SecureUnzip.h"

#include "FileDescriptor.h"

#include <QFile>
#include <QStringList>

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace SecureUnzip {

namespace {

// Deleters that let unique_ptr free the reader and the writer on every early return of extract.
struct ReadFree { void operator()(archive *reader) const { archive_read_free(reader); } };
struct WriteFree { void operator()(archive *writer) const { archive_write_free(writer); } };

// Records the refusal only when the caller passed a Failure, and always returns false, so a caller
// can return its result directly.
bool fail(Failure *failure, Refusal refusal, const QString &reason)
{
    if (failure)
        *failure = {refusal, reason};
    return false;
}

bool fail(Failure *failure, const QString &reason)
{
    return fail(failure, Refusal::damaged, reason);
}

// A write that failed with the system's `error`: a full disk (or a spent quota) is no fault of
// the archive's.
Refusal writeRefusal(int error)
{
    return error == ENOSPC || error == EDQUOT ? Refusal::noRoom : Refusal::damaged;
}

// Classifies the writer's last error number, so a full disk reports noRoom while keeping
// libarchive's message.
bool writeFailed(Failure *failure, archive *writer)
{
    return fail(failure, writeRefusal(archive_errno(writer)), QString::fromUtf8(archive_error_string(writer)));
}

// Prefers the UTF-8 form of a name; otherwise the raw bytes are decoded with the local file-name
// encoding, and a null raw name gives empty text.
QString entryText(const char *utf8, const char *raw)
{
    return utf8 ? QString::fromUtf8(utf8) : QFile::decodeName(raw ? raw : "");
}

// A relative name of plain steps: no leading "/", no "..".
bool isContainedName(const QString &name)
{
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')))
        return false;
    // Empty steps are skipped, so "a//b/" passes, and a "." step is allowed; only a ".." step, a
    // leading slash or an empty name refuses.
    const QStringList steps = name.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    return !steps.contains(QStringLiteral(".."));
}

// Whether a link at `name` pointing to `target` stays inside the folder, reading the target
// the way the file system will: from the link's own folder, step by step.
bool linkStaysInside(const QString &name, const QString &target)
{
    if (target.isEmpty() || target.startsWith(QLatin1Char('/')))
        return false;
    // Example: a link "a/b/l" to "../../x" starts at [a, b], pops twice to [], then appends x, so
    // it stays inside; "../../../x" would pop an empty list and be refused.
    QStringList at = name.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (!at.isEmpty())
        at.removeLast(); // the link itself
    for (const QString &step : target.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (step == QStringLiteral("."))
            continue;
        if (step == QStringLiteral("..")) {
            if (at.isEmpty())
                return false;
            at.removeLast();
        } else {
            at.append(step);
        }
    }
    return true;
}

QString systemError(const char *what)
{
    return QString::fromUtf8(what) + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
}

} // namespace

bool extract(QByteArrayView bytes, const QString &folder, const Bounds &bounds, Failure *failure,
             const std::atomic<bool> *stop)
{
    // The folder is opened once, so its free space and the final syncfs concern the same file
    // system.
    const FileDescriptor folderFd(::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    struct statvfs space = {};
    if (!folderFd.valid() || ::fstatvfs(folderFd.get(), &space) != 0)
        return fail(failure, systemError("cannot use the folder"));
    // Blocks free to unprivileged users times the fragment size, minus the reserve: 1000 blocks of
    // 4096 bytes with 1048576 kept gives 3047424 bytes.
    const qint64 roomOnDisk = qint64(space.f_bavail) * qint64(space.f_frsize) - bounds.keepFreeBytes;
    // When the disk offers less than maxBytes, running out is reported as noRoom rather than
    // tooLarge.
    const bool diskBinds = roomOnDisk < bounds.maxBytes;
    const qint64 room = diskBinds ? roomOnDisk : bounds.maxBytes;
    qint64 written = 0;

    std::unique_ptr<archive, ReadFree> reader(archive_read_new());
    std::unique_ptr<archive, WriteFree> writer(archive_write_disk_new());
    if (!reader || !writer)
        return fail(failure, QStringLiteral("out of memory"));
    archive_read_support_format_zip(reader.get());
    // Entries are written under absolute names made here from checked relative ones, so the
    // library's own absolute-path refusal cannot apply; its link and ".." refusals still do.
    archive_write_disk_set_options(writer.get(), ARCHIVE_EXTRACT_TIME | ARCHIVE_EXTRACT_PERM
                                                     | ARCHIVE_EXTRACT_SECURE_SYMLINKS
                                                     | ARCHIVE_EXTRACT_SECURE_NODOTDOT
                                                     | ARCHIVE_EXTRACT_NO_OVERWRITE);
    if (archive_read_open_memory(reader.get(), bytes.constData(), size_t(bytes.size())) != ARCHIVE_OK)
        return fail(failure, QString::fromUtf8(archive_error_string(reader.get())));

    for (;;) {
        archive_entry *entry = nullptr;
        const int status = archive_read_next_header(reader.get(), &entry);
        if (status == ARCHIVE_EOF)
            break;
        // Warnings from the reader are let through; only worse statuses stop the extraction.
        if (status < ARCHIVE_WARN)
            return fail(failure, QString::fromUtf8(archive_error_string(reader.get())));

        const QString name = entryText(archive_entry_pathname_utf8(entry), archive_entry_pathname(entry));
        if (!isContainedName(name))
            return fail(failure, QStringLiteral("entry outside the folder: ") + name);
        if (archive_entry_hardlink(entry))
            return fail(failure, QStringLiteral("hard link: ") + name);
        const auto type = archive_entry_filetype(entry);
        if (type == AE_IFLNK) {
            const QString target = entryText(archive_entry_symlink_utf8(entry), archive_entry_symlink(entry));
            if (!linkStaysInside(name, target))
                return fail(failure, QStringLiteral("link leading outside the folder: ") + name);
        } else if (type != AE_IFREG && type != AE_IFDIR) {
            return fail(failure, QStringLiteral("not a file, folder or link: ") + name);
        }
        // No set-id bits, nothing writable by others; the owner can always read and write.
        archive_entry_set_perm(entry, (archive_entry_perm(entry) & 0755) | (type == AE_IFDIR ? 0700 : 0600));
        // The checked name becomes an absolute path under the folder, so entries land there
        // whatever the process's working directory is.
        archive_entry_copy_pathname(entry, QFile::encodeName(folder + QLatin1Char('/') + name).constData());

        if (archive_write_header(writer.get(), entry) < ARCHIVE_WARN)
            return writeFailed(failure, writer.get());
        const void *block = nullptr;
        size_t size = 0;
        la_int64_t offset = 0;
        int read = ARCHIVE_OK;
        while ((read = archive_read_data_block(reader.get(), &block, &size, &offset)) == ARCHIVE_OK) {
            // The stop flag is polled once per data block, so a stop takes effect between blocks.
            if (stop && stop->load())
                return fail(failure, Refusal::stopped, QStringLiteral("stopped"));
            if (size == 0)
                continue;
            // Comparing against room minus written avoids an overflowing sum; written runs across
            // all entries, so the budget covers the whole archive.
            if (qint64(size) > room - written)
                return fail(failure, diskBinds ? Refusal::noRoom : Refusal::tooLarge,
                            QStringLiteral("the contents need more than %1 bytes").arg(room));
            written += qint64(size);
            // The disk writer reports a failed or short write(2) as a mere warning.
            if (archive_write_data_block(writer.get(), block, size, offset) != ARCHIVE_OK)
                return writeFailed(failure, writer.get());
        }
        // Any end other than ARCHIVE_EOF means the entry's data could not be read.
        if (read != ARCHIVE_EOF)
            return fail(failure, QString::fromUtf8(archive_error_string(reader.get())));
        if (archive_write_finish_entry(writer.get()) != ARCHIVE_OK)
            return writeFailed(failure, writer.get());
    }
    if (archive_write_close(writer.get()) != ARCHIVE_OK)
        return writeFailed(failure, writer.get());
    // The writer closes its files unchecked; a write-back error surfaces here.
    if (::syncfs(folderFd.get()) != 0) {
        // errno is turned into a refusal before systemError reads it for the message.
        const Refusal refusal = writeRefusal(errno);
        return fail(failure, refusal, systemError("cannot write the files to the disk"));
    }
    return true;
}

} // namespace SecureUnzip
