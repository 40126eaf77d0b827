/*
 * Replaces a file's content by writing a hidden temporary beside it and renaming that over the
 * target, so a failed step leaves the old file as it was. write() resolves links and opens the
 * folder once, then works relative to that descriptor. It keeps an existing regular file's mode,
 * and writes, fsyncs and closes before renameat. NamedTemporary holds the temporary's name and
 * unlinks it on every early return until renamed() is called. isTemporaryName and
 * removeStaleTemporaries recognise and clear leftovers of the same pattern.
 */
#include "WholeFile.h"

#include "FileDescriptor.h"
#include "RegularFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cerrno>
#include <ctime>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace WholeFile {

namespace {

// ".vantelo-" + 12 letters or digits + ".tmp": hidden, and never taken for a session file.
constexpr char temporaryPrefix[] = ".vantelo-";
constexpr char temporarySuffix[] = ".tmp";
constexpr int temporaryRandomLength = 12;
constexpr int namingAttempts = 100;

// Draws 12 characters with the system generator. The sizeof minus 1 leaves out the array's
// terminating null, so the null is never picked.
QByteArray temporaryName()
{
    static constexpr char alphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QByteArray name(temporaryPrefix);
    for (int i = 0; i < temporaryRandomLength; ++i)
        name += alphabet[QRandomGenerator::system()->bounded(int(sizeof alphabet - 1))];
    name += temporarySuffix;
    return name;
}

Error failure(int errorNumber)
{
    return Error{RegularFile::systemMessage(errorNumber)};
}

// A temporary file that has a name in the folder; removed again unless it was renamed.
class NamedTemporary {
public:
    explicit NamedTemporary(int folder) : m_folder(folder) {}
    ~NamedTemporary()
    {
        if (!m_name.isEmpty())
            ::unlinkat(m_folder, m_name.constData(), 0);
    }
    NamedTemporary(const NamedTemporary &) = delete;
    NamedTemporary &operator=(const NamedTemporary &) = delete;

    void adopt(QByteArray name) { m_name = std::move(name); }
    const QByteArray &name() const { return m_name; }
    // Called once the rename has succeeded, so the destructor does not unlink a name that now
    // belongs to the target.
    void renamed() { m_name.clear(); }

private:
    int m_folder;
    QByteArray m_name;
};

bool writeAll(int fd, const QByteArray &bytes)
{
    const char *data = bytes.constData();
    qsizetype left = bytes.size();
    // Loops because write may store fewer bytes than asked. EINTR retries, and a write of zero
    // bytes is reported as EIO so that the caller still gets an error number.
    while (left > 0) {
        const ssize_t count = ::write(fd, data, size_t(left));
        if (count < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (count == 0) {
            errno = EIO;
            return false;
        }
        data += count;
        left -= count;
    }
    return true;
}

// The file a symbolic link names, so that the link itself stays a link.
QString followLinks(const QString &path)
{
    QString target = QFileInfo(path).absoluteFilePath();
    // Follows a chain of links for at most 40 hops, so a link loop ends at the last target reached
    // instead of spinning.
    for (int depth = 0; depth < 40; ++depth) {
        const QFileInfo info(target);
        if (!info.isSymLink())
            break;
        target = info.symLinkTarget();
    }
    return target;
}

} // namespace

Status write(const QString &path, const QByteArray &bytes, mode_t newFileMode)
{
    // An embedded null would cut the encoded name short for the system calls, so such a path is
    // refused outright.
    if (path.contains(QChar(0)))
        return Error{QStringLiteral("The name contains a null character")};

    const QString target = followLinks(path);
    const QByteArray folderPath = QFile::encodeName(QFileInfo(target).absolutePath());
    const QByteArray name = QFile::encodeName(QFileInfo(target).fileName());

    const FileDescriptor folder(::open(folderPath.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.valid())
        return failure(errno);

    // 07777 keeps the permission, setuid, setgid and sticky bits and drops the file type bits.
    mode_t mode = newFileMode & 07777;
    bool keepMode = false;
    struct stat existing {};
    if (::fstatat(folder.get(), name.constData(), &existing, AT_SYMLINK_NOFOLLOW) == 0) {
        if (S_ISDIR(existing.st_mode))
            return failure(EISDIR);
        // A file its owner made read-only is not replaced behind their back.
        if (::faccessat(folder.get(), name.constData(), W_OK, AT_EACCESS) != 0)
            return failure(errno);
        // Only a regular file passes its mode on; any other kind of entry is replaced using the
        // requested mode.
        if (S_ISREG(existing.st_mode)) {
            mode = existing.st_mode & 07777;
            keepMode = true;
        }
    }

    // An unnamed file (O_TMPFILE) leaves nothing behind when the process dies while writing;
    // file systems without it get a named one from the start.
    NamedTemporary temporary(folder.get());
    FileDescriptor file(::openat(folder.get(), ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode));
    const bool unnamed = file.valid();
    if (!unnamed) {
        // EOPNOTSUPP, EISDIR and EINVAL are the answers of a kernel or file system without
        // O_TMPFILE. Only they fall back to a named file; any other error ends the write.
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
            return failure(errno);
        // O_EXCL makes a try fail with EEXIST when the name is already taken. After 100 such
        // clashes the write gives up with EEXIST.
        for (int attempt = 0; attempt < namingAttempts && !file.valid(); ++attempt) {
            const QByteArray candidate = temporaryName();
            file = FileDescriptor(::openat(folder.get(), candidate.constData(),
                                           O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, mode));
            if (file.valid())
                temporary.adopt(candidate);
            else if (errno != EEXIST)
                return failure(errno);
        }
        if (!file.valid())
            return failure(EEXIST);
    }

    // The mode given to open is reduced by the umask, so an existing file's kept mode is set again
    // explicitly.
    if (keepMode && ::fchmod(file.get(), mode) != 0)
        return failure(errno);
    if (!writeAll(file.get(), bytes))
        return failure(errno);
    if (::fsync(file.get()) != 0)
        return failure(errno);

    if (unnamed) {
        // An unnamed file needs a name before renameat can move it. Linking its /proc path with
        // AT_SYMLINK_FOLLOW gives it one.
        const QByteArray self = "/proc/self/fd/" + QByteArray::number(file.get());
        for (int attempt = 0; attempt < namingAttempts && temporary.name().isEmpty(); ++attempt) {
            const QByteArray candidate = temporaryName();
            int linked = ::linkat(AT_FDCWD, self.constData(), folder.get(), candidate.constData(), AT_SYMLINK_FOLLOW);
            if (linked != 0 && errno == ENOENT) // no /proc: the descriptor itself, which needs privileges
                linked = ::linkat(file.get(), "", folder.get(), candidate.constData(), AT_EMPTY_PATH);
            if (linked == 0)
                temporary.adopt(candidate);
            else if (errno != EEXIST)
                return failure(errno);
        }
        if (temporary.name().isEmpty())
            return failure(EEXIST);
    }

    // release hands the descriptor over so that close's result can be checked; some file systems
    // report write errors only at close.
    if (::close(file.release()) != 0)
        return failure(errno);
    // A rename within one folder replaces the target in a single step, so readers see either the
    // old content or the new.
    if (::renameat(folder.get(), temporary.name().constData(), folder.get(), name.constData()) != 0)
        return failure(errno);
    temporary.renamed();
    // The rename itself reaches the disk with the folder; a failure here cannot undo it.
    ::fsync(folder.get());
    return Done{};
}

bool isTemporaryName(const QString &fileName)
{
    static const QRegularExpression pattern(QStringLiteral("^\\.vantelo-[A-Za-z0-9]{%1}\\.tmp$")
                                                .arg(temporaryRandomLength));
    return pattern.match(fileName).hasMatch();
}

void removeStaleTemporaries(const QString &folder, std::chrono::seconds age)
{
    const FileDescriptor dir(::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir.valid())
        return;
    const QString glob = QLatin1String(temporaryPrefix) + QLatin1Char('*') + QLatin1String(temporarySuffix);
    const QStringList candidates =
        QDir(folder).entryList({glob}, QDir::Files | QDir::Hidden | QDir::System, QDir::Unsorted);
    const std::time_t now = std::time(nullptr);
    for (const QString &candidate : candidates) {
        if (!isTemporaryName(candidate))
            continue;
        const QByteArray name = QFile::encodeName(candidate);
        struct stat status {};
        // Links, folders and entries that have vanished are skipped, so only regular temporary
        // files are ever removed.
        if (::fstatat(dir.get(), name.constData(), &status, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(status.st_mode))
            continue;
        // Age counts from the last modification. With the default minute, a file last written 90 s
        // ago is removed and one written 30 s ago stays.
        if (now - status.st_mtime > age.count())
            ::unlinkat(dir.get(), name.constData(), 0);
    }
}

} // namespace WholeFile
