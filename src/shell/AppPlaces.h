// Where the running copy is and the folders that moving and updating it use. The product takes
// them from the process and its environment; tests build their own in a temporary home.
#pragma once

#include <QString>

struct AppPlaces {
    QString executable; // the running program
    QString bundle;     // the Vantelo.AppDir it runs from; empty in a build tree or a system prefix
    QString home;
    QString dataHome;  // $XDG_DATA_HOME: the Trash and the applications menu
    QString stateHome; // $XDG_STATE_HOME: the update log
    QString temp;      // downloads and unpack folders

    static AppPlaces current();
    // The AppDir of a program at "<…>/Name.AppDir/usr/bin/<program>" beside an AppRun; empty for
    // any other place.
    static QString bundleOf(const QString &executable);

    QString applications() const { return home + QStringLiteral("/Applications"); }
    QString target() const { return applications() + QStringLiteral("/Vantelo.AppDir"); }
    QString desktopEntry() const { return dataHome + QStringLiteral("/applications/vantelo.desktop"); }
    QString trash() const { return dataHome + QStringLiteral("/Trash"); }
    QString updateLog() const { return stateHome + QStringLiteral("/Vantelo/Vantelo-Update.log"); }
    // What the scripts start again when they must fall back on the running copy.
    QString runningCopy() const { return bundle.isEmpty() ? executable : bundle; }
};
