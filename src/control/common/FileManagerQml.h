// "Show in File Manager" for the control window's QML: FileManager.reveal(url) shows a local
// file selected in the desktop's file manager, or opens its folder.
#pragma once

#include <QObject>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <memory>

class FileRevealer;

class FileManagerQml : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(FileManager)
    QML_SINGLETON

public:
    explicit FileManagerQml(QObject *parent = nullptr);
    ~FileManagerQml() override;

    // Only local files are revealed; anything else is ignored.
    Q_INVOKABLE void reveal(const QUrl &file);

    // For tests: reveals through `revealer` (not owned) from now on.
    void setRevealer(FileRevealer *revealer) { m_revealer = revealer; }

private:
    std::unique_ptr<FileRevealer> m_own;
    FileRevealer *m_revealer = nullptr;
};
