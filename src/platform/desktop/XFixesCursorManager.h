// The mouse pointer over every X screen, hidden and shown with the XFixes extension. The
// requests go over a connection of its own: the server counts hides per client and drops them
// when the client goes, so a crash can never leave the desktop without a pointer. Without an
// X server (or without XFixes 4) hiding does nothing.
#pragma once

#include "CursorManager.h"

#include <memory>

struct _XDisplay;

class XFixesCursorManager : public CursorManager {
public:
    XFixesCursorManager();
    // Shows the pointer again when it is hidden.
    ~XFixesCursorManager() override;

    XFixesCursorManager(const XFixesCursorManager &) = delete;
    XFixesCursorManager &operator=(const XFixesCursorManager &) = delete;

    QPoint position() const override;
    // Nested hides need as many unhides; an unhide without a hide does nothing.
    void hide() override;
    void unhide() override;

    bool isHidden() const { return m_hides > 0; }
    // Whether hiding reaches an X server.
    bool isAvailable() const { return bool(m_display); }

private:
    void setHidden(bool hidden);

    struct CloseDisplay {
        void operator()(_XDisplay *display) const;
    };
    std::unique_ptr<_XDisplay, CloseDisplay> m_display;
    int m_hides = 0;
};
