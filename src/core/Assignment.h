// One video of a session.
#pragma once

#include "ScalingMode.h"
#include "ScreenKey.h"
#include "TextCompare.h"

#include <QList>
#include <QString>

#include <optional>

struct Assignment {
    std::optional<ScreenKey> screen; // absent: the video is on no monitor
    QString videoPath;               // absolute file-system path, not a URL
    float volume = 1;
    bool muted = false;
    std::optional<ScalingMode> scaling; // absent is taken as fit by the engine
    std::optional<QList<ScreenKey>> extraScreens;

    friend bool operator==(const Assignment &a, const Assignment &b)
    {
        return a.screen == b.screen && TextCompare::same(a.videoPath, b.videoPath)
            && a.volume == b.volume && a.muted == b.muted && a.scaling == b.scaling
            && a.extraScreens == b.extraScreens;
    }
};
