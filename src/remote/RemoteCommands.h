// The remote's commands: the parameter `a` names one, the other parameters carry its number or
// name. Main thread.
#pragma once

#include <QHash>
#include <QString>

class PlayerEngine;

namespace RemoteCommands {

// Does nothing without an engine, for an unknown command, or when the command's parameter is
// missing, not a number or out of range. Reports nothing itself: the engine's operations say
// their outcome in its message.
void perform(PlayerEngine *engine, const QHash<QString, QString> &parameters);

} // namespace RemoteCommands
