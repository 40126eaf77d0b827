// Outputs as the engine builds them, for the tests of the card's texts and menus.
#pragma once

#include "OutputTarget.h"

#include <QString>

// Builds the target of one more monitor. Index 0 gives the title "Screen 2", and 1920 by 1080
// gives the detail "name · 1920×1080".
inline OutputTarget monitor(qint64 index, const QString &name, qint64 width, qint64 height)
{
    OutputTarget target;
    target.key = ScreenKey{quint32(100 + index), name, width, height, index};
    target.shortTitle = QStringLiteral("Screen ") + QString::number(index + 2);
    target.detail = name + QStringLiteral(" \u00b7 ") + QString::number(width) + QStringLiteral("\u00d7")
        + QString::number(height);
    return target;
}

inline OutputTarget ownScreen()
{
    OutputTarget target;
    // Holds 1 and -1 where monitor() puts 100 plus the index and the index, so it equals no
    // monitor's key with a non-negative index.
    target.key = ScreenKey{1, QStringLiteral("Built-in"), 1920, 1080, -1};
    target.shortTitle = QStringLiteral("This Computer");
    target.detail = QStringLiteral("Full screen on this computer \u00b7 Esc to return");
    // Of the two builders, only this one sets isMain.
    target.isMain = true;
    return target;
}
