// Monitor badges as windows of their own (BadgeWindow), one centred on each frame. A badge
// window is only as large as the badge: without a compositing manager a transparent window
// over the whole monitor would paint it black. A badge whose frame holds the frames of other
// outputs (this computer's screen with the preview windows on it) stands clear of the badges
// already shown on them, so that every badge is seen whole.
#pragma once

#include "BadgePresenter.h"

#include <QList>
#include <QPointer>

class BadgeWindow;

class WindowBadgePresenter : public BadgePresenter {
public:
    std::unique_ptr<Badge> showBadge(const QRect &frame, const QString &title, const QString &detail) override;

    // The window of a badge this presenter made.
    static BadgeWindow *window(const Badge &badge);

private:
    struct Shown {
        QRect frame;
        QPointer<BadgeWindow> window; // null once its badge is gone
    };
    QList<Shown> m_shown;
};
