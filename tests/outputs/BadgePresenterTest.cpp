// Monitor badges on a real X display: where they stand, that clicks pass through them, that
// they lie above the output windows, and that they go when their owner lets them go.
#include "WindowTestSupport.h"

#include "QuickBadgePresenter.h"
#include "QuickOutputDisplayFactory.h"

#include <QPointer>
#include <QQuickItem>
#include <QScreen>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace {

QString textOf(QQuickWindow *window, const char *name)
{
    auto *item = window->contentItem()->findChild<QQuickItem *>(QString::fromLatin1(name));
    return item ? item->property("text").toString() : QString();
}

// The position of `window` among its X siblings, bottom first.
int stackingIndex(QWindow *window)
{
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    int index = -1;
    const xcb_window_t id = xcb_window_t(window->winId());
    xcb_query_tree_reply_t *leaf = xcb_query_tree_reply(connection, xcb_query_tree(connection, id), nullptr);
    if (leaf) {
        xcb_query_tree_reply_t *parent =
            xcb_query_tree_reply(connection, xcb_query_tree(connection, leaf->parent), nullptr);
        if (parent) {
            const xcb_window_t *children = xcb_query_tree_children(parent);
            for (int i = 0; i < xcb_query_tree_children_length(parent); ++i)
                if (children[i] == id)
                    index = i;
            std::free(parent);
        }
        std::free(leaf);
    }
    xcb_disconnect(connection);
    return index;
}

TEST(BadgePresenterTest, BadgeStandsClickThroughInTheMiddleOfItsMonitor)
{
    REQUIRE_WINDOWS();
    QScreen *external = QGuiApplication::screens().value(1);
    ASSERT_NE(external, nullptr);
    QuickBadgePresenter presenter;

    auto badge = presenter.showBadge(external->geometry(), QStringLiteral("Screen 2"),
                                     QStringLiteral("screen · 1280×720"));
    ASSERT_NE(badge, nullptr);
    QQuickWindow *window = QuickBadgePresenter::window(*badge);
    ASSERT_TRUE(waitUntilExposed(window));
    EXPECT_EQ(window->screen(), external);
    EXPECT_EQ(textOf(window, "title"), QStringLiteral("Screen 2"));
    EXPECT_EQ(textOf(window, "detail"), QStringLiteral("screen · 1280×720"));
    for (Qt::WindowType flag : {Qt::FramelessWindowHint, Qt::BypassWindowManagerHint, Qt::WindowStaysOnTopHint,
                                Qt::WindowDoesNotAcceptFocus, Qt::WindowTransparentForInput})
        EXPECT_TRUE(window->flags().testFlag(flag)) << "flag " << std::hex << int(flag);

    const QRect geometry = window->geometry();
    EXPECT_TRUE(external->geometry().contains(geometry));
    EXPECT_LE(std::abs(geometry.center().x() - external->geometry().center().x()), 1);
    EXPECT_LE(std::abs(geometry.center().y() - external->geometry().center().y()), 1);
    EXPECT_GT(geometry.width(), 300) << "the title is large";
    EXPECT_LT(geometry.width(), external->geometry().width()) << "the window is only as large as the badge";

    QPointer<QQuickWindow> gone = window;
    badge.reset();
    EXPECT_TRUE(gone.isNull()) << "letting the badge go takes its window away";
}

TEST(BadgePresenterTest, BadgeOnASmallPreviewWindowStaysWithinIt)
{
    REQUIRE_WINDOWS();
    QuickBadgePresenter presenter;
    const QRect preview(20, 40, 384, 216);
    auto badge = presenter.showBadge(preview, QStringLiteral("Window 1"), QStringLiteral("Preview window"));
    ASSERT_NE(badge, nullptr);
    const QRect geometry = QuickBadgePresenter::window(*badge)->geometry();
    EXPECT_TRUE(preview.contains(geometry));
    EXPECT_EQ(geometry.center(), preview.center());
}

TEST(BadgePresenterTest, BadgeLiesAboveTheOutputWindowAndMayOutliveItsPresenter)
{
    REQUIRE_WINDOWS();
    QuickOutputDisplayFactory displays;
    auto output = displays.makeScreenWindow(QRect(100, 100, 640, 360));
    output->show(0);
    ASSERT_TRUE(waitUntilExposed(output->window()));

    auto presenter = std::make_unique<QuickBadgePresenter>();
    auto badge = presenter->showBadge(QRect(100, 100, 640, 360), QStringLiteral("This Computer"),
                                      QStringLiteral("Full screen on this computer · Esc to return"));
    ASSERT_NE(badge, nullptr);
    QQuickWindow *window = QuickBadgePresenter::window(*badge);
    ASSERT_TRUE(waitUntilExposed(window));
    EXPECT_GT(stackingIndex(window), stackingIndex(output->window()));

    presenter.reset();
    QTest::qWait(50);
    EXPECT_TRUE(window->isVisible());
    badge.reset();
}

} // namespace
