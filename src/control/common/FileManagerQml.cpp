/*
 * Passes QML reveal requests for local file URLs to a revealer: the owned DBusFileRevealer, until
 * a test swaps it.
 */
#include "FileManagerQml.h"

#include "DBusFileRevealer.h"

FileManagerQml::FileManagerQml(QObject *parent)
    : QObject(parent), m_own(std::make_unique<DBusFileRevealer>()), m_revealer(m_own.get())
{
}

FileManagerQml::~FileManagerQml() = default;

void FileManagerQml::reveal(const QUrl &file)
{
    if (file.isLocalFile() && m_revealer)
        m_revealer->reveal(file.toLocalFile());
}
