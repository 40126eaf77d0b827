// The large monitor badges that tell the operator which physical monitor carries which output.
// The product shows them as Qt Quick windows; engine unit tests use a fake. Main thread only.
#pragma once

#include <QRect>
#include <QString>

#include <memory>

// One badge on screen; destroying it takes the badge away. It may outlive its presenter.
class Badge {
public:
    virtual ~Badge() = default;
};

class BadgePresenter {
public:
    virtual ~BadgePresenter() = default;
    // Shows at once, over `frame` (Qt global coordinates) and above the output windows, a
    // click-through window with the badge centred: the output's short title, the detail below.
    virtual std::unique_ptr<Badge> showBadge(const QRect &frame, const QString &title, const QString &detail) = 0;
};
