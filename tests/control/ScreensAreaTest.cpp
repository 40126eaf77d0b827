// The screens area on an engine of fakes: what shows in which mode, the monitor strip's rule and
// chips, the cards that live as long as their video, and a real drop of file links.
#include "ControlViewFixture.h"
#include "TimeFormat.h"

#include <QDir>
#include <QMimeData>
#include <QPointer>
#include <QTemporaryDir>

#include <map>

namespace {

// Fixture for the screens area. Its helpers read the track cards by file name, read the monitor
// strip's chips in order, and deliver a file drop the way the platform sends one.
class ScreensAreaTest : public ControlViewFixture {
protected:


    // The grid's cards by the file name of their track.
    std::map<QString, QPointer<QQuickItem>> cards() const
    {
        // Only cards whose "track" property holds an object are keyed. If two cards share a file
        // name, the later one in items() order wins. The QPointer turns null once its card is
        // destroyed, which is what the card-lifetime test checks.
        std::map<QString, QPointer<QQuickItem>> byName;
        for (QQuickItem *card : items("trackCard")) {
            if (auto *track = card->property("track").value<QObject *>())
                byName[track->property("fileName").toString()] = card;
        }
        return byName;
    }

    // The chips' titles and file texts, in strip order.
    QStringList chipTexts() const
    {
        QCoreApplication::processEvents(); // chips of outputs that are gone go
        QStringList texts;
        // Only children named "monitorChip" count, so any other item in the row is skipped. The
        // row's child order is the strip order.
        for (QQuickItem *chip : item("monitorChipRow")->childItems()) {
            if (chip->objectName() == QLatin1String("monitorChip"))
                texts << chip->property("target").value<OutputTarget>().shortTitle + QLatin1Char('|')
                             + chip->property("fileText").toString();
        }
        return texts;
    }

    // Drags the links over the window's middle and drops them, as the platform delivers a drop.
    void dropUrls(const QList<QUrl> &urls, bool *highlightedDuringDrag)
    {
        QMimeData data;
        data.setUrls(urls);
        // Enter, move and drop all use the same point, 100 px right of the window's middle and a
        // third of the way down, so the whole drag stays over one spot.
        const QPoint at(window->width() / 2 + 100, window->height() / 3);
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window.get(), &enter);
        QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window.get(), &move);
        *highlightedDuringDrag = find("dropHighlight")->property("opacity").toDouble() == 1.0;
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window.get(), &drop);
        // The drop counts as accepted even when none of the links is a video; the last drop of the
        // link test relies on this.
        EXPECT_TRUE(drop.isAccepted());
    }
};

// The emptyVideosView, monitorStrip, addCard, lightsFooter and playlist sections follow simple
// mode, playlist kind, list style and whether any video exists. Each click on an add button opens
// one more fake file panel.
TEST_F(ScreensAreaTest, SectionsFollowTheModeAndTheVideos)
{
    engine->setSimpleMode(false);
    EXPECT_TRUE(shown("monitorStrip"));
    EXPECT_TRUE(shown("emptyVideosView"));
    EXPECT_EQ(text("emptyVideosHint"), QStringLiteral("Drop several files at once — they are assigned to monitors in order."));
    EXPECT_FALSE(shown("addCard")) << "no add card without videos";
    EXPECT_TRUE(shown("lightsFooter")) << "the advanced show has the Lights panel";
    EXPECT_FALSE(shown("playlistPanels"));
    click("emptyAddVideosButton");
    // Each click that asks for videos adds one entry to the fake dialogs' openPanels, so the count
    // goes up by one per click.
    EXPECT_EQ(fixture.dialogs.openPanels.size(), 1);

    engine->setSimpleMode(true);
    EXPECT_FALSE(shown("lightsFooter"));

    // The kind switches to playlist before the view returns to advanced. The lights footer must
    // stay hidden in advanced mode too, because a playlist never shows it.
    engine->setIsPlaylist(true);
    engine->setSimpleMode(false);
    EXPECT_EQ(text("emptyVideosHint"), QStringLiteral("Drop several files at once — they play one after another."));
    EXPECT_FALSE(shown("lightsFooter")) << "never in a playlist";
    EXPECT_TRUE(shown("playlistPanels"));

    fixture.addTrack(QStringLiteral("a.mp4"));
    // The list makes its rows during polish, so the helper waits for polish before counting them.
    const auto listRows = [&] {
        QQuickTest::qWaitForPolish(window.get());
        return items("playlistRow").size();
    };
    EXPECT_FALSE(shown("emptyVideosView"));
    EXPECT_TRUE(shown("addCard"));
    // A playlist shows the grid until setPlaylistAsList(true). After that the track card and the
    // add card give way to rows and the list's own add button.
    EXPECT_EQ(listRows(), 0);
    engine->setPlaylistAsList(true);
    EXPECT_EQ(listRows(), 1);
    EXPECT_TRUE(items("trackCard").isEmpty());
    EXPECT_FALSE(shown("addCard"));
    EXPECT_TRUE(shown("listAddVideosButton"));
    click("listAddVideosButton");
    EXPECT_EQ(fixture.dialogs.openPanels.size(), 2);

    engine->setIsPlaylist(false);
    // playlistAsList is still true here, yet the show falls back to the grid, so a row count of 0
    // proves that only the kind decides.
    EXPECT_EQ(listRows(), 0) << "a show always uses the grid";
    EXPECT_EQ(items("trackCard").size(), 1);
    EXPECT_TRUE(shown("addCard"));
    EXPECT_FALSE(shown("listAddVideosButton"));
}

// Two thousand tracks point under a missing folder, so every row reports a missing file. Item 1500
// is made current so that the list has a marked row far from the top.
TEST_F(ScreensAreaTest, ALongPlaylistListMakesOnlyTheRowsInViewEachInItsPlace)
{
    engine->setIsPlaylist(true);
    engine->setPlaylistAsList(true);
    QList<VideoTrack *> list;
    for (int i = 0; i < 2000; ++i)
        list.append(new VideoTrack(QUrl::fromLocalFile(QStringLiteral("/nonexistent/video-%1.mp4").arg(i)),
                                   fixture.players, engine));
    engine->setTracks(list);
    engine->playItem(1500, false);
    // The playlist rows are laid out by the item named "screensGrid", so scrolling is done by
    // setting its contentY.
    auto *grid = qobject_cast<QQuickItem *>(find("screensGrid"));
    ASSERT_NE(grid, nullptr);

    // The rows made, each checked against the track and the place it shows.
    const auto madeRows = [&] {
        // Polish creates the rows, and sending the deferred deletes removes rows the view has let
        // go. Without both steps the counts would include stale delegates.
        QQuickTest::qWaitForPolish(window.get());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QList<QQuickItem *> rows;
        for (QQuickItem *row : items("playlistRow")) {
            // Hidden rows are skipped, so only the rows the view actually shows are checked and
            // counted.
            if (!row->isVisible())
                continue;
            rows.append(row);
            // "position" is zero-based and the visible number is one-based: position 1499 must
            // show "1500". tracks().value() gives null for a place past the end, so a stale row
            // fails the match.
            const int place = row->property("position").toInt();
            EXPECT_EQ(row->property("track").value<QObject *>(), engine->tracks().value(place));
            EXPECT_EQ(row->findChild<QQuickItem *>(QStringLiteral("positionText"))->property("text").toString(),
                      QString::number(place + 1));
        }
        return rows;
    };
    // The made row of this track, or null.
    const auto rowOf = [&](const VideoTrack *track) -> QQuickItem * {
        for (QQuickItem *row : madeRows()) {
            if (row->property("track").value<QObject *>() == track)
                return row;
        }
        return nullptr;
    };

    // The bounds 3 and 40 only require that some rows exist and far fewer than 2000. The exact
    // count depends on the window height.
    EXPECT_GT(madeRows().size(), 3) << "the first rows show";
    EXPECT_LT(madeRows().size(), 40) << "rows only where the area shows the list";
    EXPECT_NE(rowOf(list.first()), nullptr);
    for (const double share : {0.75, 1.0}) {
        // top and bottom are the contentY values at the list's start and end, margins included.
        // For example, with originY 0, topMargin 8, contentHeight 1000, bottomMargin 8 and height
        // 200, top is -8 and bottom is -8+1000+16-200 = 808. A share of 0.75 then sets contentY to
        // -8+0.75*816 = 604.
        const double top = grid->property("originY").toDouble() - grid->property("topMargin").toDouble();
        const double bottom = top + grid->property("contentHeight").toDouble() + grid->property("topMargin").toDouble()
                            + grid->property("bottomMargin").toDouble() - grid->height();
        grid->setProperty("contentY", top + share * (bottom - top));
        const QList<QQuickItem *> rows = madeRows();
        EXPECT_GT(rows.size(), 3) << "rows in view at " << share;
        EXPECT_LT(rows.size(), 40) << "only rows in view at " << share;
    }
    ASSERT_NE(rowOf(list.last()), nullptr) << "the end of the list shows the last video";
    EXPECT_EQ(rowOf(list.last())->findChild<QQuickItem *>(QStringLiteral("problemText"))->property("text").toString(),
              QStringLiteral("File not found"));
    EXPECT_TRUE(shown("listAddVideosButton"));

    // Near the current item: it is marked, and a move of an earlier video shifts every place.
    constexpr int centre = 1; // GridView.Center
    // Centring on index 1500 brings the current item into view, so its row exists and shows the
    // next-up state.
    QMetaObject::invokeMethod(grid, "positionViewAtIndex", Q_ARG(int, 1500), Q_ARG(int, centre));
    QQuickItem *current = rowOf(list.at(1500));
    ASSERT_NE(current, nullptr) << "the current item in view";
    EXPECT_EQ(current->findChild<QQuickItem *>(QStringLiteral("stateText"))->property("text").toString(),
              QStringLiteral("NEXT UP"));
    // Track 10 moves from before the current item to after it. Tracks 11 through 1500 each drop
    // back one place, so the current video now sits at 1499.
    engine->moveTrack(list.at(10)->idText(), list.at(1700));
    EXPECT_EQ(engine->playlistIndex(), 1499) << "the current item stays the same video";
    // The same item pointer means the view kept the delegate and only updated its position,
    // instead of building a new one.
    ASSERT_EQ(rowOf(list.at(1500)), current) << "the row stays made across the move";
    EXPECT_EQ(current->property("position").toInt(), 1499);
    EXPECT_TRUE(current->findChild<QQuickItem *>(QStringLiteral("stateText"))->isVisible());
    EXPECT_LT(madeRows().size(), 40);

    // A click on a row far down the list takes that item.
    QQuickItem *other = rowOf(list.at(1502));
    ASSERT_NE(other, nullptr);
    click(other->findChild<QQuickItem *>(QStringLiteral("fileName")));
    EXPECT_EQ(engine->playlistIndex(), 1501);
}

// The three cards made at the start must be the same items after a run of unrelated changes. A
// fourth card may appear only for the added track.
TEST_F(ScreensAreaTest, CardsLiveAsLongAsTheirVideo)
{
    engine->setSimpleMode(false);
    VideoTrack *first = fixture.addTrack(QStringLiteral("one.mp4"));
    fixture.addTrack(QStringLiteral("two.mp4"));
    VideoTrack *third = fixture.addTrack(QStringLiteral("three.mp4"));
    // The cards appear asynchronously, so the test waits up to 30 s for all three.
    ASSERT_TRUE(QTest::qWaitFor([&] { return cards().size() == 3; }, 30000));
    const auto before = cards();

    // Ticks, a time change, a new output layout, a resize, a new track, a reorder and a
    // simple-mode round trip all happen here. None of them may replace an existing card. The short
    // wait lets deferred work land.
    for (int i = 0; i < 5; ++i)
        engine->tick();
    engine->setCurrentTime(4.2);
    engine->layoutOutputs();
    resizeWindow(QSize(900, 700));
    fixture.addTrack(QStringLiteral("four.mp4"));
    engine->moveTrack(third->idText(), first);
    engine->setSimpleMode(true);
    engine->setSimpleMode(false);
    QTest::qWait(50);

    const auto after = cards();
    for (const auto &[name, card] : before) {
        // A null QPointer means the card was destroyed, even if another card later took its name.
        ASSERT_FALSE(card.isNull()) << name.toStdString();
        EXPECT_EQ(after.at(name), card) << name.toStdString() << " keeps its card";
    }
    EXPECT_EQ(after.size(), 4u);
    // y*10000 + x orders positions by row and then by column, as long as x stays under 10000. For
    // example, (x 300, y 0) gives 300, while (x 0, y 200) gives 2000000, so the card on the upper
    // row comes first.
    EXPECT_LT(after.at(QStringLiteral("three.mp4"))->mapToScene({}).y() * 10000 + after.at(QStringLiteral("three.mp4"))->mapToScene({}).x(),
              after.at(QStringLiteral("one.mp4"))->mapToScene({}).y() * 10000 + after.at(QStringLiteral("one.mp4"))->mapToScene({}).x())
        << "the moved card goes first";

    // Removing one track must leave the other cards untouched, here the card for two.mp4.
    engine->removeTrack(first);
    QTest::qWait(50);
    EXPECT_TRUE(before.at(QStringLiteral("two.mp4")) == cards().at(QStringLiteral("two.mp4")));
}

// Two thousand cues spaced 0.25 s apart, from 0 to 499.75 s, fit within the 600 s duration. Only
// the visible rows are made, and a row deep in the list must edit its own cue.
TEST_F(ScreensAreaTest, ALongCueListMakesOnlyTheRowsInViewAndTheyEditTheirOwnCue)
{
    engine->setSimpleMode(false);
    engine->setDuration(600);
    QList<LightCue> cues;
    for (int i = 0; i < 2000; ++i)
        cues.append({QUuid::createUuid(), 0.25 * i, 1 + i % 16});
    engine->setCues(cues);
    EXPECT_EQ(text("cuesTitle"), QStringLiteral("Cues (2000)"));
    auto *grid = qobject_cast<QQuickItem *>(find("screensGrid"));
    QQuickItem *rowsItem = item("cueRows");
    ASSERT_TRUE(grid && rowsItem);

    // The rows made, each checked against the cue that stands at its place in the list.
    const auto madeRows = [&] {
        QQuickTest::qWaitForPolish(window.get());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QList<QQuickItem *> rows;
        for (QQuickItem *row : items("cueRow")) {
            if (!row->isVisible())
                continue;
            rows.append(row);
            // A row's place is its y inside cueRows divided by a 36 px row height. For example, y
            // 54000 gives place 1500.
            const int place = qRound(row->mapToItem(rowsItem, QPointF()).y() / 36);
            // Rows carry the id in upper case without braces, so the engine's QUuid is turned into
            // that form before comparing.
            EXPECT_EQ(row->property("cue").toMap().value(QStringLiteral("id")).toString(),
                      engine->cues().value(place).id.toString(QUuid::WithoutBraces).toUpper())
                << "the row at place " << place;
        }
        return rows;
    };
    // The row under the middle of the area, or null.
    const auto rowInMiddle = [&]() -> QQuickItem * {
        // The grid's centre in scene coordinates is tested against each made row's vertical span.
        // The first row that contains it is returned.
        const QPointF middle = grid->mapToScene(QPointF(grid->width() / 2, grid->height() / 2));
        for (QQuickItem *row : madeRows()) {
            const QPointF local = row->mapFromScene(middle);
            if (local.y() >= 0 && local.y() < row->height())
                return row;
        }
        return nullptr;
    };

    EXPECT_LT(madeRows().size(), 40) << "rows only where the area shows the list";
    // Down into the middle of the list, then to its end, as the scroll bar and wheel move it.
    for (const double share : {0.5, 1.0}) {
        const double top = grid->property("originY").toDouble() - grid->property("topMargin").toDouble();
        const double bottom = top + grid->property("contentHeight").toDouble() + grid->property("topMargin").toDouble()
                            + grid->property("bottomMargin").toDouble() - grid->height();
        grid->setProperty("contentY", top + share * (bottom - top));
        const QList<QQuickItem *> rows = madeRows();
        EXPECT_GT(rows.size(), 5) << "rows in view at " << share;
        EXPECT_LT(rows.size(), 40) << "only rows in view at " << share;
    }
    // A row in the middle of the list edits its own cue.
    grid->setProperty("contentY", grid->property("contentY").toDouble() - 20 * 36);
    QQuickItem *row = rowInMiddle();
    ASSERT_NE(row, nullptr) << "a row in the middle of the area";
    const QString id = row->property("cue").toMap().value(QStringLiteral("id")).toString();
    const int place = qRound(row->mapToItem(rowsItem, QPointF()).y() / 36);
    ASSERT_GT(place, 1500);
    // The later button adds 0.1 s. With 0.25 s between cues the order cannot change: place 1990
    // goes from 497.5 to 497.6, still before 497.75. So the cue keeps its place and its id.
    click(row->findChild<QQuickItem *>(QStringLiteral("cueLaterButton")));
    EXPECT_NEAR(engine->cues().at(place).time, 0.25 * place + 0.1, 1e-9);
    EXPECT_EQ(engine->cues().at(place).id.toString(QUuid::WithoutBraces).toUpper(), id);
    // A zero wait lets queued events run so the row shows the edited cue before it is read again.
    QTest::qWait(0);
    QQuickItem *again = rowInMiddle();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->findChild<QQuickItem *>(QStringLiteral("cueTime"))->property("text").toString(),
              TimeFormat::precise(0.25 * place + 0.1))
        << "the rebuilt row shows the nudged time";
}

// While the demo is open, the grid's add card becomes the demo's card, and its own button still
// opens a file panel.
TEST_F(ScreensAreaTest, AddCardIsTheDemosWhileTheDemoIsOpen)
{
    fixture.addTrack(QStringLiteral("a.mp4"));
    EXPECT_TRUE(shown("addVideoCard"));
    EXPECT_FALSE(shown("demoCard"));
    click("addVideoCard");
    EXPECT_EQ(fixture.dialogs.openPanels.size(), 1);

    engine->setIsDemo(true);
    EXPECT_FALSE(shown("addVideoCard"));
    EXPECT_TRUE(shown("demoCard"));
    EXPECT_EQ(find("addDemoScreenButton")->property("help").toString(),
              QStringLiteral("Another colored test video with a timecode — check sync on 4, 5 or more monitors"));
    click("tryOwnVideoButton");
    EXPECT_EQ(fixture.dialogs.openPanels.size(), 2);
}

TEST_F(ScreensAreaTest, StripShowsTheNoticeOnlyWithoutAnyOtherOutput)
{
    // Only this computer's own screen: the notice, and Identify for that one screen.
    engine->refreshTargets();
    ASSERT_EQ(engine->targets().size(), 1);
    EXPECT_EQ(text("stripTitle"), QStringLiteral("Monitors"));
    EXPECT_TRUE(shown("noMonitorsNotice"));
    EXPECT_FALSE(shown("monitorChips"));
    EXPECT_TRUE(shown("identifyButton"));
    EXPECT_FALSE(shown("exitPreviewButton"));

    // No screen at all: the notice, and nothing to identify.
    fixture.screens.setScreens({});
    engine->refreshTargets();
    EXPECT_TRUE(shown("noMonitorsNotice"));
    EXPECT_FALSE(shown("identifyButton"));

    // An external monitor: its chip, then this computer's.
    fixture.screens.setScreens({FakeScreenProvider::screen(1, QStringLiteral("Built-in"), 0, 1440, 900),
                                FakeScreenProvider::screen(7, QStringLiteral("DELL U2720Q"), 1440, 1920, 1080)});
    engine->refreshTargets();
    EXPECT_FALSE(shown("noMonitorsNotice"));
    EXPECT_TRUE(shown("monitorChips"));
    // The external monitor gets the title "Screen 2" and comes before "This Computer". Both are
    // empty because no video is assigned.
    EXPECT_EQ(chipTexts(), (QStringList{QStringLiteral("Screen 2|empty"), QStringLiteral("This Computer|empty")}));

    // Preview mode: the windows' chips and Exit Preview, never the notice.
    fixture.screens.setScreens({FakeScreenProvider::screen(1, QStringLiteral("Built-in"), 0, 1440, 900)});
    engine->refreshTargets();
    // Preview mode gives three window targets plus this computer. The notice stays hidden even
    // though only one real screen exists.
    click("previewWithoutMonitorsButton");
    ASSERT_TRUE(engine->previewMode());
    EXPECT_EQ(text("stripTitle"), QStringLiteral("Preview Windows"));
    EXPECT_FALSE(shown("noMonitorsNotice"));
    EXPECT_EQ(chipTexts(), (QStringList{QStringLiteral("Window 1|empty"), QStringLiteral("Window 2|empty"),
                                        QStringLiteral("Window 3|empty"), QStringLiteral("This Computer|empty")}));
    click("exitPreviewButton");
    EXPECT_FALSE(engine->previewMode());
}

// In preview mode, each chip shows its target's detail as help and an icon by kind. Only the
// output with an assigned video shows a track.
TEST_F(ScreensAreaTest, ChipsNameTheVideoShownAndTheOutputsDetail)
{
    engine->setPreviewMode(true);
    fixture.addTrack(QStringLiteral("A very long file name of the opening titles.mp4"));
    VideoTrack *second = fixture.addTrack(QStringLiteral("b.mov"));
    // targets().at(1) is the second preview window, as the chip text "Window 2|b.mov" then
    // confirms.
    engine->assign(second, engine->targets().at(1));
    ASSERT_TRUE(QTest::qWaitFor([&] { return chipTexts().size() == 4; }, 30000));
    EXPECT_EQ(chipTexts().at(1), QStringLiteral("Window 2|b.mov"));

    for (QQuickItem *chip : items("monitorChip")) {
        const auto target = chip->property("target").value<OutputTarget>();
        const bool used = chip->property("track").value<QObject *>() != nullptr;
        auto *icon = chip->findChild<QQuickItem *>(QStringLiteral("chipIcon"));
        // Preview windows use the "macwindow" symbol and real outputs use "display".
        EXPECT_EQ(icon->property("symbol").toString(),
                  target.isPreview ? QStringLiteral("macwindow") : QStringLiteral("display"));
        EXPECT_EQ(chip->property("help").toString(), target.detail);
        EXPECT_EQ(used, target.shortTitle == QStringLiteral("Window 2")) << target.shortTitle.toStdString();
    }

    engine->unassign(second);
    // Unassigning returns the chip to "empty", which happens asynchronously, hence the wait.
    ASSERT_TRUE(QTest::qWaitFor([&] { return chipTexts().at(1) == QStringLiteral("Window 2|empty"); }, 30000));
}

TEST_F(ScreensAreaTest, DroppedLinksReachTheEngineInOrderInOneCall)
{
    QTemporaryDir files;
    // Each name becomes an empty file in the temporary folder, returned as a local file link.
    const auto file = [&files](const char *name) {
        const QString path = files.filePath(QString::fromLatin1(name));
        QFile(path).open(QIODevice::WriteOnly);
        return QUrl::fromLocalFile(path);
    };
    QDir(files.path()).mkdir(QStringLiteral("Clips.mov")); // a folder is no video, whatever its name
    // In drop order, only b.mov and a.mp4 are local video files. The remote link, the text file
    // and the folder named like a video are all dropped.
    const QList<QUrl> urls{file("b.mov"), QUrl(QStringLiteral("https://example.com/clip.mp4")), file("notes.txt"),
                           QUrl::fromLocalFile(files.filePath(QStringLiteral("Clips.mov"))), file("a.mp4")};
    bool highlighted = false;
    dropUrls(urls, &highlighted);

    EXPECT_TRUE(highlighted) << "the highlight shows while the drag is over the area";
    EXPECT_EQ(find("dropHighlight")->property("opacity").toDouble(), 0.0) << "and goes on drop";
    ASSERT_EQ(engine->tracks().size(), 2);
    EXPECT_EQ(engine->tracks().at(0)->fileName(), QStringLiteral("b.mov"));
    EXPECT_EQ(engine->tracks().at(1)->fileName(), QStringLiteral("a.mp4"));
    // A message that counts both videos shows that the whole drop reached the engine in one call
    // and not once per file.
    EXPECT_TRUE(engine->message().startsWith(QStringLiteral("Added 2 videos"))) << "one call for the whole drop";

    // A drop with only a remote link adds nothing and reports that these are not video files, yet
    // dropUrls still expects it accepted.
    dropUrls({QUrl(QStringLiteral("https://example.com/clip.mp4"))}, &highlighted);
    EXPECT_EQ(engine->tracks().size(), 2);
    EXPECT_EQ(engine->message(), QStringLiteral("These are not video files")) << "accepted all the same";
}

} // namespace
