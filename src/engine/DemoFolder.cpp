#include "DemoFolder.h"

#include <QCoreApplication>
#include <QDir>

namespace DemoFolder {

QString locate()
{
    const QString given = qEnvironmentVariable(overrideVariable);
    if (!given.isEmpty())
        return given;
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Demo"));
}

} // namespace DemoFolder
