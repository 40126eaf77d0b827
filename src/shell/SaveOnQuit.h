// The open session at quit. Every way of quitting stores a named session; one that can't be
// stored (a bound that only its written form shows, a full disk) is never lost without a word:
// the operator's quit asks first whether to quit anyway, and the quit step itself says it on
// standard error, where a quit by a signal or by an automated run's end is read.
#pragma once

#include <QString>

class Dialogs;
class PlayerEngine;

namespace SaveOnQuit {

// The operator's quit, before anything closes: stores the named session; when it can't be, an
// alert says why and offers to stay. True when the program may end.
bool confirm(PlayerEngine &engine, Dialogs &dialogs);

// The quit step's storing: empty when the session was stored or there was nothing to store;
// otherwise the line for standard error, ending in a newline.
QString save(PlayerEngine &engine);

} // namespace SaveOnQuit
