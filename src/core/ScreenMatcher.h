// Decides which of the places that exist now each remembered monitor is shown on.
#pragma once

#include "ScreenKey.h"

#include <QList>

#include <optional>

namespace ScreenMatcher {

// One entry per saved key: the position in current of the place it gets, or nothing. No
// position is handed out twice. Earlier passes (same display number and name, then same name
// and size, same name, same index, any free place) win over earlier saved keys.
QList<std::optional<qsizetype>> match(const QList<ScreenKey> &saved, const QList<ScreenKey> &current);

} // namespace ScreenMatcher
