/*
 * Checks a JSON manifest feed for a newer version, offers it, and downloads its archive for
 * install(). check() takes the feed URL from the settings or the default, refuses any address that
 * is not HTTPS or loopback HTTP, and fetches the manifest through an UpdateTransfer bounded by
 * stall time and size. answer() decodes the manifest and either offers the update or, for a check
 * the user started, reports the outcome. offer() asks the user, download() writes the archive into
 * a new temporary file while keeping disk headroom, and finishDownload() hands a complete file to
 * install() or reports why it failed. checkAnswered and downloadHandled end the two paths.
 */
#include "UpdateChecker.h"

#include "AppVersion.h"
#include "Dialogs.h"
#include "JsonParser.h"
#include "SettingsRead.h"
#include "SettingsStore.h"
#include "UpdateTransfer.h"
#include "VersionCompare.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QLocale>
#include <QNetworkRequest>
#include <QTimer>
#include <QUuid>

#include <algorithm>
#include <memory>

#include <sys/statvfs.h>
#include <unistd.h>

namespace {

const QString lastUpdateCheckKey = QStringLiteral("lastUpdateCheck");
const QString feedURLKey = QStringLiteral("updateFeedURL");
// The update server is ours to name; a placeholder under the reserved example domain, like the
// brand links, until the real one is chosen.
const QString defaultFeedURL = QStringLiteral("https://updates.vantelo.example.org/update.json");
// Used for a refused feed address in the manifest and for a refused redirect during download.
const QString notAllowedAddress = QStringLiteral("Its address is neither HTTPS nor on this computer.");

// The free bytes of the file system that holds an open file; nothing when it cannot be read.
std::optional<qint64> freeBytes(int fd)
{
    struct statvfs space = {};
    if (::fstatvfs(fd, &space) != 0)
        return std::nullopt;
    // f_bavail counts the blocks an unprivileged process may use, in units of f_frsize: 1000
    // blocks of 4096 bytes give 4,096,000 bytes.
    return qint64(space.f_bavail) * qint64(space.f_frsize);
}

// "2 GB", "1.5 GB": a limit as the user reads it.
QString sizeText(qint64 bytes)
{
    // The C locale keeps a dot as the decimal point; one decimal gives "2.0 GB" for 2^31 bytes,
    // which the replace turns into "2 GB", while "1.5 GB" stays.
    return QLocale::c().formattedDataSize(bytes, 1, QLocale::DataSizeTraditionalFormat).replace(QStringLiteral(".0 "),
                                                                                               QStringLiteral(" "));
}

// The notes as the offer shows them: a few thousand characters at most, never half a character.
QString shownNotes(const QString &notes, qsizetype maxCharacters)
{
    if (notes.size() <= maxCharacters)
        return notes;
    // One unit is kept free for the ellipsis, so the result has maxCharacters units: with a limit
    // of 5, "abcdefg" becomes "abcd…".
    qsizetype end = maxCharacters - 1;
    // A high surrogate just before the cut would lose its low half, so the cut moves back one
    // unit.
    if (end > 0 && notes.at(end - 1).isHighSurrogate())
        --end;
    return notes.left(end) + QStringLiteral("…");
}

// A text field: absent gives an empty optional, any other kind fails the whole manifest.
bool readText(const JsonValue &object, QLatin1StringView key, std::optional<QString> &into)
{
    const JsonValue *value = object.member(key);
    if (!value)
        return true;
    // A present member of any type other than a string, null included, rejects the whole manifest.
    if (value->type != JsonValue::Type::string)
        return false;
    into = value->string;
    return true;
}

} // namespace

QString UpdateChecker::tooLargeText(qint64 limit)
{
    return QStringLiteral("The update is larger than %1.").arg(sizeText(limit));
}

QString UpdateChecker::noRoomText()
{
    return QStringLiteral("There is not enough free space on the disk.");
}

QString UpdateChecker::builtInPublicKey()
{
    return QStringLiteral(VANTELO_UPDATE_PUBLIC_KEY);
}

std::optional<UpdateChecker::Info> UpdateChecker::decode(const QByteArray &json)
{
    // Only the four named members are read; any others are ignored.
    const auto parsed = JsonParser::parse(json);
    if (!parsed || parsed->type != JsonValue::Type::object)
        return std::nullopt;
    std::optional<QString> version, url;
    Info info;
    // version and url must be present strings; notes and signature may be absent but must be
    // strings when present.
    if (!readText(*parsed, QLatin1StringView("version"), version) || !readText(*parsed, QLatin1StringView("url"), url)
        || !readText(*parsed, QLatin1StringView("notes"), info.notes)
        || !readText(*parsed, QLatin1StringView("signature"), info.signature) || !version || !url)
        return std::nullopt;
    info.version = *version;
    info.url = *url;
    return info;
}

bool UpdateChecker::isAllowed(const QUrl &url)
{
    // A URL without a host, such as a bare path, is never allowed.
    if (!url.isValid() || url.host().isEmpty())
        return false;
    if (url.scheme() == QStringLiteral("https"))
        return true;
    return url.scheme() == QStringLiteral("http")
        && (url.host() == QStringLiteral("localhost") || QHostAddress(url.host()).isLoopback());
}

UpdateChecker::UpdateChecker(Context context, QObject *parent) : QObject(parent), m_context(std::move(context))
{
    // The pool runs at most one task at a time.
    m_worker.setMaxThreadCount(1);
}

UpdateChecker::~UpdateChecker()
{
    // The flag is raised before waiting for the pool's tasks to end.
    m_closing.store(true);
    m_worker.waitForDone();
}

QUrl UpdateChecker::feedURL() const
{
    const auto given = Settings::readString(*m_context.settings, feedURLKey);
    // An absent or empty setting falls back to the default; StrictMode makes a malformed string an
    // invalid URL, which isAllowed() rejects.
    return QUrl(given && !given->isEmpty() ? *given : defaultFeedURL, QUrl::StrictMode);
}

void UpdateChecker::check(bool userInitiated)
{
    const QUrl url = feedURL();
    if (!isAllowed(url)) {
        // Nothing else than the update server over HTTPS is ever asked.
        QTimer::singleShot(0, this, [this, userInitiated] { answer(userInitiated, std::nullopt); });
        return;
    }
    QNetworkRequest request(url);
    // Each check asks the server itself instead of a cached copy.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    // Shared by the sink and the done handler; the sink accepts every chunk and leaves the size
    // cap to UpdateTransfer.
    auto manifest = std::make_shared<QByteArray>();
    auto *transfer = new UpdateTransfer(m_network, request, m_context.limits.manifestStall,
                                        m_context.limits.manifestBytes,
                                        [manifest](const QByteArray &chunk) {
                                            manifest->append(chunk);
                                            return true;
                                        },
                                        this);
    connect(transfer, &UpdateTransfer::done, this, [this, transfer, manifest, userInitiated] {
        // Deferred because done is emitted by the transfer itself.
        transfer->deleteLater();
        std::optional<Info> info;
        // A body that failed partway or came with a non-200 status is not decoded; the empty
        // result reads as an unreachable server.
        if (transfer->outcome() == UpdateTransfer::Outcome::finished && transfer->status() == 200)
            info = decode(*manifest);
        answer(userInitiated, info);
    });
}

void UpdateChecker::answer(bool userInitiated, const std::optional<Info> &info)
{
    if (!info) {
        if (userInitiated) {
            m_context.dialogs->runAlert({QStringLiteral("Can’t check for updates"),
                                         QStringLiteral("The update server is not reachable right now. Check the "
                                                        "internet connection and try again later."),
                                         {}});
        }
        emit checkAnswered();
        return;
    }
    // Stored in seconds since the epoch, 1500 ms as 1.5, and only when a manifest was decoded.
    m_context.settings->setValue(lastUpdateCheckKey, double(QDateTime::currentMSecsSinceEpoch()) / 1000.0);
    // A version equal to or older than the running one is reported only to a check the user
    // started.
    if (VersionCompare::isNewer(info->version, AppVersion::string())) {
        offer(*info);
    } else if (userInitiated) {
        m_context.dialogs->runAlert({QStringLiteral("You’re up to date"),
                                     QStringLiteral("Vantelo ") + AppVersion::string()
                                         + QStringLiteral(" is the latest version."),
                                     {}});
    }
    emit checkAnswered();
}

void UpdateChecker::offer(const Info &info)
{
    Dialogs::Alert alert;
    alert.message = QStringLiteral("Vantelo ") + info.version + QStringLiteral(" is available");
    alert.informativeText = QStringLiteral("You have ") + AppVersion::string() + QStringLiteral(".\n\n")
        + shownNotes(info.notes.value_or(QString()), m_context.limits.notesCharacters)
        + QStringLiteral("\n\nThe app will quit, update and reopen. Your open session is saved first.");
    alert.buttons = {QStringLiteral("Install and Relaunch"), QStringLiteral("Later")};
    // Button 0 is the install button; Later or any other answer leaves things as they are.
    if (m_context.dialogs->runAlert(alert) != 0)
        return;
    const QUrl url(info.url, QUrl::StrictMode);
    if (!url.isValid())
        return;
    // The archive's address comes from the manifest and is checked like the feed's.
    if (!isAllowed(url)) {
        showUpdateFailed(QStringLiteral("Couldn’t download the update. ") + notAllowedAddress);
        return;
    }
    download(url, info.signature.value_or(QString()));
}

void UpdateChecker::download(const QUrl &url, const QString &signature)
{
    // The archive goes to its file as it arrives; a write that fails stops the download, and the
    // file then counts as not downloaded, like one that could not be moved into place.
    auto file = std::make_shared<QFile>(QDir(m_context.places.temp).filePath(
        QStringLiteral("Halvora-") + QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral(".zip")));
    // Unbuffered, so a write's result reflects what reached the file.
    const bool opened = file->open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered);
    // The archive may be as large as an unpack may be, and never take the disk's last free
    // bytes: a server that sends without end is stopped at whichever comes first.
    const Limits &limits = m_context.limits;
    const std::optional<qint64> room = opened ? freeBytes(file->handle()) : std::nullopt;
    // With a 500 MB download cap, 600 MB free and 200 MB kept free, 400 MB remain, so the disk
    // sets the cap; with less free than kept free the cap becomes 0. Unknown free space leaves the
    // download cap.
    const bool roomBinds = room && *room - limits.keepFreeBytes < limits.downloadBytes;
    const qint64 maxBytes = roomBinds ? std::max<qint64>(*room - limits.keepFreeBytes, 0) : limits.downloadBytes;
    // Others may fill the disk meanwhile: its free space is read again for every chunk.
    auto noRoom = std::make_shared<bool>(false);
    const auto keepFree = limits.keepFreeBytes;
    const std::chrono::milliseconds stallLimit = limits.downloadStall;
    auto *transfer = new UpdateTransfer(m_network, QNetworkRequest(url), stallLimit, maxBytes,
                                        [file, opened, noRoom, keepFree](const QByteArray &chunk) {
                                            // Refusing the first chunk ends the transfer as
                                            // sinkRefused when the file could not be opened.
                                            if (!opened)
                                                return false;
                                            const auto free = freeBytes(file->handle());
                                            // An unreadable free space skips the check; a short
                                            // write also refuses the chunk.
                                            if (free && *free - chunk.size() < keepFree) {
                                                *noRoom = true;
                                                return false;
                                            }
                                            return file->write(chunk) == chunk.size();
                                        },
                                        this);
    // Chosen up front: when the disk set the cap, reaching it means no room instead of too large.
    const QString tooLarge = roomBinds ? noRoomText() : tooLargeText(limits.downloadBytes);
    connect(transfer, &UpdateTransfer::done, this,
            [this, transfer, file, opened, stallLimit, signature, noRoom, tooLarge] {
        transfer->deleteLater();
        QString reason;
        switch (transfer->outcome()) {
        case UpdateTransfer::Outcome::redirectRefused:
            reason = notAllowedAddress;
            break;
        case UpdateTransfer::Outcome::stalled:
            // A 30000 ms limit reads "30 seconds", 1500 ms "1.5 seconds".
            reason = QStringLiteral("The update server sent nothing for %1 seconds.")
                         .arg(QString::number(double(stallLimit.count()) / 1000.0));
            break;
        case UpdateTransfer::Outcome::tooLarge:
            reason = tooLarge;
            break;
        case UpdateTransfer::Outcome::sinkRefused:
            // A refused write without a full disk leaves the reason empty.
            if (*noRoom)
                reason = noRoomText();
            break;
        case UpdateTransfer::Outcome::networkError:
            // Without any HTTP answer the network's own reason is worth telling; an HTTP error
            // status speaks for itself.
            if (transfer->status() == 0)
                reason = transfer->errorString();
            break;
        default:
            break;
        }
        QString zip;
        if (opened) {
            const bool complete = transfer->outcome() == UpdateTransfer::Outcome::finished
                && transfer->status() == 200;
            // Flushed and synced before closing, so a complete archive is on the disk; any failure
            // here, or an error at close, leaves zip empty.
            if (complete && file->flush() && ::fsync(file->handle()) == 0) {
                file->close();
                if (file->error() == QFileDevice::NoError)
                    zip = file->fileName();
            }
            // An incomplete or failed file is deleted, not left in the temporary folder.
            if (zip.isEmpty()) {
                file->close();
                file->remove();
            }
        }
        // The progress alert may still be open; the rest runs once its modal loop has ended.
        m_context.dialogs->closeAlert();
        QTimer::singleShot(0, this, [this, zip, reason, signature] { finishDownload(zip, reason, signature); });
    });
    // Runs the progress alert's modal loop; Hide ends only the alert, and the transfer, owned by
    // this object, goes on.
    m_context.dialogs->runAlert({QStringLiteral("Downloading update…"), QStringLiteral("This takes a few seconds."),
                                 {QStringLiteral("Hide")}});
}

void UpdateChecker::finishDownload(const QString &zip, const QString &reason, const QString &signature)
{
    if (!zip.isEmpty()) {
        // On success downloadHandled comes from install()'s completion callback; on failure it
        // follows the alert.
        install(zip, signature, [this] { emit downloadHandled(); });
        return;
    }
    showUpdateFailed(QStringLiteral("Couldn’t download the update. ") + reason);
    emit downloadHandled();
}

void UpdateChecker::showUpdateFailed(const QString &informativeText)
{
    m_context.dialogs->runAlert({QStringLiteral("Update failed"), informativeText, {}});
}
