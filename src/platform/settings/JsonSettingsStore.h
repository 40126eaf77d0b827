// The product's settings: one JSON object in a file of the user's config folder, read once and
// written whole after every change.
#pragma once

#include "MemorySettingsStore.h"
#include "SettingsStore.h"

#include <QVariantMap>

#include <optional>

class JsonSettingsStore : public SettingsStore {
public:
    // $XDG_CONFIG_HOME/Vantelo/Vantelo.json
    static QString defaultPath();

    JsonSettingsStore();
    explicit JsonSettingsStore(const QString &filePath);
    ~JsonSettingsStore() override;

    JsonSettingsStore(const JsonSettingsStore &) = delete;
    JsonSettingsStore &operator=(const JsonSettingsStore &) = delete;

    QVariant value(const QString &key) const override;
    bool contains(const QString &key) const override;
    QStringList keys() const override;
    void setValue(const QString &key, const QVariant &value) override;
    void remove(const QString &key) override;

    const QString &filePath() const { return m_path; }
    // Where an unreadable file was moved before the store started afresh; empty when none was.
    const QString &corruptBackup() const { return m_corruptBackup; }

    // The top-level object of a settings file in this format, touching nothing on disk;
    // nothing when the file is missing, unreadable or not a JSON object.
    static std::optional<QVariantMap> readFile(const QString &filePath);

private:
    void prepareFile();
    void writeThrough();

    QString m_path;
    QString m_corruptBackup;
    MemorySettingsStore m_values;
    // False when a damaged file could not be moved aside: the values of this run are kept in
    // memory, and the damaged file is left as it is.
    bool m_writable = true;
    // A failed write keeps the earlier file and the values in memory; it is said once until a
    // write succeeds again.
    bool m_writeFailed = false;
};
