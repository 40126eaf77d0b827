/*
 * Gathers the running copy's places from the application, the home folder and the XDG variables,
 * and finds the AppDir it runs from, if any.
 */
#include "AppPlaces.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {

// An XDG base folder: the variable when it holds an absolute path, else the default.
QString xdgFolder(const char *variable, const QString &fallback)
{
    const QString given = qEnvironmentVariable(variable);
    // An unset, empty or relative value such as "share" falls back to the default under the home
    // folder.
    return QDir::isAbsolutePath(given) ? QDir::cleanPath(given) : fallback;
}

} // namespace

AppPlaces AppPlaces::current()
{
    AppPlaces places;
    places.executable = QCoreApplication::applicationFilePath();
    places.bundle = bundleOf(places.executable);
    places.home = QDir::homePath();
    places.dataHome = xdgFolder("XDG_DATA_HOME", places.home + QStringLiteral("/.local/share"));
    places.stateHome = xdgFolder("XDG_STATE_HOME", places.home + QStringLiteral("/.local/state"));
    places.temp = QDir::tempPath();
    return places;
}

QString AppPlaces::bundleOf(const QString &executable)
{
    const QFileInfo program(executable);
    QDir folder = program.absoluteDir(); // usr/bin
    // The checks climb from the program's folder: "/x/Foo.AppDir/usr/bin/app" passes bin, usr and
    // the ".AppDir" ending, then needs an executable AppRun in "/x/Foo.AppDir".
    if (folder.dirName() != QStringLiteral("bin") || !folder.cdUp() || folder.dirName() != QStringLiteral("usr")
        || !folder.cdUp() || !folder.dirName().endsWith(QStringLiteral(".AppDir")))
        return {};
    const QFileInfo appRun(folder.filePath(QStringLiteral("AppRun")));
    if (!appRun.isFile() || !appRun.isExecutable())
        return {};
    return folder.absolutePath();
}
