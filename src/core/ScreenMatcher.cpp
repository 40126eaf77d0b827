/*
 * Assigns saved screen keys to current places in five passes, from strictest to loosest. Each pass
 * runs over the saved keys in order and gives each unplaced key the first unused current place
 * that meets the pass's condition.
 */
#include "ScreenMatcher.h"

#include "TextCompare.h"

#include <array>

namespace ScreenMatcher {

namespace {

using Condition = bool (*)(const ScreenKey &saved, const ScreenKey &current);

// Only the saved number is tested against 0: a non-zero number never equals a current 0.
bool sameDisplay(const ScreenKey &s, const ScreenKey &c)
{
    return s.displayID != 0 && s.displayID == c.displayID && TextCompare::same(s.name, c.name);
}

bool sameModelAndSize(const ScreenKey &s, const ScreenKey &c)
{
    return TextCompare::same(s.name, c.name) && s.width == c.width && s.height == c.height;
}

bool sameModel(const ScreenKey &s, const ScreenKey &c)
{
    return TextCompare::same(s.name, c.name);
}

bool sameIndex(const ScreenKey &s, const ScreenKey &c)
{
    return s.index == c.index;
}

bool anyPlace(const ScreenKey &, const ScreenKey &)
{
    return true;
}

} // namespace

QList<std::optional<qsizetype>> match(const QList<ScreenKey> &saved, const QList<ScreenKey> &current)
{
    static constexpr std::array<Condition, 5> passes{sameDisplay, sameModelAndSize, sameModel, sameIndex, anyPlace};

    QList<std::optional<qsizetype>> result(saved.size());
    QList<bool> used(current.size(), false);
    for (const Condition condition : passes) {
        for (qsizetype s = 0; s < saved.size(); ++s) {
            // A key placed in an earlier pass keeps its place.
            if (result[s])
                continue;
            // Example: saved A and B both named X, current X and Y: sameModel gives A the X, and B
            // gets Y in a later pass. With more saved keys than places, the extras stay empty.
            for (qsizetype c = 0; c < current.size(); ++c) {
                if (!used[c] && condition(saved[s], current[c])) {
                    result[s] = c;
                    used[c] = true;
                    break;
                }
            }
        }
    }
    return result;
}

} // namespace ScreenMatcher
