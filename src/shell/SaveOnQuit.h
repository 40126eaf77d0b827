// The open session at quit. Every way of quitting stores a named session once; one that can't be
// stored (a bound that only its written form shows, a full disk) is never lost without a word:
// a quit that someone is there to answer (the operator's, an update's, a move's) asks first
// whether to quit anyway, and the quit step says on standard error what became of it, where a
// quit by a signal or by an automated run's end is read.
#pragma once

#include <QString>

class Dialogs;
class PlayerEngine;

class SaveOnQuit {
public:
    SaveOnQuit(PlayerEngine &engine, Dialogs &dialogs);

    // Before anything closes: stores the named session; when it can't be, an alert says why and
    // offers to stay (the default). True when the program may end; what was stored, or why not,
    // then stands for the quit step that follows.
    bool confirm();
    // The quit that confirm() allowed does not come after all (an update's script did not
    // start): the quit step stores the session again.
    void forget();

    // The quit step: stores the session unless confirm() did for this quit. Empty when it was
    // stored or there was nothing to store; otherwise the line for standard error, ending in a
    // newline.
    QString finish();
    // The line for standard error when tearing down after finish() takes too long: it says the
    // session was saved only when it was.
    QString overdueLine() const;

private:
    enum class Outcome { undecided, nothingToStore, stored, notStored };

    void store();

    PlayerEngine &m_engine;
    Dialogs &m_dialogs;
    Outcome m_outcome = Outcome::undecided;
    QString m_name;
    QString m_reason; // why it was not stored
};
