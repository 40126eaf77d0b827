#include "LightPanelFormat.h"

#include "LightButtons.h"

#include <algorithm>
#include <cmath>

namespace LightPanelFormat {

namespace {

quint8 keptNote(qint64 note)
{
    return quint8(std::clamp<qint64>(note, 0, 127));
}

} // namespace

QString offsetLabel(double milliseconds)
{
    // The engine takes any finite offset as it is; a value that is not finite reads as 0.
    const double whole = std::isfinite(milliseconds) ? std::trunc(milliseconds) : 0.0;
    // Whole digits while they fit the label (any offset in range does, with room to spare);
    // beyond, a value only a damaged settings file holds, the same value in powers of ten
    // ("1e+300"), whose middle the label would otherwise cut out.
    QString digits = std::abs(whole) < 1.0e9 ? QString::number(qint64(whole)) : QString();
    if (digits.isEmpty() || digits.size() > offsetDigitsRoom)
        digits = QString::number(whole, 'g', 2);
    return QStringLiteral("Offset ") + digits + QStringLiteral(" ms");
}

double stepped(double value, double delta, double lowest, double highest)
{
    const double start = std::isfinite(value) ? value : 0.0;
    return std::clamp(start + delta, lowest, highest);
}

bool canStep(double value, double delta, double lowest, double highest)
{
    if (!std::isfinite(value))
        return true;
    return delta > 0 ? value < highest : value > lowest;
}

QString keyLabel(int button)
{
    if (button >= 1 && button <= 9)
        return QString::number(button);
    if (button == 10)
        return QStringLiteral("0");
    return QStringLiteral("\u00b7");
}

QString buttonTooltip(int button, qint64 note)
{
    QString key;
    if (button >= 1 && button <= 10)
        key = QStringLiteral("Key ") + keyLabel(button) + QStringLiteral(" \u00b7 ");
    const quint8 kept = keptNote(note);
    return key + QStringLiteral("MIDI note ") + QString::number(kept) + QStringLiteral(" (")
           + LightButtons::noteName(kept) + QLatin1Char(')');
}

QString noteLabel(qint64 note)
{
    const quint8 kept = keptNote(note);
    return QString::number(kept) + QLatin1Char(' ') + LightButtons::noteName(kept);
}

} // namespace LightPanelFormat
