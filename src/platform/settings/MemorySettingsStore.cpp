/*
 * Keeps settings in a QVariantMap with no file behind it; setting a key that exists replaces its
 * value, and removing an absent key does nothing.
 */
#include "MemorySettingsStore.h"

QVariant MemorySettingsStore::value(const QString &key) const
{
    return m_values.value(key);
}

bool MemorySettingsStore::contains(const QString &key) const
{
    return m_values.contains(key);
}

QStringList MemorySettingsStore::keys() const
{
    return m_values.keys();
}

void MemorySettingsStore::setValue(const QString &key, const QVariant &value)
{
    m_values.insert(key, value);
}

void MemorySettingsStore::remove(const QString &key)
{
    m_values.remove(key);
}
