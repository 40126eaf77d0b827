// Screens set by the test; changing them emits screensChanged() like a real hot-plug.
#pragma once

#include "ScreenProvider.h"

class FakeScreenProvider : public ScreenProvider {
public:
    QList<ScreenInfo> screens() const override { return m_screens; }

    void setScreens(const QList<ScreenInfo> &screens)
    {
        m_screens = screens;
        emit screensChanged();
    }

    // A screen at (x, 0) of the given size at device pixel ratio 1.
    static ScreenInfo screen(quint32 number, const QString &name, int x, int width, int height)
    {
        ScreenInfo info;
        info.displayNumber = number;
        info.name = name;
        info.frame = QRect(x, 0, width, height);
        info.visibleFrame = QRect(x, 30, width, height - 30);
        info.pixelSize = QSize(width, height);
        return info;
    }

private:
    QList<ScreenInfo> m_screens;
};
