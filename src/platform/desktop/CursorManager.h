// The mouse pointer over the whole desktop. Hide and unhide requests are balanced by the caller.
#pragma once

#include <QPoint>

class CursorManager {
public:
    virtual ~CursorManager() = default;

    // Qt global coordinates.
    virtual QPoint position() const = 0;
    virtual void hide() = 0;
    virtual void unhide() = 0;
};
