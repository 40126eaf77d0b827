#include "UpdateChecker.h"

#include "AppVersion.h"
#include "Dialogs.h"
#include "JsonParser.h"
#include "SettingsRead.h"
#include "SettingsStore.h"
#include "VersionCompare.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUuid>

namespace {

const QString lastUpdateCheckKey = QStringLiteral("lastUpdateCheck");
const QString feedURLKey = QStringLiteral("updateFeedURL");
// The update server is ours to name; a placeholder under the reserved example domain, like the
// brand links, until the real one is chosen.
const QString defaultFeedURL = QStringLiteral("https://updates.vantelo.example.org/update.json");
constexpr int requestTimeoutMs = 15000;

// A text field: absent gives an empty optional, any other kind fails the whole manifest.
bool readText(const JsonValue &object, QLatin1StringView key, std::optional<QString> &into)
{
    const JsonValue *value = object.member(key);
    if (!value)
        return true;
    if (value->type != JsonValue::Type::string)
        return false;
    into = value->string;
    return true;
}

} // namespace

QString UpdateChecker::builtInPublicKey()
{
    return QStringLiteral(VANTELO_UPDATE_PUBLIC_KEY);
}

std::optional<UpdateChecker::Info> UpdateChecker::decode(const QByteArray &json)
{
    const auto parsed = JsonParser::parse(json);
    if (!parsed || parsed->type != JsonValue::Type::object)
        return std::nullopt;
    std::optional<QString> version, url;
    Info info;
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
    if (!url.isValid() || url.host().isEmpty())
        return false;
    if (url.scheme() == QStringLiteral("https"))
        return true;
    return url.scheme() == QStringLiteral("http")
        && (url.host() == QStringLiteral("localhost") || QHostAddress(url.host()).isLoopback());
}

UpdateChecker::UpdateChecker(Context context, QObject *parent) : QObject(parent), m_context(std::move(context))
{
}

QUrl UpdateChecker::feedURL() const
{
    const auto given = Settings::readString(*m_context.settings, feedURLKey);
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
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setTransferTimeout(requestTimeoutMs);
    QNetworkReply *reply = m_network.get(request);
    connect(reply, &QNetworkReply::finished, this, [this, reply, userInitiated] {
        reply->deleteLater();
        std::optional<Info> info;
        if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 200)
            info = decode(reply->readAll());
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
    m_context.settings->setValue(lastUpdateCheckKey, double(QDateTime::currentMSecsSinceEpoch()) / 1000.0);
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
        + info.notes.value_or(QString())
        + QStringLiteral("\n\nThe app will quit, update and reopen. Your open session is saved first.");
    alert.buttons = {QStringLiteral("Install and Relaunch"), QStringLiteral("Later")};
    if (m_context.dialogs->runAlert(alert) != 0)
        return;
    const QUrl url(info.url, QUrl::StrictMode);
    if (!isAllowed(url))
        return;
    download(url, info.signature.value_or(QString()));
}

void UpdateChecker::download(const QUrl &url, const QString &signature)
{
    QNetworkReply *reply = m_network.get(QNetworkRequest(url));
    connect(reply, &QNetworkReply::finished, this, [this, reply, signature] {
        reply->deleteLater();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // Without any HTTP answer the network's own reason is worth telling; an HTTP error
        // status speaks for itself.
        const QString networkError = reply->error() != QNetworkReply::NoError && status == 0 ? reply->errorString()
                                                                                             : QString();
        QString zip;
        if (reply->error() == QNetworkReply::NoError) {
            QFile file(QDir(m_context.places.temp).filePath(
                QStringLiteral("Halvora-") + QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral(".zip")));
            const QByteArray bytes = reply->readAll();
            if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly) && file.write(bytes) == bytes.size() && file.flush())
                zip = file.fileName();
        }
        // The progress alert may still be open; the rest runs once its modal loop has ended.
        m_context.dialogs->closeAlert();
        QTimer::singleShot(0, this, [this, zip, status, networkError, signature] {
            finishDownload(zip, status, networkError, signature);
        });
    });
    m_context.dialogs->runAlert({QStringLiteral("Downloading update…"), QStringLiteral("This takes a few seconds."),
                                 {QStringLiteral("Hide")}});
}

void UpdateChecker::finishDownload(const QString &zip, int status, const QString &networkError, const QString &signature)
{
    if (!zip.isEmpty() && status == 200)
        install(zip, signature);
    else
        showUpdateFailed(QStringLiteral("Couldn’t download the update. ") + networkError);
    emit downloadHandled();
}

void UpdateChecker::showUpdateFailed(const QString &informativeText)
{
    m_context.dialogs->runAlert({QStringLiteral("Update failed"), informativeText, {}});
}
