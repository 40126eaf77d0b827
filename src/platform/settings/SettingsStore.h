// The program's settings under plain keys (the user-defaults domain of the design). The engine
// and the shell see only this interface; the product uses a JSON file, tests an in-memory map.
#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

class SettingsStore {
public:
    virtual ~SettingsStore() = default;

    // An invalid QVariant when the key holds nothing.
    virtual QVariant value(const QString &key) const = 0;
    virtual bool contains(const QString &key) const = 0;
    virtual QStringList keys() const = 0;
    // Written through at once: a crash right after a change keeps it.
    virtual void setValue(const QString &key, const QVariant &value) = 0;
    virtual void remove(const QString &key) = 0;
};
