#include "SaveOnQuit.h"

#include "Dialogs.h"
#include "PlayerEngine.h"

namespace SaveOnQuit {

namespace {

QString quoted(const QString &name)
{
    return QStringLiteral("“") + name + QStringLiteral("”");
}

// A reason as a clause inside a sentence: the store's file errors end in a full stop.
QString clause(QString reason)
{
    while (reason.endsWith(QLatin1Char('.')))
        reason.chop(1);
    return reason;
}

// A reason as a sentence of its own.
QString sentence(const QString &reason)
{
    QString text = clause(reason);
    if (!text.isEmpty())
        text[0] = text[0].toUpper();
    return text + QLatin1Char('.');
}

} // namespace

bool confirm(PlayerEngine &engine, Dialogs &dialogs)
{
    const QString name = engine.sessionName();
    const QString reason = engine.saveBeforeQuit();
    if (reason.isEmpty())
        return true;
    Dialogs::Alert alert;
    alert.message = QStringLiteral("Couldn’t save ") + quoted(name);
    alert.informativeText = sentence(reason)
        + QStringLiteral(" If you quit now, the changes since the session was last saved are lost.");
    alert.buttons = {QStringLiteral("Quit Anyway"), QStringLiteral("Cancel")};
    return dialogs.runAlert(alert) == 0;
}

QString save(PlayerEngine &engine)
{
    const QString name = engine.sessionName();
    const QString reason = engine.saveBeforeQuit();
    if (reason.isEmpty())
        return {};
    return QStringLiteral("Vantelo: Couldn’t save ") + quoted(name) + QStringLiteral(" at quit: ") + clause(reason)
        + QStringLiteral(". The changes since it was last saved are lost.\n");
}

} // namespace SaveOnQuit
