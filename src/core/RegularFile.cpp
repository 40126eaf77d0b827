/*
 * Reads a whole file through a POSIX descriptor and reports every failure as an Error built by
 * failure, naming only the file's last path component. read opens without blocking and checks the
 * opened descriptor with fstat, so the type and size tested belong to the same file that is read.
 * It then reads in 64 KiB chunks until end of file.
 */
#include "RegularFile.h"

#include "FileDescriptor.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <cerrno>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace RegularFile {

namespace {

Error failure(const QString &path, const QString &reason)
{
    return Error{QStringLiteral("The file “%1” couldn’t be opened: %2.")
                     .arg(QFileInfo(path).fileName(), reason)};
}

} // namespace

QString systemMessage(int errorNumber)
{
    return QString::fromStdString(std::generic_category().message(errorNumber));
}

Result<QByteArray> read(const QString &path, qint64 maxBytes)
{
    // The path is passed to open as a C string, which would end at the first null character.
    if (path.contains(QChar(0)))
        return failure(path, QStringLiteral("the name contains a null character"));

    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
    const FileDescriptor fd(::open(QFile::encodeName(path).constData(),
                                   O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (fd.get() < 0)
        return failure(path, systemMessage(errno));

    struct stat status {};
    if (::fstat(fd.get(), &status) != 0)
        return failure(path, systemMessage(errno));
    // A directory gets the system's text for EISDIR; sockets, pipes and devices get a fixed
    // reason.
    if (S_ISDIR(status.st_mode))
        return failure(path, systemMessage(EISDIR));
    if (!S_ISREG(status.st_mode))
        return failure(path, QStringLiteral("it is not a regular file"));

    const auto tooLarge = [&] {
        return failure(path, QStringLiteral("it is larger than %1")
                                 .arg(QLocale::c().formattedDataSize(maxBytes, 0, QLocale::DataSizeTraditionalFormat)));
    };
    if (maxBytes >= 0 && status.st_size > maxBytes)
        return tooLarge();

    QByteArray content;
    if (status.st_size > 0)
        content.reserve(qsizetype(status.st_size));
    char buffer[65536];
    for (;;) {
        // Reading stops only at a return of 0; EINTR retries the same read.
        const ssize_t count = ::read(fd.get(), buffer, sizeof buffer);
        if (count == 0)
            break;
        if (count < 0) {
            if (errno == EINTR)
                continue;
            return failure(path, systemMessage(errno));
        }
        content.append(buffer, qsizetype(count));
        if (maxBytes >= 0 && content.size() > maxBytes)
            return tooLarge(); // it grew while being read
    }
    return content;
}

} // namespace RegularFile
