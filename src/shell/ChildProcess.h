// The child processes of moving and updating: tools the main thread waits for, and the scripts
// that outlive the program.
#pragma once

#include <QString>
#include <QStringList>

namespace ChildProcess {

// Runs the tool with both output streams sent to the null device and waits for its end. Its
// exit status; -1 when it cannot start or does not end normally.
int run(const QString &tool, const QStringList &arguments);

// One of the program's scripts: the shared functions and the script of that name ("MoveScript",
// "InstallScript") as one fixed text.
QString scriptText(const QString &name);

// Starts the script text through /bin/bash, detached, with the arguments as $1, $2, …. False
// with the system's description of the error when it cannot start.
bool startScript(const QString &text, const QStringList &arguments, QString *error);

} // namespace ChildProcess
