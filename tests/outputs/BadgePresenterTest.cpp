// Monitor badges on a real X display: where they stand, that clicks pass through them, that
// they lie above the output windows, that each preview window gets its badge with the title
// whole, and that they go when their owner lets them go.
#include "WindowTestSupport.h"

#include "BadgeWindow.h"
#include "QuickOutputDisplayFactory.h"
#include "WindowBadgePresenter.h"

#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QScreen>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace {

// What the display shows where `window` stands, whatever lies above it.
QImage onScreen(QWindow *window)
{
    const QRect frame = window->geometry();
    const QRect local = frame.translated(-window->screen()->geometry().topLeft());
    return window->screen()->grabWindow(0, local.x(), local.y(), local.width(), local.height()).toImage();
}

// Columns of `image` in which some pixel is as light as the title's white.
QList<int> titleColumns(const QImage &image)
{
    QList<int> columns;
    for (int x = 0; x < image.width(); ++x) {
        for (int y = 0; y < image.height(); ++y) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() > 220 && c.green() > 220 && c.blue() > 220) {
                columns.append(x);
                break;
            }
        }
    }
    return columns;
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
    WindowBadgePresenter presenter;

    auto badge = presenter.showBadge(external->geometry(), QStringLiteral("Screen 2"),
                                     QStringLiteral("screen · 1280×720"));
    ASSERT_NE(badge, nullptr);
    BadgeWindow *window = WindowBadgePresenter::window(*badge);
    ASSERT_TRUE(waitUntilExposed(window));
    EXPECT_EQ(window->screen(), external);
    EXPECT_EQ(window->title(), QStringLiteral("Screen 2"));
    EXPECT_EQ(window->detail(), QStringLiteral("screen · 1280×720"));
    EXPECT_EQ(window->scale(), 1.0) << "a monitor has room for the whole badge";
    for (Qt::WindowType flag : {Qt::FramelessWindowHint, Qt::BypassWindowManagerHint, Qt::WindowStaysOnTopHint,
                                Qt::WindowDoesNotAcceptFocus, Qt::WindowTransparentForInput})
        EXPECT_TRUE(window->flags().testFlag(flag)) << "flag " << std::hex << int(flag);

    const QRect geometry = window->geometry();
    EXPECT_TRUE(external->geometry().contains(geometry));
    EXPECT_LE(std::abs(geometry.center().x() - external->geometry().center().x()), 1);
    EXPECT_LE(std::abs(geometry.center().y() - external->geometry().center().y()), 1);
    EXPECT_GT(geometry.width(), 300) << "the title is large";
    EXPECT_LT(geometry.width(), external->geometry().width()) << "the window is only as large as the badge";

    QPointer<QWindow> gone = window;
    badge.reset();
    EXPECT_TRUE(gone.isNull()) << "letting the badge go takes its window away";
}

TEST(BadgePresenterTest, EveryPreviewWindowGetsItsBadgeWithItsTitleWhole)
{
    REQUIRE_WINDOWS();
    WindowBadgePresenter presenter;
    // Four preview windows where the engine puts them: three to a row.
    const QList<QRect> previews{{20, 40, 384, 216}, {424, 40, 384, 216}, {828, 40, 384, 216}, {20, 306, 384, 216}};
    std::vector<std::unique_ptr<Badge>> badges;
    for (int i = 0; i < previews.size(); ++i)
        badges.push_back(presenter.showBadge(previews[i], QStringLiteral("Window %1").arg(i + 1), QStringLiteral("Preview window")));

    for (int i = 0; i < previews.size(); ++i) {
        SCOPED_TRACE(i + 1);
        ASSERT_NE(badges[size_t(i)], nullptr);
        BadgeWindow *window = WindowBadgePresenter::window(*badges[size_t(i)]);
        ASSERT_TRUE(waitUntilExposed(window));
        const QRect geometry = window->geometry();
        EXPECT_TRUE(previews[i].contains(geometry));
        EXPECT_LE((geometry.center() - previews[i].center()).manhattanLength(), 1);
        EXPECT_LT(window->scale(), 1.0) << "the badge shrinks to its preview window";

        // On screen: the title is drawn, and none of it reaches the badge's edges.
        QList<int> columns;
        const bool drawn = QTest::qWaitFor([&] { return !(columns = titleColumns(onScreen(window))).isEmpty(); }, 30000);
        ASSERT_TRUE(drawn) << "waited 30 s for the title to show";
        EXPECT_GT(columns.first(), 4) << "the title is cut at the left";
        EXPECT_LT(columns.last(), geometry.width() - 5) << "the title is cut at the right";
    }
}

// Identify with six preview windows on a 1440×900 screen: the badge of this computer's screen
// comes last and stands clear of the six preview badges, so that none is hidden or cut. A badge
// of the same frame from an earlier call is no obstacle.
TEST(BadgePresenterTest, EveryBadgeIsWholeBesideThePreviewWindowsOnThisComputer)
{
    REQUIRE_WINDOWS();
    WindowBadgePresenter presenter;
    const QRect computer(0, 0, 1440, 900);
    QList<QRect> frames;
    for (int i = 0; i < 6; ++i) // the engine's preview grid: three to a row
        frames.append(QRect(20 + 404 * (i % 3), 40 + 266 * (i / 3), 384, 216));
    frames.append(computer);
    std::vector<std::unique_ptr<Badge>> badges;
    for (int i = 0; i < frames.size(); ++i) {
        const bool last = i == frames.size() - 1;
        badges.push_back(presenter.showBadge(frames[i], last ? QStringLiteral("This Computer") : QStringLiteral("Window %1").arg(i + 1),
                                             last ? QStringLiteral("Full screen on this computer \u00b7 Esc to return")
                                                  : QStringLiteral("Preview window")));
    }

    QList<BadgeWindow *> windows;
    for (const auto &badge : badges) {
        ASSERT_NE(badge, nullptr);
        windows.append(WindowBadgePresenter::window(*badge));
        ASSERT_TRUE(waitUntilExposed(windows.last()));
    }
    for (int i = 0; i < windows.size(); ++i) {
        SCOPED_TRACE(windows[i]->title().toStdString());
        const QRect geometry = windows[i]->geometry();
        EXPECT_TRUE(frames[i].contains(geometry));
        for (int j = 0; j < i; ++j)
            EXPECT_FALSE(geometry.intersects(windows[j]->geometry())) << "covers " << windows[j]->title().toStdString();
        // On screen: the title is drawn, and none of it reaches the badge's edges.
        QList<int> columns;
        ASSERT_TRUE(QTest::qWaitFor([&] { return !(columns = titleColumns(onScreen(windows[i]))).isEmpty(); }, 30000));
        EXPECT_GT(columns.first(), 4) << "the title is cut at the left";
        EXPECT_LT(columns.last(), geometry.width() - 5) << "the title is cut at the right";
    }
    const BadgeWindow *ownBadge = windows.last();
    EXPECT_GE(ownBadge->scale(), 0.75) << "this computer's badge keeps its large type";
    EXPECT_LE(std::abs(ownBadge->geometry().center().x() - computer.center().x()), 1) << "in the middle of the free band";

    // A second call while the first badges are up: this computer's badge goes where the first
    // one went, beside the preview badges of both calls.
    auto again = presenter.showBadge(computer, QStringLiteral("This Computer"),
                                     QStringLiteral("Full screen on this computer \u00b7 Esc to return"));
    EXPECT_EQ(WindowBadgePresenter::window(*again)->geometry(), ownBadge->geometry());
    // A lone monitor's badge is centred as ever.
    badges.clear();
    again.reset();
    auto alone = presenter.showBadge(computer, QStringLiteral("This Computer"), QStringLiteral("Full screen"));
    EXPECT_LE((WindowBadgePresenter::window(*alone)->geometry().center() - computer.center()).manhattanLength(), 1);
}

TEST(BadgePresenterTest, BadgeLiesAboveTheOutputWindowAndMayOutliveItsPresenter)
{
    REQUIRE_WINDOWS();
    QuickOutputDisplayFactory displays;
    auto output = displays.makeScreenWindow(QRect(100, 100, 640, 360));
    output->show(0);
    ASSERT_TRUE(waitUntilExposed(output->window()));

    auto presenter = std::make_unique<WindowBadgePresenter>();
    auto badge = presenter->showBadge(QRect(100, 100, 640, 360), QStringLiteral("This Computer"),
                                      QStringLiteral("Full screen on this computer · Esc to return"));
    ASSERT_NE(badge, nullptr);
    BadgeWindow *window = WindowBadgePresenter::window(*badge);
    ASSERT_TRUE(waitUntilExposed(window));
    EXPECT_GT(stackingIndex(window), stackingIndex(output->window()));

    presenter.reset();
    QTest::qWait(50);
    EXPECT_TRUE(window->isVisible());
    badge.reset();
}

} // namespace
