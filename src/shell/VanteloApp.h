// The application: one control window on the one engine, its menu bar and shortcuts, and the
// quit step on every way of quitting (the Quit command, closing the window, SIGTERM, SIGINT and
// SIGHUP, and the launch arguments' end of an automated run).
#pragma once

#include <QStringList>

#include <memory>

class SettingsStore;

namespace VanteloApp {

// Runs until the application quits and returns the exit code. Needs a reachable display;
// `arguments` are the process's arguments, the program path first.
int run(int &argc, char **argv, const QStringList &arguments, std::unique_ptr<SettingsStore> settings);

} // namespace VanteloApp
