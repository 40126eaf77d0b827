/*
 * Runs every check on the name as the engine would save it, by cleaning it first and then asking
 * the engine or the session store.
 */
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
    // With an empty storedNames list, any_of yields false.
    return std::any_of(storedNames.begin(), storedNames.end(),
                       [&candidate](const QString &stored) { return SessionStore::sameFile(stored, candidate); });
}

QString fileNameProblem(const QString &name)
{
    const QString candidate = cleaned(name);
    // The null-character check runs first, so a name with both faults gets that message.
    if (candidate.contains(QChar(0)))
        return QStringLiteral("A name can’t hold a null character — remove it.");
    if (!SessionStore::fileNameFits(candidate))
        return QStringLiteral("This name is too long to be a file name — shorten it.");
    return {};
}

} // namespace SessionNameRules
