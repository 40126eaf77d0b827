// Settings held in memory only: for tests, and for reading a settings file as a plain map.
#pragma once

#include "SettingsStore.h"

#include <QVariantMap>

class MemorySettingsStore : public SettingsStore {
public:
    MemorySettingsStore() = default;
    explicit MemorySettingsStore(QVariantMap values) : m_values(std::move(values)) {}

    QVariant value(const QString &key) const override;
    bool contains(const QString &key) const override;
    QStringList keys() const override;
    void setValue(const QString &key, const QVariant &value) override;
    void remove(const QString &key) override;

    const QVariantMap &values() const { return m_values; }

private:
    QVariantMap m_values;
};
