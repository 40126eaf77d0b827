#include "SessionNameRules.h"

#include "PlayerEngine.h"
#include "SessionStore.h"

#include <algorithm>

namespace SessionNameRules {

QString cleaned(const QString &name)
{
    return PlayerEngine::cleanSessionName(name);
}

bool reserved(const QString &name)
{
    return PlayerEngine::isReservedSessionName(cleaned(name));
}

bool replacesStored(const QStringList &storedNames, const QString &name)
{
    const QString candidate = cleaned(name);
    return std::any_of(storedNames.begin(), storedNames.end(),
                       [&candidate](const QString &stored) { return SessionStore::sameFile(stored, candidate); });
}

} // namespace SessionNameRules
