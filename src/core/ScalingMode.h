// How a picture fills its monitor.
#pragma once

#include <QString>

#include <array>
#include <optional>

enum class ScalingMode { fit, fill, stretch, blurFill };

namespace Scaling {

inline constexpr std::array<ScalingMode, 4> allCases{ScalingMode::fit, ScalingMode::fill,
                                                     ScalingMode::stretch, ScalingMode::blurFill};

// The stored word: "fit", "fill", "stretch", "blurFill".
QString rawValue(ScalingMode mode);
// The shown title: "Fit", "Fill", "Stretch", "Blur Fill".
QString title(ScalingMode mode);
// Exact, case-sensitive match of a stored word; anything else gives nothing.
std::optional<ScalingMode> fromRawValue(const QString &word);

} // namespace Scaling
