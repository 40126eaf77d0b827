// Monitor badges as Qt Quick windows (IdentifyBadge.qml). A badge window is only as large as
// the badge, centred on its frame: without a compositing manager a transparent window over the
// whole monitor would paint it black. The rounded shape is a window mask, which needs no
// compositor either.
#pragma once

#include "BadgePresenter.h"

#include <memory>

class QQmlEngine;
class QQuickWindow;

class QuickBadgePresenter : public BadgePresenter {
public:
    QuickBadgePresenter();
    ~QuickBadgePresenter() override;

    // Null when the badge's QML cannot be loaded.
    std::unique_ptr<Badge> showBadge(const QRect &frame, const QString &title, const QString &detail) override;

    // The window of a badge this presenter made.
    static QQuickWindow *window(const Badge &badge);

private:
    std::shared_ptr<QQmlEngine> m_qml;
};
