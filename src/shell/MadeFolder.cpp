#include "MadeFolder.h"

#include <QDir>
#include <QFileInfo>

#include <utility>

MadeFolder::MadeFolder(QString path) : m_path(QDir::cleanPath(std::move(path)))
{
    QString missing;
    // A link in the way, even one that leads nowhere, is not missing: it is not ours to replace.
    for (QString folder = m_path; !QFileInfo(folder).exists() && !QFileInfo(folder).isSymLink();) {
        missing = folder;
        const QString parent = QFileInfo(folder).absolutePath();
        if (parent == folder)
            break;
        folder = parent;
    }
    if (!missing.isEmpty() && QDir().mkpath(m_path))
        m_highestMade = missing;
}

bool MadeFolder::isWritable() const
{
    const QFileInfo folder(m_path);
    return folder.isDir() && folder.isWritable();
}

void MadeFolder::takeBack()
{
    if (m_highestMade.isEmpty())
        return;
    // rmdir removes only an empty folder: anything put in it meanwhile keeps it.
    for (QString folder = m_path; QDir().rmdir(folder) && folder != m_highestMade;)
        folder = QFileInfo(folder).absolutePath();
    m_highestMade.clear();
}
