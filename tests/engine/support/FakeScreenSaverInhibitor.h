// Records the engine's hold and release requests.
#pragma once

#include "ScreenSaverInhibitor.h"

class FakeScreenSaverInhibitor : public ScreenSaverInhibitor {
public:
    void setInhibited(bool on) override
    {
        inhibited = on;
        ++calls;
    }

    bool inhibited = false;
    int calls = 0;
};
