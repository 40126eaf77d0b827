#include "JsonSettingsStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QStandardPaths>

#include <fcntl.h>
#include <unistd.h>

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

bool readJson(QIODevice &device, QSettings::SettingsMap &map)
{
    return parseJson(device.readAll(), map);
}

bool writeJson(QIODevice &device, const QSettings::SettingsMap &map)
{
    const QByteArray bytes = QJsonDocument(QJsonObject::fromVariantMap(map)).toJson(QJsonDocument::Indented);
    return device.write(bytes) == bytes.size();
}

QSettings::Format jsonFormat()
{
    // Qt keeps registered formats for the life of the process; register ours once.
    static const QSettings::Format format = QSettings::registerFormat(QStringLiteral("json"), readJson, writeJson);
    return format;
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
    prepareFile();
    if (!m_memoryOnly)
        m_settings = std::make_unique<QSettings>(m_path, jsonFormat());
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

// QSettings treats a file it cannot parse as empty and replaces it at the next write; a
// damaged file is moved aside first so that what it held can still be recovered by hand.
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
    m_memoryOnly = std::make_unique<MemorySettingsStore>();
}

QVariant JsonSettingsStore::value(const QString &key) const
{
    if (m_memoryOnly)
        return m_memoryOnly->value(key);
    return m_settings->value(key);
}

bool JsonSettingsStore::contains(const QString &key) const
{
    if (m_memoryOnly)
        return m_memoryOnly->contains(key);
    return m_settings->contains(key);
}

QStringList JsonSettingsStore::keys() const
{
    if (m_memoryOnly)
        return m_memoryOnly->keys();
    return m_settings->allKeys();
}

void JsonSettingsStore::setValue(const QString &key, const QVariant &value)
{
    if (m_memoryOnly) {
        m_memoryOnly->setValue(key, value);
        return;
    }
    m_settings->setValue(key, value);
    writeThrough();
}

void JsonSettingsStore::remove(const QString &key)
{
    if (m_memoryOnly) {
        m_memoryOnly->remove(key);
        return;
    }
    m_settings->remove(key);
    writeThrough();
}

void JsonSettingsStore::writeThrough()
{
    // QSaveFile, which QSettings writes through, keeps the mode of an existing file; creating
    // the file first is what makes a new one private.
    const QFileInfo info(m_path);
    if (!info.exists()) {
        QDir().mkpath(info.absolutePath());
        const QByteArray native = QFile::encodeName(m_path);
        const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0)
            ::close(fd);
    }
    m_settings->sync();
}
