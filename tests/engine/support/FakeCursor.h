// A pointer the test moves by hand; counts hide and unhide requests.
#pragma once

#include "CursorManager.h"

class FakeCursor : public CursorManager {
public:
    QPoint position() const override { return at; }
    void hide() override { ++hides; }
    void unhide() override { ++unhides; }

    bool hidden() const { return hides > unhides; }

    QPoint at;
    int hides = 0;
    int unhides = 0;
};
