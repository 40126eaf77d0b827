// The timeline in a real window: scrubbing seeks once at the release, a marker drag moves its
// cue only past the threshold, the marker under the pointer among close ones and at the band's
// edges, the marker tooltip, the marker menu, following the playhead, the thumbnails as they
// arrive, and no item as wide as the zoomed content nor any item per cue.
#include "Filmstrip.h"
#include "QmlWindowFixture.h"
#include "ScriptedFrameSource.h"

#include <QQmlContext>
#include <QQmlExpression>
#include <QSet>
#include <algorithm>
#include <QSignalSpy>
#include <functional>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Vantelo_ControlPlugin)

namespace {

constexpr char windowQml[] = R"(
import QtQuick
import Vantelo.Control
Window {
    id: root
    required property QtObject testEngine
    width: 840; height: 600; visible: true
    TimelineView { objectName: "timeline"; x: 20; y: 20; width: 800; engine: root.testEngine }
}
)";

constexpr double rulerH = 18;
constexpr double stripH = 54;

class TimelineViewTest : public QmlWindowFixture {
protected:
    void SetUp() override
    {
        // An engine with a thumbnail strip, made before the window reads it.
        EngineServices services = fixture.services();
        services.filmstrip = &filmstrip;
        fixture.engine = std::make_unique<PlayerEngine>(services);
        engine = fixture.engine.get();
        engine->setSimpleMode(false);
        engine->setDuration(200);
        open(windowQml);
        timeline = item(QStringLiteral("timeline"));
        ASSERT_NE(timeline, nullptr);
    }

    QPoint at(double x, double y) const { return scenePoint(timeline, QPointF(x, y)); }

    // The markers as drawn, back to front.
    QVariantList markers() const
    {
        QVariantList shown;
        QMetaObject::invokeMethod(item(QStringLiteral("cueMarkers")), "shownMarkers", Q_RETURN_ARG(QVariantList, shown));
        return shown;
    }
    // The drawn marker of the cue with this id, or an empty map.
    QVariantMap markerOf(const QUuid &id) const
    {
        for (const QVariant &marker : markers()) {
            if (marker.toMap().value(QStringLiteral("id")).toString() == id.toString(QUuid::WithoutBraces).toUpper())
                return marker.toMap();
        }
        return {};
    }
    QString idText(const QUuid &id) const { return id.toString(QUuid::WithoutBraces).toUpper(); }

    // Until the calls the view put off to the event loop (Qt.callLater: the re-centring after a
    // zoom) have run: they run in the order they were put off, so a call put off now runs after them.
    void runPutOffCalls()
    {
        QObject marker;
        QQmlContext context(qmlContext(timeline));
        context.setContextProperty(QStringLiteral("marker"), &marker);
        QQmlExpression later(&context, timeline, QStringLiteral("Qt.callLater(function() { marker.objectName = \"ran\" })"));
        later.evaluate();
        ASSERT_FALSE(later.hasError()) << later.error().toString().toStdString();
        ASSERT_TRUE(QTest::qWaitFor([&] { return marker.objectName() == QStringLiteral("ran"); }, 30000));
    }

    ScriptedFrameSource pictures;
    Filmstrip filmstrip{&pictures};
    QQuickItem *timeline = nullptr;
};

TEST_F(TimelineViewTest, AClickAtAQuarterSeeksToAQuarterOnceAtTheRelease)
{
    QSignalSpy seeks(engine, &PlayerEngine::currentTimeChanged);
    QTest::mousePress(window.get(), Qt::LeftButton, Qt::NoModifier, at(200, 40));
    EXPECT_EQ(seeks.count(), 0) << "the press only moves the red line";
    EXPECT_DOUBLE_EQ(timeline->property("playheadTime").toDouble(), 50);
    QTest::mouseRelease(window.get(), Qt::LeftButton, Qt::NoModifier, at(200, 40));
    EXPECT_EQ(seeks.count(), 1);
    EXPECT_DOUBLE_EQ(engine->currentTime(), 50);
    EXPECT_FALSE(timeline->property("scrubTime").isValid()) << "the scrub is over";
}

TEST_F(TimelineViewTest, ADragScrubsWithoutSeekingAndBeyondTheEdgeSeeksToTheEnd)
{
    QSignalSpy seeks(engine, &PlayerEngine::currentTimeChanged);
    QTest::mousePress(window.get(), Qt::LeftButton, Qt::NoModifier, at(100, 90));
    for (double x = 150; x <= 1000; x += 50) {
        QTest::mouseMove(window.get(), at(x, 90));
        EXPECT_EQ(seeks.count(), 0);
    }
    EXPECT_DOUBLE_EQ(timeline->property("playheadTime").toDouble(), 200);
    QTest::mouseRelease(window.get(), Qt::LeftButton, Qt::NoModifier, at(1000, 90));
    EXPECT_EQ(seeks.count(), 1);
    EXPECT_DOUBLE_EQ(engine->currentTime(), 200);
}

TEST_F(TimelineViewTest, AMarkerMovesItsCueOnlyPastTheDragThreshold)
{
    engine->setCues({{QUuid::createUuid(), 100, 2}, {QUuid::createUuid(), 150, 3}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return markers().size() == 2; }, 30000));
    QSignalSpy cueChanges(engine, &PlayerEngine::cuesChanged);
    QSignalSpy seeks(engine, &PlayerEngine::currentTimeChanged);
    const double lineY = rulerH + stripH / 2;

    // 1 pt: nothing at all, neither a move nor a scrub.
    QTest::mousePress(window.get(), Qt::LeftButton, Qt::NoModifier, at(400, lineY));
    QTest::mouseMove(window.get(), at(401, lineY));
    QTest::mouseRelease(window.get(), Qt::LeftButton, Qt::NoModifier, at(401, lineY));
    EXPECT_EQ(cueChanges.count(), 0);
    EXPECT_EQ(seeks.count(), 0);
    EXPECT_FALSE(engine->canUndoCues());

    // 50 pt, grabbed 3 pt beside the line: the cue goes to the time under the pointer, once.
    QTest::mousePress(window.get(), Qt::LeftButton, Qt::NoModifier, at(403, lineY));
    for (double x = 410; x <= 453; x += 10)
        QTest::mouseMove(window.get(), at(std::min(x, 453.0), lineY));
    QTest::mouseMove(window.get(), at(453, lineY));
    EXPECT_EQ(cueChanges.count(), 0) << "nothing moves before the release";
    const QVariantMap dragged = markerOf(engine->cues().at(0).id);
    EXPECT_EQ(dragged.value(QStringLiteral("text")).toString(), QStringLiteral("1:53.3")) << "the chip shows the live time";
    EXPECT_DOUBLE_EQ(dragged.value(QStringLiteral("lineWidth")).toDouble(), 3);
    EXPECT_DOUBLE_EQ(dragged.value(QStringLiteral("x")).toDouble(), 453) << "the line under the pointer";
    EXPECT_DOUBLE_EQ(markerOf(engine->cues().at(1).id).value(QStringLiteral("lineWidth")).toDouble(), 2);
    QTest::mouseRelease(window.get(), Qt::LeftButton, Qt::NoModifier, at(453, lineY));
    ASSERT_EQ(cueChanges.count(), 1);
    EXPECT_EQ(seeks.count(), 0);
    ASSERT_EQ(engine->cues().size(), 2);
    EXPECT_DOUBLE_EQ(engine->cues().at(0).time, 113.25);
    EXPECT_EQ(engine->cues().at(0).button, 2);
    EXPECT_DOUBLE_EQ(engine->cues().at(1).time, 150) << "the other cue stays";
    engine->undoCues();
    EXPECT_DOUBLE_EQ(engine->cues().at(0).time, 100) << "one undo step";
}

TEST_F(TimelineViewTest, TheMarkerMenuChangesFiresJumpsAndDeletes)
{
    const QUuid id = QUuid::createUuid();
    engine->setCues({{id, 1.5, 20}}); // a button out of range is drawn as 16
    ASSERT_TRUE(QTest::qWaitFor([&] { return markers().size() == 1; }, 30000));
    EXPECT_EQ(markerOf(id).value(QStringLiteral("text")).toString(), QStringLiteral("Light 16"));
    const QPoint marker = at(1.5 * 4, rulerH + stripH / 2);
    QTest::mouseMove(window.get(), marker);
    EXPECT_EQ(item(QStringLiteral("cueMarkerArea"))->property("help").toString(),
              QStringLiteral("Light 16 \u00b7 0:01.5 \u2014 drag to move, right-click for options"));

    QObject *menu = find(QStringLiteral("cueMenu"));
    QTest::mouseClick(window.get(), Qt::RightButton, Qt::NoModifier, marker);
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu->property("opened").toBool(); }, 30000));
    QStringList entries;
    for (int i = 0; i < menu->property("count").toInt(); ++i) {
        QQuickItem *entry = nullptr;
        QMetaObject::invokeMethod(menu, "itemAt", Q_RETURN_ARG(QQuickItem *, entry), Q_ARG(int, i));
        ASSERT_NE(entry, nullptr);
        entries << (entry->inherits("QQuickMenuSeparator") ? QStringLiteral("-") : entry->property("text").toString());
    }
    QStringList expected;
    for (int n = 1; n <= 16; ++n)
        expected << QStringLiteral("%1 \u00b7 Light %1").arg(n);
    expected << QStringLiteral("-") << QStringLiteral("Fire Now") << QStringLiteral("Go to 3 s Before")
             << QStringLiteral("-") << QStringLiteral("Delete Cue");
    EXPECT_EQ(entries, expected);

    engine->setCurrentTime(100);
    click(waitForMenuItem(QStringLiteral("Go to 3 s Before")));
    EXPECT_DOUBLE_EQ(engine->currentTime(), 0) << "never before 0";

    QTest::mouseClick(window.get(), Qt::RightButton, Qt::NoModifier, marker);
    click(waitForMenuItem(QStringLiteral("3 \u00b7 Light 3")));
    ASSERT_EQ(engine->cues().size(), 1);
    EXPECT_EQ(engine->cues().first().button, 3);

    QTest::mouseClick(window.get(), Qt::RightButton, Qt::NoModifier, marker);
    click(waitForMenuItem(QStringLiteral("Fire Now")));
    EXPECT_EQ(fixture.midi.presses.size(), 1);
    EXPECT_EQ(engine->cues().size(), 1) << "firing records nothing";

    QTest::mouseClick(window.get(), Qt::RightButton, Qt::NoModifier, marker);
    click(waitForMenuItem(QStringLiteral("Delete Cue")));
    EXPECT_TRUE(engine->cues().isEmpty());
}

TEST_F(TimelineViewTest, ZoomedInTheBandFollowsThePlayheadAndNothingIsAsWideAsTheContent)
{
    engine->setCues({{QUuid::createUuid(), 150, 1}});
    engine->setTimelineZoom(10);
    EXPECT_DOUBLE_EQ(timeline->property("contentWidth").toDouble(), 8000);
    ASSERT_TRUE(QTest::qWaitFor([&] { return timeline->property("scrollX").toDouble() == 0; }, 30000));

    engine->setCurrentTime(150.4);
    EXPECT_DOUBLE_EQ(timeline->property("scrollX").toDouble(), 0) << "paused: no following";
    engine->setIsPlaying(true);
    engine->setCurrentTime(151.2);
    EXPECT_DOUBLE_EQ(timeline->property("scrollX").toDouble(), 6048 - 400) << "centred on the playhead";
    engine->setCurrentTime(151.7);
    EXPECT_DOUBLE_EQ(timeline->property("scrollX").toDouble(), 6048 - 400) << "once per whole second";
    ASSERT_TRUE(QTest::qWaitFor([&] { return markers().size() == 1; }, 30000)) << "the cue at 150 s is in view";

    // Deep in a short stretch one second is wider than half the band: the band also follows
    // when the playhead leaves it.
    engine->setDuration(20);
    engine->setTimelineZoom(30); // 1200 pt a second
    engine->setCurrentTime(5);
    EXPECT_DOUBLE_EQ(timeline->property("scrollX").toDouble(), 6000 - 400);
    engine->setCurrentTime(5.3);
    EXPECT_DOUBLE_EQ(timeline->property("scrollX").toDouble(), 6000 - 400) << "still in view";
    engine->setCurrentTime(5.4);
    EXPECT_DOUBLE_EQ(timeline->property("scrollX").toDouble(), 6480 - 400) << "left the window";
    engine->setDuration(200);

    const std::function<double(QQuickItem *)> widest = [&](QQuickItem *under) {
        double most = under->width();
        for (QQuickItem *child : under->childItems())
            most = std::max(most, widest(child));
        return most;
    };
    engine->setTimelineZoom(30);
    runPutOffCalls();
    EXPECT_DOUBLE_EQ(timeline->property("contentWidth").toDouble(), 24000);
    EXPECT_LE(widest(timeline), timeline->width());

    engine->setTimelineZoom(1);
    runPutOffCalls();
    EXPECT_DOUBLE_EQ(timeline->property("scrollX").toDouble(), 0);
    engine->setCurrentTime(190.5);
    EXPECT_DOUBLE_EQ(timeline->property("scrollX").toDouble(), 0) << "zoom 1 never scrolls";
}

TEST_F(TimelineViewTest, MarkersAreDrawnOnlyForTheCuesInTheWindowAndCostNoItems)
{
    const std::function<int(QQuickItem *)> itemCount = [&](QQuickItem *under) {
        int count = 1;
        for (QQuickItem *child : under->childItems())
            count += itemCount(child);
        return count;
    };
    const int emptyItems = itemCount(window->contentItem());

    // 1,000 cues 0.2 s apart; zoomed 10 times, the 800 pt band shows 20 s of the 200 s show.
    QList<LightCue> cues;
    for (int i = 0; i < 1000; ++i)
        cues.append({QUuid::createUuid(), 0.1 + 0.2 * i, 1 + i % 16});
    engine->setCues(cues);
    ASSERT_TRUE(QTest::qWaitFor([&] { return markers().size() == 1000; }, 30000)) << "at zoom 1 every marker shows";
    EXPECT_EQ(itemCount(window->contentItem()), emptyItems) << "a marker is no item";
    engine->setTimelineZoom(10);
    runPutOffCalls(); // the re-centring after the zoom, at the playhead at 0

    // The times of the cues that have a marker, checked against the band from..to seconds.
    const auto expectMarkersFor = [&](double from, double to, const char *where) {
        QSet<QString> drawn;
        for (const QVariant &entry : markers()) {
            const QVariantMap marker = entry.toMap();
            drawn.insert(marker.value(QStringLiteral("id")).toString());
            EXPECT_GE(marker.value(QStringLiteral("time")).toDouble(), from - 6) << where << ": a marker far left of the band";
            EXPECT_LE(marker.value(QStringLiteral("time")).toDouble(), to + 6) << where << ": a marker far right of the band";
        }
        for (const LightCue &cue : engine->cues()) {
            if (cue.time >= from && cue.time <= to) {
                EXPECT_TRUE(drawn.contains(idText(cue.id))) << where << ": no marker for the cue at " << cue.time << " s";
            }
        }
    };
    expectMarkersFor(0, 20, "at the start");
    EXPECT_LT(markers().size(), 110) << "chips reach a little beyond the band";

    timeline->setProperty("scrollX", 4000); // 100 s to 120 s
    expectMarkersFor(100, 120, "scrolled");

    // A change of a cue in the band shows on its marker, in its light's colour.
    const LightCue moved = engine->cues().at(550); // 110.1 s, light 7
    engine->nudgeCue(moved.id, 0.05);
    const QVariantMap marker = markerOf(moved.id);
    ASSERT_FALSE(marker.isEmpty()) << "the nudged cue's marker";
    EXPECT_NEAR(marker.value(QStringLiteral("time")).toDouble(), 110.15, 1e-9);
    EXPECT_NEAR(marker.value(QStringLiteral("x")).toDouble(), 110.15 * 40 - 4000, 1e-6);
    expectMarkersFor(100, 120, "after the change");
    const QImage shot = window->grabWindow();
    const QPoint line = at(110.15 * 40 - 4000, rulerH + stripH / 2) * shot.devicePixelRatio();
    const QColor drawn = shot.pixelColor(line);
    const QColor light7 = QColor::fromRgbF(0.95f, 0.5f, 0.85f);
    EXPECT_LE(std::abs(drawn.red() - light7.red()) + std::abs(drawn.green() - light7.green())
                  + std::abs(drawn.blue() - light7.blue()), 6)
        << "the line drawn at its time in light 7's colour, not " << drawn.name().toStdString();
}

// Where the pointer presses decides which cue it drags: the frontmost marker whose line (7 pt
// either side) or chip is under it, else the scrub. Each case presses, drags 100 pt to the left
// or right and releases.
enum class Row { Line, Gap, Chip }; // the line's, the 2 pt between line and chip, the chip's
struct GrabCase {
    const char *name;
    QList<double> times; // the cues; the first has a long name, so a wide chip
    double pressX;
    Row row;
    int grabbed; // the cue that moves, -1: none (the press scrubs)
    double releaseX;
};
void PrintTo(const GrabCase &c, std::ostream *out) { *out << c.name; }

class TimelineGrabTest : public TimelineViewTest, public ::testing::WithParamInterface<GrabCase> {};

TEST_P(TimelineGrabTest, APressDragsTheFrontmostMarkerUnderThePointer)
{
    const GrabCase &c = GetParam();
    QStringList names = engine->lightButtons();
    names[0] = QStringLiteral("Front of house wash, stage left");
    engine->setLightButtons(names);
    QList<LightCue> cues;
    for (int i = 0; i < c.times.size(); ++i)
        cues.append({QUuid::createUuid(), c.times.at(i), i == 0 ? 1 : 2 + i});
    engine->setCues(cues);
    const QList<LightCue> before = engine->cues();
    const QVariantMap last = markers().last().toMap();
    const double chipY = last.value(QStringLiteral("chipY")).toDouble();
    const double y = c.row == Row::Line ? rulerH + stripH / 2
                   : c.row == Row::Gap  ? chipY - 1
                                        : chipY + last.value(QStringLiteral("chipHeight")).toDouble() / 2;
    QSignalSpy seeks(engine, &PlayerEngine::currentTimeChanged);

    QTest::mousePress(window.get(), Qt::LeftButton, Qt::NoModifier, at(c.pressX, y));
    const double step = c.releaseX > c.pressX ? 10 : -10;
    for (double x = c.pressX + step; std::abs(x - c.releaseX) >= 10; x += step)
        QTest::mouseMove(window.get(), at(x, y));
    QTest::mouseMove(window.get(), at(c.releaseX, y));
    if (c.grabbed >= 0) {
        const QVariantMap dragged = markerOf(before.at(c.grabbed).id);
        EXPECT_DOUBLE_EQ(dragged.value(QStringLiteral("x")).toDouble(), c.releaseX) << "the line follows the pointer";
        EXPECT_DOUBLE_EQ(dragged.value(QStringLiteral("lineWidth")).toDouble(), 3);
    }
    QTest::mouseRelease(window.get(), Qt::LeftButton, Qt::NoModifier, at(c.releaseX, y));

    ASSERT_EQ(engine->cues().size(), before.size());
    for (const LightCue &cue : before) {
        const auto now = std::find_if(engine->cues().begin(), engine->cues().end(),
                                      [&](const LightCue &other) { return other.id == cue.id; });
        ASSERT_NE(now, engine->cues().end());
        const bool grabbed = c.grabbed >= 0 && cue.id == before.at(c.grabbed).id;
        EXPECT_DOUBLE_EQ(now->time, grabbed ? c.releaseX / 4 : cue.time) << "the cue at " << cue.time << " s";
    }
    EXPECT_EQ(seeks.count(), c.grabbed >= 0 ? 0 : 1) << "only a press off the markers scrubs";
    EXPECT_DOUBLE_EQ(markerOf(engine->cues().at(0).id).value(QStringLiteral("lineWidth")).toDouble(), 2) << "the drag is over";
}

// 4 pt a second: the band is 800 pt wide for the 200 s show.
INSTANTIATE_TEST_SUITE_P(Table, TimelineGrabTest, ::testing::Values(
    GrabCase{"ClusteredTheFrontmostLine", {100, 100.25, 100.5, 100.75}, 401, Row::Line, 3, 300},
    GrabCase{"ClusteredTheFrontmostChip", {100, 100.25, 100.5, 100.75}, 399, Row::Chip, 3, 500},
    GrabCase{"BesideTheClusterScrubs", {100, 100.25, 100.5, 100.75}, 412, Row::Line, -1, 600},
    GrabCase{"AWideChipFarFromItsLine", {50, 100}, 240, Row::Chip, 0, 500},
    GrabCase{"TheGapBetweenLineAndChipScrubs", {50}, 200, Row::Gap, -1, 300},
    GrabCase{"AtTheLeftEdge", {0, 100}, 1, Row::Line, 0, 200},
    GrabCase{"AtTheRightEdge", {100, 200}, 799, Row::Line, 1, 600},
    GrabCase{"AtTheRightEdgeOnTheChip", {100, 200}, 796, Row::Chip, 1, 700}),
    [](const ::testing::TestParamInfo<GrabCase> &row) { return std::string(row.param.name); });

TEST_F(TimelineViewTest, HoveringAMarkerShowsItsTooltipAndOnlyWhileOverIt)
{
    QStringList names = engine->lightButtons();
    names[1] = QStringLiteral("<b>Haze</b>");
    engine->setLightButtons(names);
    engine->setCues({{QUuid::createUuid(), 100, 2}, {QUuid::createUuid(), 100.5, 3}, {QUuid::createUuid(), 150, 4}});
    const double lineY = rulerH + stripH / 2;

    // The visible text of the one shared tooltip, "" while it is hidden.
    const auto tip = [&]() -> QString {
        const std::function<QString(QQuickItem *)> search = [&](QQuickItem *under) -> QString {
            if (under->inherits("QQuickPopupItem") && under->isVisible() && under->parentItem()
                && under->parentItem()->inherits("QQuickOverlay")) {
                for (QQuickItem *child : under->childItems()) {
                    if (child->inherits("QQuickText") && child->isVisible())
                        return child->property("text").toString();
                }
            }
            for (QQuickItem *child : under->childItems()) {
                if (QString found = search(child); !found.isEmpty())
                    return found;
            }
            return {};
        };
        return search(window->contentItem());
    };
    const auto help = [](const char *name, const char *time) {
        return QStringLiteral("%1 \u00b7 %2 \u2014 drag to move, right-click for options")
            .arg(QString::fromUtf8(name), QString::fromUtf8(time));
    };

    QTest::mouseMove(window.get(), at(300, lineY));
    QTest::mouseMove(window.get(), at(394, lineY)); // only the cue at 100 s reaches here
    EXPECT_TRUE(QTest::qWaitFor([&] { return tip() == help("<b>Haze</b>", "1:40.0"); }, 30000))
        << "tooltip: " << tip().toStdString();
    QTest::mouseMove(window.get(), at(401, lineY)); // both reach: the frontmost, at 100.5 s
    EXPECT_TRUE(QTest::qWaitFor([&] { return tip() == help("Light 3", "1:40.5"); }, 30000))
        << "tooltip: " << tip().toStdString();
    const QVariantMap third = markers().last().toMap();
    QTest::mouseMove(window.get(), at(600, third.value(QStringLiteral("chipY")).toDouble() + 8)); // its chip
    EXPECT_TRUE(QTest::qWaitFor([&] { return tip() == help("Light 4", "2:30.0"); }, 30000))
        << "tooltip: " << tip().toStdString();
    QTest::mouseMove(window.get(), at(700, lineY));
    EXPECT_TRUE(QTest::qWaitFor([&] { return tip().isEmpty(); }, 30000)) << "off the markers: " << tip().toStdString();
}

TEST_F(TimelineViewTest, EveryArrivingThumbnailShowsAtOnceOverItsVideosShare)
{
    // A 100 s video in the 200 s show: its 120 cells fill the left half of the 800 pt band.
    filmstrip.load(fixture.videoFile(QStringLiteral("clip.mp4")), 100);
    ASSERT_EQ(pictures.requests.size(), 1u);
    auto *row = item(QStringLiteral("filmstripRow"));
    EXPECT_DOUBLE_EQ(row->property("stripWidth").toDouble(), 400);
    const auto painted = [&] { return row->property("paintedPictures").toInt(); };
    ASSERT_TRUE(QTest::qWaitFor([&] { return painted() == 0; }, 30000));
    for (int index : {5, 0, 119}) {
        const int before = painted();
        pictures.deliver(0, index);
        EXPECT_TRUE(QTest::qWaitFor([&] { return painted() == before + 1; }, 30000)) << "picture " << index;
    }

    // Zoomed in and scrolled to the end of the video, only the cells in view are drawn.
    engine->setTimelineZoom(10);
    engine->setCurrentTime(99.9);
    QMetaObject::invokeMethod(timeline, "centrePlayhead");
    EXPECT_TRUE(QTest::qWaitFor([&] { return painted() == 1; }, 30000)) << "only the last picture is in view";
}

} // namespace
