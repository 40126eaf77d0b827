// Monitor badges as windows of their own (BadgeWindow), one centred on each frame. A badge
// window is only as large as the badge: without a compositing manager a transparent window
// over the whole monitor would paint it black.
#pragma once

#include "BadgePresenter.h"

class BadgeWindow;

class WindowBadgePresenter : public BadgePresenter {
public:
    std::unique_ptr<Badge> showBadge(const QRect &frame, const QString &title, const QString &detail) override;

    // The window of a badge this presenter made.
    static BadgeWindow *window(const Badge &badge);
};
