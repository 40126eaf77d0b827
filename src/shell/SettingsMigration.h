// The one-time copy of the settings of the program's earlier identity into the current ones.
#pragma once

#include <QString>

class SettingsStore;

namespace SettingsMigration {

// Set to true once the old settings have been copied.
inline constexpr char migratedKey[] = "migratedFromOldID";

// $XDG_CONFIG_HOME/Halvora/Halvora.json
QString oldDomainPath();

// Unless current already holds true under migratedKey, stores every key of oldDomain that
// current lacks (never overwriting one it has) and then sets the flag. A null oldDomain is an
// old domain that is not stored: nothing happens and the flag stays unset, so the next start
// looks again.
void copyOnce(SettingsStore &current, const SettingsStore *oldDomain);

// The start-up step: reads the old domain's file, when it holds a settings object, without
// ever changing it.
void run(SettingsStore &current, const QString &oldDomainFile = oldDomainPath());

} // namespace SettingsMigration
