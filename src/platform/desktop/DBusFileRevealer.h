// Reveals a file through the freedesktop.org file manager interface
// (org.freedesktop.FileManager1.ShowItems with the file's URI) on the session bus. When no file
// manager answers (no session bus, no such service, an error), the file's folder is opened with
// the desktop's default handler instead. No shell is involved.
#pragma once

#include "FileRevealer.h"

#include <QDBusConnection>
#include <QObject>

class DBusFileRevealer : public QObject, public FileRevealer {
    Q_OBJECT

public:
    // On the session bus.
    explicit DBusFileRevealer(QObject *parent = nullptr);
    explicit DBusFileRevealer(const QDBusConnection &bus, QObject *parent = nullptr);

    void reveal(const QString &filePath) override;

signals:
    // After the file manager answered (true) or the folder was handed to the default handler
    // (false).
    void revealed(const QString &filePath, bool shownByFileManager);

private:
    void openFolder(const QString &filePath);

    QDBusConnection m_bus;
};
