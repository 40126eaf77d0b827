/*
 * Clamps button numbers into the palette's range and looks their colours up in a fixed table,
 * indexed from 1.
 */
#include "LightPalette.h"

#include "LightButtons.h"

#include <algorithm>
#include <array>

namespace LightPalette {

qint64 keptButton(qint64 button)
{
    // For example, 0 or −3 become 1 and 40 becomes LightButtons::count, so any button number gets
    // a colour.
    return std::clamp<qint64>(button, 1, LightButtons::count);
}

QColor color(qint64 button)
{
    static const std::array<QColor, LightButtons::count> colors{
        QColor::fromRgbF(1.0f, 0.8f, 0.2f),   QColor::fromRgbF(0.35f, 0.8f, 1.0f),
        QColor::fromRgbF(1.0f, 0.45f, 0.45f), QColor::fromRgbF(0.45f, 0.9f, 0.5f),
        QColor::fromRgbF(0.8f, 0.55f, 1.0f),  QColor::fromRgbF(1.0f, 0.6f, 0.25f),
        QColor::fromRgbF(0.95f, 0.5f, 0.85f), QColor::fromRgbF(0.55f, 0.95f, 0.9f),
        QColor::fromRgbF(0.85f, 0.85f, 0.85f), QColor::fromRgbF(1.0f, 0.95f, 0.55f),
        QColor::fromRgbF(0.55f, 0.65f, 1.0f), QColor::fromRgbF(1.0f, 0.7f, 0.7f),
        QColor::fromRgbF(0.7f, 1.0f, 0.7f),   QColor::fromRgbF(0.95f, 0.75f, 1.0f),
        QColor::fromRgbF(1.0f, 0.8f, 0.55f),  QColor::fromRgbF(0.75f, 0.95f, 1.0f),
    };
    // The clamp keeps the index within 0 to count − 1, so at() does not throw.
    return colors.at(std::size_t(keptButton(button) - 1));
}

} // namespace LightPalette
