/*
 * Runs external tools and waits for them, and starts bash scripts detached so that they outlive
 * the program, with both output streams discarded in each case. scriptText builds the text that
 * startScript hands to bash.
 */
#include "ChildProcess.h"

#include <QFile>
#include <QProcess>

namespace ChildProcess {

int run(const QString &tool, const QStringList &arguments)
{
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(tool, arguments);
    // With -1 there is no timeout, so a tool that hangs blocks the calling thread.
    if (!process.waitForStarted(-1))
        return -1;
    process.waitForFinished(-1);
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

QString scriptText(const QString &name)
{
    QString text;
    // The shared functions come first so that the named script can call them. A resource that
    // cannot be opened is skipped silently.
    for (const QString &part : {QStringLiteral("ScriptFunctions"), name}) {
        QFile file(QStringLiteral(":/vantelo/scripts/") + part + QStringLiteral(".sh"));
        if (file.open(QIODevice::ReadOnly))
            text += QString::fromUtf8(file.readAll()) + QLatin1Char('\n');
    }
    return text;
}

bool startScript(const QString &text, const QStringList &arguments, QString *error)
{
    QProcess process;
    process.setProgram(QStringLiteral("/bin/bash"));
    // bash -c TEXT NAME ARGS…: NAME becomes $0, the arguments $1 on.
    process.setArguments(QStringList{QStringLiteral("-c"), text, QStringLiteral("vantelo")} + arguments);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    if (process.startDetached())
        return true;
    if (error)
        *error = process.errorString();
    return false;
}

} // namespace ChildProcess
