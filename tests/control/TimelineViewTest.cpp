// The timeline in a real window: scrubbing seeks once at the release, a marker drag moves its
// cue only past the threshold, the marker menu, following the playhead, the thumbnails as they
// arrive, and no item as wide as the zoomed content.
#include "Filmstrip.h"
#include "QmlWindowFixture.h"
#include "ScriptedFrameSource.h"

#include <QSet>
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

    // The markers on screen, in creation order.
    QList<QQuickItem *> markers() const
    {
        QList<QQuickItem *> found;
        for (QQuickItem *candidate : all(QStringLiteral("cueMarker"))) {
            if (candidate->isVisible())
                found.append(candidate);
        }
        return found;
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
    ASSERT_TRUE(QTest::qWaitFor([&] { return markers().size() == 2; }, 2000));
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
    QQuickItem *chip = nullptr;
    for (QQuickItem *candidate : all(QStringLiteral("cueChip"))) {
        if (candidate->childItems().first()->property("text").toString() == QStringLiteral("1:53.3"))
            chip = candidate;
    }
    EXPECT_NE(chip, nullptr) << "the dragged chip shows the live time";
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
    ASSERT_TRUE(QTest::qWaitFor([&] { return markers().size() == 1; }, 2000));
    EXPECT_EQ(markers().first()->property("name").toString(), QStringLiteral("Light 16"));
    EXPECT_EQ(markers().first()->property("help").toString(),
              QStringLiteral("Light 16 \u00b7 0:01.5 \u2014 drag to move, right-click for options"));
    const QPoint marker = at(1.5 * 4, rulerH + stripH / 2);

    QObject *menu = find(QStringLiteral("cueMenu"));
    QTest::mouseClick(window.get(), Qt::RightButton, Qt::NoModifier, marker);
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu->property("opened").toBool(); }, 3000));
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
    ASSERT_TRUE(QTest::qWaitFor([&] { return timeline->property("scrollX").toDouble() == 0; }, 1000));

    engine->setCurrentTime(150.4);
    EXPECT_DOUBLE_EQ(timeline->property("scrollX").toDouble(), 0) << "paused: no following";
    engine->setIsPlaying(true);
    engine->setCurrentTime(151.2);
    EXPECT_DOUBLE_EQ(timeline->property("scrollX").toDouble(), 6048 - 400) << "centred on the playhead";
    engine->setCurrentTime(151.7);
    EXPECT_DOUBLE_EQ(timeline->property("scrollX").toDouble(), 6048 - 400) << "once per whole second";
    ASSERT_TRUE(QTest::qWaitFor([&] { return markers().size() == 1; }, 1000)) << "the cue at 150 s is in view";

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
    QTest::qWait(50);
    EXPECT_DOUBLE_EQ(timeline->property("contentWidth").toDouble(), 24000);
    EXPECT_LE(widest(timeline), timeline->width());

    engine->setTimelineZoom(1);
    QTest::qWait(50);
    EXPECT_DOUBLE_EQ(timeline->property("scrollX").toDouble(), 0);
    engine->setCurrentTime(190.5);
    EXPECT_DOUBLE_EQ(timeline->property("scrollX").toDouble(), 0) << "zoom 1 never scrolls";
}

TEST_F(TimelineViewTest, MarkersAreMadeOnlyForTheCuesInTheWindow)
{
    // 1,000 cues 0.2 s apart; zoomed 10 times, the 800 pt band shows 20 s of the 200 s show.
    QList<LightCue> cues;
    for (int i = 0; i < 1000; ++i)
        cues.append({QUuid::createUuid(), 0.1 + 0.2 * i, 1 + i % 16});
    engine->setCues(cues);
    engine->setTimelineZoom(10);
    QTest::qWait(50); // the re-centring after the zoom, at the playhead at 0

    // The times of the cues that have a marker, checked against the band from..to seconds.
    const auto expectMarkersFor = [&](double from, double to, const char *where) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QSet<QString> made;
        for (QQuickItem *marker : all(QStringLiteral("cueMarker"))) {
            const QVariantMap cue = marker->property("cue").toMap();
            made.insert(cue.value(QStringLiteral("id")).toString());
            EXPECT_GE(cue.value(QStringLiteral("time")).toDouble(), from - 6) << where << ": a marker far left of the band";
            EXPECT_LE(cue.value(QStringLiteral("time")).toDouble(), to + 6) << where << ": a marker far right of the band";
        }
        for (const LightCue &cue : engine->cues()) {
            if (cue.time >= from && cue.time <= to) {
                EXPECT_TRUE(made.contains(cue.id.toString(QUuid::WithoutBraces).toUpper()))
                    << where << ": no marker for the cue at " << cue.time << " s";
            }
        }
    };
    expectMarkersFor(0, 20, "at the start");
    EXPECT_LT(markers().size(), 110) << "chips reach a little beyond the band";

    timeline->setProperty("scrollX", 4000); // 100 s to 120 s
    expectMarkersFor(100, 120, "scrolled");

    // A change of a cue in the band shows on its marker.
    const LightCue moved = engine->cues().at(550); // 110.1 s
    engine->nudgeCue(moved.id, 0.05);
    QTest::qWait(0);
    bool found = false;
    for (QQuickItem *marker : markers()) {
        const QVariantMap cue = marker->property("cue").toMap();
        if (cue.value(QStringLiteral("id")).toString() == moved.id.toString(QUuid::WithoutBraces).toUpper()) {
            found = true;
            EXPECT_NEAR(cue.value(QStringLiteral("time")).toDouble(), 110.15, 1e-9);
            EXPECT_NEAR(marker->x() + marker->width() / 2, 110.15 * 40 - 4000, 1.0);
        }
    }
    EXPECT_TRUE(found) << "the nudged cue's marker";
    expectMarkersFor(100, 120, "after the change");
}

TEST_F(TimelineViewTest, EveryArrivingThumbnailShowsAtOnceOverItsVideosShare)
{
    // A 100 s video in the 200 s show: its 120 cells fill the left half of the 800 pt band.
    filmstrip.load(fixture.videoFile(QStringLiteral("clip.mp4")), 100);
    ASSERT_EQ(pictures.requests.size(), 1u);
    auto *row = item(QStringLiteral("filmstripRow"));
    EXPECT_DOUBLE_EQ(row->property("stripWidth").toDouble(), 400);
    const auto painted = [&] { return row->property("paintedPictures").toInt(); };
    ASSERT_TRUE(QTest::qWaitFor([&] { return painted() == 0; }, 1000));
    for (int index : {5, 0, 119}) {
        const int before = painted();
        pictures.deliver(0, index);
        EXPECT_TRUE(QTest::qWaitFor([&] { return painted() == before + 1; }, 1000)) << "picture " << index;
    }

    // Zoomed in and scrolled to the end of the video, only the cells in view are drawn.
    engine->setTimelineZoom(10);
    engine->setCurrentTime(99.9);
    QMetaObject::invokeMethod(timeline, "centrePlayhead");
    EXPECT_TRUE(QTest::qWaitFor([&] { return painted() == 1; }, 1000)) << "only the last picture is in view";
}

} // namespace
