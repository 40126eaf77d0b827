/*
 * Copies the settings of the earlier identity's JSON file into the current store once, guarded by
 * a flag kept in the current store itself. run() checks the flag before reading the file, turns
 * what it reads into a read-only memory store and passes it to copyOnce(). copyOnce() checks the
 * flag again and sets it only after copying. A missing or unreadable file leaves the flag unset.
 */
#include "SettingsMigration.h"

#include "JsonSettingsStore.h"
#include "MemorySettingsStore.h"
#include "SettingsRead.h"

#include <QStandardPaths>

namespace SettingsMigration {

namespace {

bool alreadyCopied(const SettingsStore &current)
{
    return Settings::readBool(current, QString::fromLatin1(migratedKey)).value_or(false);
}

} // namespace

QString oldDomainPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/Halvora/Halvora.json");
}

void copyOnce(SettingsStore &current, const SettingsStore *oldDomain)
{
    if (!oldDomain || alreadyCopied(current))
        return;
    const QStringList keys = oldDomain->keys();
    for (const QString &key : keys) {
        // A key the current settings already hold keeps its current value.
        if (!current.contains(key))
            current.setValue(key, oldDomain->value(key));
    }
    current.setValue(QString::fromLatin1(migratedKey), true);
}

void run(SettingsStore &current, const QString &oldDomainFile)
{
    if (alreadyCopied(current))
        return;
    const std::optional<QVariantMap> stored = JsonSettingsStore::readFile(oldDomainFile);
    if (!stored)
        return;
    const MemorySettingsStore oldDomain(*stored);
    copyOnce(current, &oldDomain);
}

} // namespace SettingsMigration
