// The session folder as the save sheet asks it: whether a name's file is already taken, listed
// or not. The folder is read when `refresh()` is called (the sheet opens) and again whenever it
// changes while `watching` is on; every `name` is answered from that reading, so typing a name
// never reads the folder.
#pragma once

#include "SessionStore.h"

#include <QFileSystemWatcher>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>

class PlayerEngine;

class SessionFolderIndex : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject *engine READ engine WRITE setEngine NOTIFY engineChanged)
    Q_PROPERTY(bool watching READ watching WRITE setWatching NOTIFY watchingChanged)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    // Something in the folder occupies the file of `name`, as the last reading found it.
    Q_PROPERTY(bool taken READ taken NOTIFY takenChanged)

public:
    explicit SessionFolderIndex(QObject *parent = nullptr);
    ~SessionFolderIndex() override;

    QObject *engine() const;
    void setEngine(QObject *engine);
    bool watching() const { return m_watcher != nullptr; }
    void setWatching(bool on);
    const QString &name() const { return m_name; }
    void setName(const QString &name);
    bool taken() const { return m_taken; }

    // Reads the folder now.
    Q_INVOKABLE void refresh();

signals:
    void engineChanged();
    void watchingChanged();
    void nameChanged();
    void takenChanged();

private:
    void watchFolder();
    void updateTaken();

    QPointer<PlayerEngine> m_engine;
    SessionStore::FileIndex m_index;
    std::unique_ptr<QFileSystemWatcher> m_watcher;
    QString m_name;
    bool m_taken = false;
};
