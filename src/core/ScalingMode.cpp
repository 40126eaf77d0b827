/*
 * Maps each ScalingMode to its stored word and shown title, and back from a stored word.
 */
#include "ScalingMode.h"

namespace Scaling {

QString rawValue(ScalingMode mode)
{
    switch (mode) {
    case ScalingMode::fit: return QStringLiteral("fit");
    case ScalingMode::fill: return QStringLiteral("fill");
    case ScalingMode::stretch: return QStringLiteral("stretch");
    case ScalingMode::blurFill: return QStringLiteral("blurFill");
    }
    // Reached only for a value outside the four enumerators; such a value is stored and shown as
    // fit.
    return QStringLiteral("fit");
}

QString title(ScalingMode mode)
{
    switch (mode) {
    case ScalingMode::fit: return QStringLiteral("Fit");
    case ScalingMode::fill: return QStringLiteral("Fill");
    case ScalingMode::stretch: return QStringLiteral("Stretch");
    case ScalingMode::blurFill: return QStringLiteral("Blur Fill");
    }
    return QStringLiteral("Fit");
}

std::optional<ScalingMode> fromRawValue(const QString &word)
{
    // Searching allCases through rawValue keeps the stored words in one place.
    for (ScalingMode mode : allCases) {
        if (rawValue(mode) == word)
            return mode;
    }
    return std::nullopt;
}

} // namespace Scaling
