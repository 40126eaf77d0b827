// Keeps the desktop's screensaver and display sleep away while a show runs: a monitor going dark
// mid-show is the worst failure an operator can have. Main thread only.
#pragma once

class ScreenSaverInhibitor {
public:
    virtual ~ScreenSaverInhibitor() = default;
    // Holds (true) or releases (false) the inhibition. The caller only reports changes. Without
    // a desktop service to ask, this quietly does nothing.
    virtual void setInhibited(bool inhibited) = 0;
};
