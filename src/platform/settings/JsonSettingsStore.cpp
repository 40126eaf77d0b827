#include "JsonSettingsStore.h"

#include "WholeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QtDebug>

namespace {

bool parseJson(const QByteArray &bytes, QVariantMap &map)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return false;
    map = document.object().toVariantMap();
    return true;
}

// A free name beside the damaged file, so that an earlier backup is never replaced.
QString freeBackupPath(const QString &path)
{
    const QString base = path + QStringLiteral(".corrupt");
    if (!QFileInfo::exists(base))
        return base;
    for (int n = 2; n < 1000; ++n) {
        const QString candidate = base + QLatin1Char('.') + QString::number(n);
        if (!QFileInfo::exists(candidate))
            return candidate;
    }
    return {};
}

} // namespace

QString JsonSettingsStore::defaultPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/Vantelo/Vantelo.json");
}

JsonSettingsStore::JsonSettingsStore() : JsonSettingsStore(defaultPath()) {}

JsonSettingsStore::JsonSettingsStore(const QString &filePath) : m_path(filePath)
{
    WholeFile::removeStaleTemporaries(QFileInfo(m_path).absolutePath());
    prepareFile();
    if (m_writable) {
        if (std::optional<QVariantMap> stored = readFile(m_path))
            m_values = MemorySettingsStore(std::move(*stored));
    }
}

JsonSettingsStore::~JsonSettingsStore() = default;

std::optional<QVariantMap> JsonSettingsStore::readFile(const QString &filePath)
{
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QVariantMap map;
    if (!parseJson(file.readAll(), map))
        return std::nullopt;
    return map;
}

// A file that cannot be parsed reads as empty and is replaced at the next write; a damaged file
// is moved aside first so that what it held can still be recovered by hand.
void JsonSettingsStore::prepareFile()
{
    const QFileInfo info(m_path);
    if (!info.exists())
        return;
    if (info.isFile() && (info.size() == 0 || readFile(m_path))) {
        // The file holds the remote's access code: keep it to its owner.
        const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
            | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
        if (info.permissions() & others)
            QFile::setPermissions(m_path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        return;
    }
    const QString backup = freeBackupPath(m_path);
    if (!backup.isEmpty() && QFile::rename(m_path, backup)) {
        m_corruptBackup = backup;
        return;
    }
    m_writable = false;
}

QVariant JsonSettingsStore::value(const QString &key) const
{
    return m_values.value(key);
}

bool JsonSettingsStore::contains(const QString &key) const
{
    return m_values.contains(key);
}

QStringList JsonSettingsStore::keys() const
{
    return m_values.keys();
}

void JsonSettingsStore::setValue(const QString &key, const QVariant &value)
{
    m_values.setValue(key, value);
    writeThrough();
}

void JsonSettingsStore::remove(const QString &key)
{
    m_values.remove(key);
    writeThrough();
}

void JsonSettingsStore::writeThrough()
{
    if (!m_writable)
        return;
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    const QByteArray bytes =
        QJsonDocument(QJsonObject::fromVariantMap(m_values.values())).toJson(QJsonDocument::Indented);
    // The file holds the remote's access code: a new one is private to its owner.
    const Status written = WholeFile::write(m_path, bytes, 0600);
    if (!written && !m_writeFailed)
        qWarning("Vantelo: couldn’t save the settings to %s: %s", qUtf8Printable(m_path), qUtf8Printable(written.error()));
    m_writeFailed = !written;
}
