#include "SaveOnQuit.h"

#include "Dialogs.h"
#include "PlayerEngine.h"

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

SaveOnQuit::SaveOnQuit(PlayerEngine &engine, Dialogs &dialogs) : m_engine(engine), m_dialogs(dialogs) {}

void SaveOnQuit::store()
{
    m_name = m_engine.sessionName();
    // An unnamed session and an open demo are not stored (the engine leaves a demo as it is).
    const bool named = !m_name.isEmpty() && !m_engine.isDemo();
    m_reason = m_engine.saveBeforeQuit();
    m_outcome = !m_reason.isEmpty() ? Outcome::notStored : named ? Outcome::stored : Outcome::nothingToStore;
}

bool SaveOnQuit::confirm()
{
    store();
    if (m_outcome != Outcome::notStored)
        return true;
    Dialogs::Alert alert;
    alert.message = QStringLiteral("Couldn’t save ") + quoted(m_name);
    alert.informativeText = sentence(m_reason)
        + QStringLiteral(" If you quit now, the changes since the session was last saved are lost.");
    alert.buttons = {QStringLiteral("Quit Anyway"), QStringLiteral("Cancel")};
    // Return, pressed out of habit, must not throw the changes away.
    alert.defaultButton = 1;
    if (m_dialogs.runAlert(alert) == 0)
        return true;
    forget();
    return false;
}

void SaveOnQuit::forget()
{
    m_outcome = Outcome::undecided;
    m_name.clear();
    m_reason.clear();
}

QString SaveOnQuit::finish()
{
    if (m_outcome == Outcome::undecided)
        store();
    if (m_outcome != Outcome::notStored)
        return {};
    return QStringLiteral("Vantelo: Couldn’t save ") + quoted(m_name) + QStringLiteral(" at quit: ") + clause(m_reason)
        + QStringLiteral(". The changes since it was last saved are lost.\n");
}

QString SaveOnQuit::overdueLine() const
{
    return m_outcome == Outcome::stored
        ? QStringLiteral("Vantelo: quitting took too long after the session was saved; ending now\n")
        : QStringLiteral("Vantelo: quitting took too long; ending now\n");
}
