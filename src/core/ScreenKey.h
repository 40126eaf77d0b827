// A monitor or preview window as remembered across launches.
#pragma once

#include "TextCompare.h"

#include <QString>
#include <QtGlobal>

struct ScreenKey {
    quint32 displayID = 0; // 0 for a preview window and for a screen without a display number
    QString name;
    qint64 width = 0;  // pixels
    qint64 height = 0; // pixels
    qint64 index = 0;  // among external monitors from 0; -1 for the computer's own screen

    friend bool operator==(const ScreenKey &a, const ScreenKey &b)
    {
        return a.displayID == b.displayID && TextCompare::same(a.name, b.name) && a.width == b.width
            && a.height == b.height && a.index == b.index;
    }
};
