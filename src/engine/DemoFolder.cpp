/*
 * Resolves the demo folder in order: the environment override first, then the installed share
 * location relative to the program, then a Demo folder beside the program.
 */
#include "DemoFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace DemoFolder {

QString locate()
{
    const QString given = qEnvironmentVariable(overrideVariable);
    if (!given.isEmpty())
        return given;
    return besideProgram(QCoreApplication::applicationDirPath());
}

QString besideProgram(const QString &programFolder)
{
    const QDir folder(programFolder);
    const QString installed = QDir::cleanPath(folder.filePath(QStringLiteral("../share/vantelo/Demo")));
    if (QFileInfo(installed).isDir())
        return installed;
    // This fallback is returned whether or not the folder exists.
    return folder.filePath(QStringLiteral("Demo"));
}

} // namespace DemoFolder
