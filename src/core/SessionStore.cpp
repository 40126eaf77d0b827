#include "SessionStore.h"

#include "NameOrder.h"
#include "RegularFile.h"
#include "SessionLimits.h"
#include "SessionJson.h"
#include "TextCompare.h"
#include "WholeFile.h"

#include <QCollator>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QStandardPaths>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <system_error>

#include <unistd.h>

namespace {

// A name with a null character would be cut short by every file-system call, so it could
// address a different file than the one its name derives.
Error nullCharacterError()
{
    return Error{QStringLiteral("A session name can’t contain a null character.")};
}

bool hasNull(const QString &name)
{
    return name.contains(QChar(0));
}

// An error's description as a clause inside a sentence of the caller's.
QString withoutFullStop(QString text)
{
    while (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text;
}

bool entryExists(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

constexpr QDir::Filters everyEntry =
    QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;

// The file names that the case-insensitive file systems of other computers treat as one.
QString fileKey(const QString &fileName)
{
    return TextCompare::canonical(fileName.toLower());
}

} // namespace

SessionStore::SessionStore(QString directory) : m_directory(std::move(directory)) {}

Result<QString> SessionStore::defaultDirectory()
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty() || QDir::isRelativePath(base)) {
        // A relative XDG_DATA_HOME is invalid and to be ignored; sessions must not follow the
        // working folder of whoever started the program.
        const QString home = QDir::homePath();
        base = QDir::isAbsolutePath(home) ? home + QStringLiteral("/.local/share") : QString();
    }
    if (base.isEmpty())
        return Error{QStringLiteral("There is no folder for the user’s data.")};
    return QDir::cleanPath(base + QStringLiteral("/Halvora Data/Sessions"));
}

QString SessionStore::fileName(const QString &name)
{
    static const QString unsafe = QStringLiteral("/\\:?%*|\"<>");
    QString safe = name;
    for (QChar &character : safe) {
        if (unsafe.contains(character))
            character = QLatin1Char('-');
    }
    safe = safe.trimmed();
    if (safe.isEmpty())
        safe = QStringLiteral("Untitled");
    if (safe.startsWith(QLatin1Char('.')))
        safe.prepend(QLatin1Char('_'));
    return safe + QStringLiteral(".json");
}

bool SessionStore::sameFile(const QString &a, const QString &b)
{
    return TextCompare::sameIgnoringCase(fileName(a), fileName(b));
}

bool SessionStore::fileNameFits(const QString &name)
{
    return QFile::encodeName(fileName(name)).size() <= SessionLimits::maxFileNameBytes;
}

QStringList SessionStore::names() const
{
    QStringList result;
    for (const Listed &session : listing().sessions)
        result.append(session.name);
    return result;
}

SessionStore::Listing SessionStore::listing() const
{
    const QDir dir(m_directory);
    if (!dir.exists())
        return {};
    WholeFile::removeStaleTemporaries(m_directory);

    Listing result;
    QHash<QString, qsizetype> seen; // canonical form -> place in the list: equal names are listed once
    const QStringList entries = dir.entryList(everyEntry, QDir::Unsorted);
    for (const QString &entry : entries) {
        if (QFileInfo(entry).suffix().toLower() != QLatin1String("json"))
            continue;
        const QString path = dir.filePath(entry);
        if (QFileInfo(path).isDir())
            continue; // a folder is no session file, whatever its name
        const Result<QByteArray> content = RegularFile::read(path, SessionLimits::maxFileBytes);
        if (!content) {
            result.refused.append({entry, SessionLimits::isFileTooLarge(path)
                                              ? SessionLimits::tooManyBytes(SessionLimits::Subject::file)
                                              : withoutFullStop(content.error())});
            continue;
        }
        // A hostile file (a name of millions of characters, millions of values) costs the list no
        // more than a glance: the reader stops at the first text or value beyond its bounds.
        const Result<Session> session = SessionJson::read(*content);
        if (!session) {
            result.refused.append({entry, SessionLimits::isFileRefusal(session.error())
                                              ? session.error()
                                              : QStringLiteral("it is not a valid session file (%1)")
                                                    .arg(withoutFullStop(session.error()))});
            continue;
        }
        const QString &name = session->name;
        if (name.size() > SessionLimits::maxListedNameLength) {
            result.refused.append({entry, QStringLiteral("the session’s name is longer than %1 characters")
                                              .arg(QLocale(QLocale::English).toString(SessionLimits::maxListedNameLength))});
            continue;
        }
        // Listed, it could be neither opened nor saved again.
        if (!fileNameFits(name)) {
            result.refused.append({entry, QStringLiteral("the session’s name makes a file name longer than %1 bytes")
                                              .arg(SessionLimits::maxFileNameBytes)});
            continue;
        }
        // A name lists the kind of the file it opens: a file whose inner name leads to another
        // file (or to none) lends the list its name but not its kind.
        const bool opensThisFile = QFileInfo(pathFor(name)).fileName() == entry;
        const bool playlist = opensThisFile && session->playlist.value_or(false);
        const QString canonical = TextCompare::canonical(name);
        if (const auto known = seen.constFind(canonical); known != seen.cend()) {
            if (opensThisFile)
                result.sessions[*known].playlist = playlist;
            continue;
        }
        seen.insert(canonical, result.sessions.size());
        result.sessions.append({name, playlist});
    }
    // The sessions are listed, and the files left out told, in the order of their names,
    // whatever the folder's order.
    const QCollator order = NameOrder::collator();
    std::stable_sort(result.refused.begin(), result.refused.end(), [&order](const Refused &a, const Refused &b) {
        return order.compare(a.fileName, b.fileName) < 0;
    });
    std::stable_sort(result.sessions.begin(), result.sessions.end(), [&order](const Listed &a, const Listed &b) {
        return order.compare(a.name, b.name) < 0;
    });
    return result;
}

Status SessionStore::save(const Session &session) const
{
    if (hasNull(session.name))
        return nullCharacterError();
    if (!fileNameFits(session.name)) {
        return Error{QStringLiteral("the session’s name makes a file name longer than %1 bytes")
                         .arg(SessionLimits::maxFileNameBytes)};
    }

    if (!m_directory.isEmpty()) {
        std::error_code error;
        std::filesystem::create_directories(
            std::filesystem::path(QFile::encodeName(m_directory).toStdString()), error);
        if (error) {
            return Error{QStringLiteral("The folder “%1” couldn’t be created: %2.")
                             .arg(m_directory, QString::fromStdString(error.message()))};
        }
    }

    const Result<QByteArray> document = SessionJson::write(session);
    if (!document)
        return Error{document.error()};

    const QString path = pathFor(session.name);
    if (const Status written = WholeFile::write(path, *document); !written) {
        return Error{QStringLiteral("The file “%1” couldn’t be saved: %2.")
                         .arg(QFileInfo(path).fileName(), written.error())};
    }
    return Done{};
}

Result<Session> SessionStore::load(const QString &name) const
{
    if (hasNull(name))
        return nullCharacterError();
    const Result<QByteArray> content = RegularFile::read(pathFor(name), SessionLimits::maxFileBytes);
    if (!content)
        return Error{content.error()};
    return SessionJson::read(*content);
}

Status SessionStore::deleteSession(const QString &name) const
{
    if (hasNull(name))
        return nullCharacterError();
    const QString path = pathFor(name);
    // unlink, not a recursive removal: a folder that happens to carry the name stays.
    if (::unlink(QFile::encodeName(path).constData()) != 0) {
        return Error{QStringLiteral("The file “%1” couldn’t be removed: %2.")
                         .arg(QFileInfo(path).fileName(), RegularFile::systemMessage(errno))};
    }
    return Done{};
}

bool SessionStore::hasFile(const QString &name) const
{
    return !hasNull(name) && existingPathFor(name).has_value();
}

bool SessionStore::FileIndex::hasFile(const QString &name) const
{
    return !hasNull(name) && m_keys.contains(fileKey(fileName(name)));
}

SessionStore::FileIndex SessionStore::fileIndex() const
{
    FileIndex index;
    const QStringList entries = QDir(m_directory).entryList(everyEntry, QDir::Unsorted);
    for (const QString &entry : entries)
        index.m_keys.insert(fileKey(entry));
    return index;
}

QString SessionStore::pathFor(const QString &name) const
{
    if (const auto existing = existingPathFor(name))
        return *existing;
    return QDir(m_directory).filePath(fileName(name));
}

std::optional<QString> SessionStore::existingPathFor(const QString &name) const
{
    const QDir dir(m_directory);
    const QString target = fileName(name);
    const QString exact = dir.filePath(target);
    if (entryExists(exact))
        return exact;

    const QString key = fileKey(target);
    const QStringList entries = dir.entryList(everyEntry, QDir::Name);
    for (const QString &entry : entries) {
        if (fileKey(entry) == key)
            return dir.filePath(entry);
    }
    return std::nullopt;
}
