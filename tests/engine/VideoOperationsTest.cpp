// Adding, removing, ordering and assigning videos, and the monitors of a playlist.
#include "SessionFixture.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <ostream>

namespace {

// ---- Which files are videos -----------------------------------------------------------------

struct TypeCase {
    const char *name;
    bool video;
};

// gtest finds this overload by argument-dependent lookup in the same namespace, so each parameter
// is reported by its file name instead of as raw bytes.
void PrintTo(const TypeCase &c, std::ostream *out) { *out << c.name; }

// Holds no state: each case only builds a URL from its parameter and asks the static check.
class VideoFileTest : public ::testing::TestWithParam<TypeCase> {};

TEST_P(VideoFileTest, DecidesByTheLowerCasedExtension)
{
    // The name is placed under a folder, so the check sees a full local path. "A.MOV" shows that
    // upper-case extensions pass, and "archive.mp4.zip" shows that only the last suffix decides.
    const QUrl url = QUrl::fromLocalFile(QStringLiteral("/clips/") + QString::fromUtf8(GetParam().name));
    EXPECT_EQ(PlayerEngine::isVideoFile(url), GetParam().video);
}

// Rejected cases cover text, audio ("song.mp3") and data files, a bare "mp4" that has no dot
// before it, an archive with a video-like inner suffix, and a name with no extension at all.
INSTANTIATE_TEST_SUITE_P(Table, VideoFileTest, ::testing::Values(
    TypeCase{"a.mp4", true}, TypeCase{"A.MOV", true}, TypeCase{"b.m4v", true}, TypeCase{"c.mkv", true},
    TypeCase{"d.webm", true}, TypeCase{"e.avi", true}, TypeCase{"f.mpg", true}, TypeCase{"g.3gp", true},
    // A translation file first, an MPEG transport stream second; mostly audio, but also Ogg video.
    TypeCase{"h.ts", true}, TypeCase{"i.ogg", true}, TypeCase{"j.ogv", true},
    TypeCase{"notes.txt", false}, TypeCase{"song.mp3", false}, TypeCase{"x.json", false},
    TypeCase{"mp4", false}, TypeCase{"archive.mp4.zip", false}, TypeCase{"noextension", false}));

class VideoOperationsTest : public ::testing::Test {
protected:
    // Maps each track to the short title of the engine output whose key equals the track's target.
    // It yields "none" both when the track has no target and when its target matches no current
    // output, for example a monitor that is absent.
    QStringList targetsOf(const QList<VideoTrack *> &tracks)
    {
        QStringList titles;
        for (const VideoTrack *track : tracks) {
            QString title = QStringLiteral("none");
            for (const OutputTarget &target : f.engine().targets()) {
                if (track->target() == target.key)
                    title = target.shortTitle;
            }
            titles.append(title);
        }
        return titles;
    }

    // A fresh fixture per test; each test calls make() with its monitor set before it touches the
    // engine.
    SessionFixture f;
};

// ---- Adding ---------------------------------------------------------------------------------

TEST_F(VideoOperationsTest, NewVideosTakeTheFreeMonitorsInOrder)
{
    // With two external monitors, the free outputs are Screen 2 and Screen 3, so three new videos
    // fill them in order and the third is left without one.
    f.make(Monitors::withExternals(2));
    const QList<VideoTrack *> added = f.add({QStringLiteral("a.mp4"), QStringLiteral("b.mp4"), QStringLiteral("c.mp4")});
    EXPECT_EQ(f.engine().message(), QStringLiteral("Added 3 videos · 1 without a monitor"));
    EXPECT_EQ(targetsOf(added), (QStringList{"Screen 2", "Screen 3", "none"}));
    EXPECT_EQ(SessionFixture::resolvedTitle(added.at(1)), QStringLiteral("Screen 3"));
    // Outside a playlist, the remembered show-mode monitor is the same as the assigned one.
    EXPECT_EQ(added.at(0)->showTarget(), added.at(0)->target());

    // An older video without a monitor counts too; one waiting for its missing monitor does not.
    added.at(1)->setTarget(Monitors::absent(7));
    // The setter alone is followed by an explicit layout, so the changed target is resolved before
    // the next add is counted.
    f.engine().layoutOutputs();
    const QList<VideoTrack *> more = f.add({QStringLiteral("d.mp4")});
    EXPECT_EQ(targetsOf(more), QStringList{QStringLiteral("none")});
    // The count of 2 is c, still without a monitor, plus the new d. b waits for absent monitor 7
    // and is left out.
    EXPECT_EQ(f.engine().message(), QStringLiteral("Added 1 video · 2 without a monitor"));
}

TEST_F(VideoOperationsTest, AMonitorShownAsAnExtraIsNotFree)
{
    f.make(Monitors::withExternals(2));
    const QList<VideoTrack *> first = f.add({QStringLiteral("a.mp4")});
    // a now holds Screen 2 as its main monitor and Screen 3 as an extra, so neither output is free
    // for b.
    f.engine().toggleExtraScreen(first.at(0), f.target(QStringLiteral("Screen 3")));
    EXPECT_EQ(targetsOf(f.add({QStringLiteral("b.mp4")})), QStringList{QStringLiteral("none")});
    EXPECT_EQ(f.engine().message(), QStringLiteral("Added 1 video · 1 without a monitor"));
}

TEST_F(VideoOperationsTest, WithoutMonitorsNewVideosWaitUnlessPreviewWindowsStandIn)
{
    // With no argument there are no external monitors. A new video is not put on This Computer but
    // waits with no target.
    f.make();
    const QList<VideoTrack *> alone = f.add({QStringLiteral("a.mp4")});
    EXPECT_EQ(targetsOf(alone), QStringList{QStringLiteral("none")});
    EXPECT_EQ(f.engine().message(), QStringLiteral("Added 1 video · 1 without a monitor"));

    // With preview mode on, numbered preview windows act as outputs, one per new video.
    f.engine().setPreviewMode(true);
    const QList<VideoTrack *> previewed = f.add({QStringLiteral("b.mp4"), QStringLiteral("b.mp4")});
    // The same file twice makes two videos on two windows.
    EXPECT_EQ(targetsOf(previewed), (QStringList{"Window 1", "Window 2"}));
    EXPECT_EQ(SessionFixture::resolvedTitle(previewed.at(1)), QStringLiteral("Window 2"));
    // "1 without a monitor" is the earlier a, still waiting; both new videos found windows.
    EXPECT_EQ(f.engine().message(), QStringLiteral("Added 2 videos · 1 without a monitor"));
}

TEST_F(VideoOperationsTest, NewPlaylistItemsWaitOffTheScreensExceptTheCurrentOne)
{
    f.make(Monitors::withExternals(1));
    // The three items added after this line all go into that playlist.
    f.engine().switchTab(true); // an empty playlist on the one monitor
    const QList<VideoTrack *> added = f.add({QStringLiteral("a.mp4"), QStringLiteral("b.mp4"), QStringLiteral("c.mp4")});
    // Only the first item is laid out on the playlist monitor. The other two count as without a
    // monitor.
    EXPECT_EQ(f.engine().message(), QStringLiteral("Added 3 videos · 2 without a monitor"));
    EXPECT_EQ(targetsOf(added), (QStringList{"Screen 2", "none", "none"}));
    // The show-mode choice stays with each item: the monitor no earlier item of the call took.
    EXPECT_EQ(added.at(0)->showTarget(), f.target(QStringLiteral("Screen 2")).key);
    EXPECT_FALSE(added.at(1)->showTarget());
}

TEST_F(VideoOperationsTest, OnlyLocalVideoFilesAreAddedButTheLayoutRunsAnyway)
{
    f.make(Monitors::withExternals(1));
    const QList<VideoTrack *> old = f.add({QStringLiteral("a.mp4")});
    FakeMediaPlayer *player = EngineFixture::fake(old.at(0));
    // The seek and window counters are recorded first, so that an increase proves the layout ran
    // even though nothing is added.
    const int seeks = int(player->seeks.size());
    const int made = f.base.displays.log->made;

    // Rejected inputs: a local file that is not a video, a web address and a network share path.
    // Only local video files qualify.
    f.engine().addVideos({f.media(QStringLiteral("notes.txt")), QUrl(QStringLiteral("https://example.com/clip.mp4")),
                          QUrl(QStringLiteral("smb://server/share/clip.mov"))});

    EXPECT_EQ(f.engine().message(), QStringLiteral("These are not video files"));
    EXPECT_EQ(f.engine().tracks().size(), 1);
    EXPECT_GT(player->seeks.size(), seeks);           // stopped and sought back
    EXPECT_GT(f.base.displays.log->made, made);       // the windows were rebuilt

    // An empty list takes the same path and gives the same message.
    f.engine().addVideos({});
    EXPECT_EQ(f.engine().message(), QStringLiteral("These are not video files"));
}

TEST_F(VideoOperationsTest, AMissingVideoFileStillBecomesATrack)
{
    f.make(Monitors::withExternals(1));
    // Only the path is taken at add time. A file that does not exist still becomes a track, and
    // the track reports the problem.
    f.engine().addVideos({QUrl::fromLocalFile(f.missing(QStringLiteral("gone.mp4")))});
    ASSERT_EQ(f.engine().tracks().size(), 1);
    EXPECT_EQ(f.engine().tracks().at(0)->problemText(), QStringLiteral("File not found"));
    // With one external monitor the track takes Screen 2, so the message has no "without a
    // monitor" part.
    EXPECT_EQ(f.engine().message(), QStringLiteral("Added 1 video"));
}

TEST_F(VideoOperationsTest, ALostSoundOutputIsSaidOnceAndTheVideoPlaysOn)
{
    f.make(Monitors::withExternals(1));
    const QList<VideoTrack *> added = f.add({QStringLiteral("a.mp4"), QStringLiteral("b.mp4")});
    FakeMediaPlayer *player = EngineFixture::fake(added.at(1));
    // The player is made ready, pending events are delivered, and then it starts playing, so the
    // audio failure hits a video that is playing.
    player->setReady(30);
    processEvents();
    player->play();
    // The pause count and a message spy are taken before the failure, so any pause or extra
    // message it causes would show.
    const int pauses = player->pauseCount;
    QSignalSpy messages(&f.engine(), &PlayerEngine::messageChanged);

    player->failAudio();

    EXPECT_EQ(messages.count(), 1);
    EXPECT_EQ(f.engine().message(),
              QStringLiteral("Sound output failed for “b.mp4” · the video plays on without sound"));
    EXPECT_EQ(player->status(), MediaPlayer::Status::ready);
    EXPECT_TRUE(player->isPlaying());
    EXPECT_EQ(player->pauseCount, pauses);
    // Delivering the queued events must not add a second message or turn the failure into a track
    // problem.
    processEvents();
    EXPECT_EQ(added.at(1)->problemText(), QString());
    EXPECT_EQ(messages.count(), 1);
}

TEST_F(VideoOperationsTest, ThePanelAddsTheChosenVideosAndCancelDoesNothing)
{
    f.make(Monitors::withExternals(1));
    f.engine().setMessage(QStringLiteral("before"));
    // No open answer is queued, so the panel returns as if cancelled. Its settings are still
    // recorded and can be checked.
    f.engine().chooseVideos();
    ASSERT_EQ(f.dialogs().openPanels.size(), 1);
    const Dialogs::OpenPanel &panel = f.dialogs().openPanels.at(0);
    EXPECT_EQ(panel.message, QStringLiteral("Choose one or more videos"));
    EXPECT_EQ(panel.prompt, QStringLiteral("Add"));
    EXPECT_TRUE(panel.multipleSelection);
    EXPECT_FALSE(panel.chooseDirectories);
    ASSERT_EQ(panel.nameFilters.size(), 1);
    // Each glob must be followed by a space or ")", so it is a whole entry in the filter text and
    // not just the start of a longer pattern.
    for (const char *glob : {"*.mp4", "*.MP4", "*.mov", "*.MOV", "*.m4v", "*.mkv", "*.ts"})
        EXPECT_TRUE(panel.nameFilters.at(0).contains(QLatin1String(glob) + QLatin1Char(' '))
                    || panel.nameFilters.at(0).contains(QLatin1String(glob) + QLatin1Char(')')))
            << glob;
    EXPECT_EQ(f.engine().message(), QStringLiteral("before"));
    EXPECT_TRUE(f.engine().tracks().isEmpty());

    // The chosen files are added in the order the panel returns them. With one external monitor, b
    // takes Screen 2 and a has none.
    f.dialogs().openAnswers.append({f.media(QStringLiteral("b.mp4")), f.media(QStringLiteral("a.mp4"))});
    f.engine().chooseVideos();
    EXPECT_EQ(SessionFixture::fileNames(f.engine().tracks()), (QStringList{"b.mp4", "a.mp4"}));
    EXPECT_EQ(f.engine().message(), QStringLiteral("Added 2 videos · 1 without a monitor"));
}

// ---- Choosing monitors ------------------------------------------------------------------------

TEST_F(VideoOperationsTest, AssigningTakesTheMonitorFromItsVideoWhoseFirstExtraMovesUp)
{
    f.make(Monitors::withExternals(4));
    const QList<VideoTrack *> v = f.add({QStringLiteral("a.mp4"), QStringLiteral("b.mp4")});
    VideoTrack *a = v.at(0);
    VideoTrack *b = v.at(1);
    // b has Screen 3 as its main monitor, with extras Screen 4 then Screen 5. The layout is run
    // again after the direct setter.
    b->setExtraTargets({f.target(QStringLiteral("Screen 4")).key, f.target(QStringLiteral("Screen 5")).key});
    f.engine().layoutOutputs();

    f.engine().assign(a, f.target(QStringLiteral("Screen 3")));

    // a moves from Screen 2 to Screen 3. b loses Screen 3, and its first extra, Screen 4, becomes
    // its main monitor, leaving Screen 5 as its only extra.
    EXPECT_EQ(f.engine().message(), QStringLiteral("a.mp4 → Screen 3"));
    EXPECT_EQ(a->target(), f.target(QStringLiteral("Screen 3")).key);
    EXPECT_EQ(b->target(), f.target(QStringLiteral("Screen 4")).key);
    EXPECT_EQ(b->extraTargets(), QList<ScreenKey>{f.target(QStringLiteral("Screen 5")).key});
    EXPECT_EQ(SessionFixture::resolvedTitle(b), QStringLiteral("Screen 4"));
    // The show-mode monitor kept for a playlist is not touched.
    EXPECT_EQ(a->showTarget(), f.target(QStringLiteral("Screen 2")).key);
}

TEST_F(VideoOperationsTest, AssigningAnOwnExtraMakesItTheMainMonitorAndDropsTheOldOne)
{
    f.make(Monitors::withExternals(3));
    VideoTrack *a = f.add({QStringLiteral("a.mp4")}).at(0);
    // a has Screen 2 as its main monitor and gains Screen 3 and then Screen 4 as extras.
    f.engine().toggleExtraScreen(a, f.target(QStringLiteral("Screen 3")));
    f.engine().toggleExtraScreen(a, f.target(QStringLiteral("Screen 4")));
    f.engine().assign(a, f.target(QStringLiteral("Screen 3")));
    // Screen 3 leaves the extras to become the main monitor. The old main monitor, Screen 2, is
    // dropped, not kept as an extra, so one extra is left and resolved.
    EXPECT_EQ(a->target(), f.target(QStringLiteral("Screen 3")).key);
    EXPECT_EQ(a->extraTargets(), QList<ScreenKey>{f.target(QStringLiteral("Screen 4")).key});
    EXPECT_EQ(a->extraResolved().size(), 1);
}

TEST_F(VideoOperationsTest, AssigningNoneClearsOnlyThisVideo)
{
    f.make(Monitors::withExternals(3));
    const QList<VideoTrack *> v = f.add({QStringLiteral("a.mp4"), QStringLiteral("b.mp4")});
    f.engine().toggleExtraScreen(v.at(0), f.target(QStringLiteral("Screen 4")));
    // Here a has Screen 2 as its main monitor and Screen 4 as an extra, and it loses both along
    // with its window.
    f.engine().assign(v.at(0), std::nullopt);
    EXPECT_EQ(f.engine().message(), QStringLiteral("a.mp4 — not shown"));
    EXPECT_FALSE(v.at(0)->target());
    EXPECT_TRUE(v.at(0)->extraTargets().isEmpty());
    EXPECT_FALSE(v.at(0)->display());
    // b stays on Screen 3 and is not moved onto the freed Screen 2.
    EXPECT_EQ(SessionFixture::resolvedTitle(v.at(1)), QStringLiteral("Screen 3"));
}

TEST_F(VideoOperationsTest, AVideoOnAllMonitorsKeepsItsMainMonitorAndClearsTheOthers)
{
    f.make(Monitors::withExternals(3));
    const QList<VideoTrack *> v = f.add({QStringLiteral("a.mp4"), QStringLiteral("b.mp4"), QStringLiteral("c.mp4")});
    // c is moved to This Computer first, which frees Screen 4.
    f.engine().assign(v.at(2), f.target(QStringLiteral("This Computer")));
    f.engine().showOnAllScreens(v.at(1)); // b is on the second monitor

    // The count of 3 covers the external monitors only: b keeps Screen 3 and gains Screen 2 and
    // Screen 4 as extras in output order. This Computer is not among them.
    EXPECT_EQ(f.engine().message(), QStringLiteral("b.mp4 → all 3 monitors"));
    EXPECT_EQ(v.at(1)->target(), f.target(QStringLiteral("Screen 3")).key);
    EXPECT_EQ(v.at(1)->extraTargets(),
              (QList<ScreenKey>{f.target(QStringLiteral("Screen 2")).key, f.target(QStringLiteral("Screen 4")).key}));
    // a and c lose every monitor. This includes c's This Computer.
    for (VideoTrack *other : {v.at(0), v.at(2)}) {
        EXPECT_FALSE(other->target());
        EXPECT_TRUE(other->extraTargets().isEmpty());
    }
    EXPECT_EQ(v.at(1)->displays().size(), 3);
}

TEST_F(VideoOperationsTest, AVideoOnAllMonitorsWithoutMonitorsGoesToThisComputer)
{
    f.make();
    VideoTrack *a = f.add({QStringLiteral("a.mp4")}).at(0);
    // With no external monitor, "all" is This Computer alone, and the message uses the singular
    // form.
    f.engine().showOnAllScreens(a);
    EXPECT_EQ(f.engine().message(), QStringLiteral("a.mp4 → all 1 monitor"));
    EXPECT_EQ(SessionFixture::resolvedTitle(a), QStringLiteral("This Computer"));
    EXPECT_TRUE(a->extraTargets().isEmpty());

    // With no screens at all, the call only reports and leaves a's existing target in place.
    f.base.screens.setScreens({});
    f.engine().refreshTargets();
    f.engine().setMessage(QStringLiteral("before"));
    f.engine().showOnAllScreens(a);
    EXPECT_EQ(f.engine().message(), QStringLiteral("No monitors connected"));
    EXPECT_TRUE(a->target());
}

TEST_F(VideoOperationsTest, ToggleAnExtraMonitorOnAndOff)
{
    f.make(Monitors::withExternals(3));
    const QList<VideoTrack *> v = f.add({QStringLiteral("a.mp4"), QStringLiteral("b.mp4")});
    VideoTrack *a = v.at(0);
    VideoTrack *b = v.at(1);
    b->setExtraTargets({f.target(QStringLiteral("Screen 4")).key});
    f.engine().layoutOutputs();

    // The main monitor is not toggled.
    f.engine().setMessage(QStringLiteral("before"));
    // The window counter is recorded so that it can show the ignored toggle rebuilt nothing.
    const int made = f.base.displays.log->made;
    f.engine().toggleExtraScreen(a, f.target(QStringLiteral("Screen 2")));
    EXPECT_EQ(f.engine().message(), QStringLiteral("before"));
    EXPECT_EQ(f.base.displays.log->made, made);

    // Another video's main monitor: taken, and that video's extra moves up.
    f.engine().toggleExtraScreen(a, f.target(QStringLiteral("Screen 3")));
    EXPECT_EQ(f.engine().message(), QStringLiteral("a.mp4 → also on Screen 3"));
    EXPECT_EQ(a->extraTargets(), QList<ScreenKey>{f.target(QStringLiteral("Screen 3")).key});
    EXPECT_EQ(b->target(), f.target(QStringLiteral("Screen 4")).key);
    EXPECT_TRUE(b->extraTargets().isEmpty());

    // A second toggle of the same monitor removes the extra and its resolved window.
    f.engine().toggleExtraScreen(a, f.target(QStringLiteral("Screen 3")));
    EXPECT_EQ(f.engine().message(), QStringLiteral("a.mp4 removed from Screen 3"));
    EXPECT_TRUE(a->extraTargets().isEmpty());
    EXPECT_TRUE(a->extraResolved().isEmpty());

    // Without a main monitor the toggled monitor becomes it, with the same words.
    f.engine().assign(a, std::nullopt);
    // Here a has no main monitor, so the toggled monitor becomes its main monitor instead of an
    // extra.
    f.engine().toggleExtraScreen(a, f.target(QStringLiteral("Screen 3")));
    EXPECT_EQ(f.engine().message(), QStringLiteral("a.mp4 → also on Screen 3"));
    EXPECT_EQ(a->target(), f.target(QStringLiteral("Screen 3")).key);
}

TEST_F(VideoOperationsTest, RemovingAnExtraRemovesTheWantedMonitorItCameFrom)
{
    f.make(Monitors::withExternals(2));
    const QList<VideoTrack *> v = f.add({QStringLiteral("a.mp4"), QStringLiteral("c.mp4")});
    VideoTrack *a = v.at(0);
    VideoTrack *c = v.at(1);
    // a's first extra names a monitor that is gone and finds no place; its second names the
    // second monitor at an older resolution and, coming first, wins that monitor from c.
    ScreenKey older = f.target(QStringLiteral("Screen 3")).key;
    // Changing the size makes this key differ from Screen 3's current key, yet the layout still
    // resolves it to Screen 3.
    older.width = 1280;
    older.height = 720;
    // Because a comes before c, its extra takes Screen 3, and c is left unresolved.
    a->setExtraTargets({Monitors::absent(5), older});
    f.engine().layoutOutputs();
    ASSERT_EQ(a->extraResolved().size(), 1);
    ASSERT_EQ(a->extraResolved().at(0).shortTitle, QStringLiteral("Screen 3"));
    ASSERT_FALSE(c->resolved());

    // The toggle receives Screen 3's current key but removes the stored 1280x720 entry that
    // resolved to it. The absent-monitor entry stays, and c gets Screen 3 back.
    f.engine().toggleExtraScreen(a, f.target(QStringLiteral("Screen 3")));

    EXPECT_EQ(f.engine().message(), QStringLiteral("a.mp4 removed from Screen 3"));
    EXPECT_EQ(a->extraTargets(), QList<ScreenKey>{Monitors::absent(5)});
    EXPECT_TRUE(a->extraResolved().isEmpty());
    EXPECT_EQ(SessionFixture::resolvedTitle(c), QStringLiteral("Screen 3"));
}

TEST_F(VideoOperationsTest, TheVideoOnAnOutputIsItsMainVideoBeforeAnExtra)
{
    f.make(Monitors::withExternals(2));
    const QList<VideoTrack *> v = f.add({QStringLiteral("a.mp4"), QStringLiteral("b.mp4")});
    // With no extras involved, the second monitor's video is b, the second video added.
    EXPECT_EQ(f.engine().track(f.target(QStringLiteral("Screen 3"))), v.at(1));
    // An earlier video wanting b's monitor as an extra gets no window there.
    v.at(0)->setExtraTargets({f.target(QStringLiteral("Screen 3")).key});
    // Both the wanted and the resolved extras are set directly, with no layout, so the lookup
    // reads the resolved fields as they stand.
    v.at(0)->setExtraResolved({f.target(QStringLiteral("Screen 3"))});
    EXPECT_EQ(f.engine().track(f.target(QStringLiteral("Screen 3"))), v.at(1));
    // Once b has no resolved main monitor, a's resolved extra is what the output shows.
    v.at(1)->setResolved(std::nullopt);
    EXPECT_EQ(f.engine().track(f.target(QStringLiteral("Screen 3"))), v.at(0));
    // No video resolves to This Computer here, so the lookup gives null.
    EXPECT_EQ(f.engine().track(f.target(QStringLiteral("This Computer"))), nullptr);
}

// ---- Removing ---------------------------------------------------------------------------------

TEST_F(VideoOperationsTest, TheRemoveAlertAsksAndOnlyRemoveRemoves)
{
    f.make(Monitors::withExternals(1));
    VideoTrack *a = f.add({QStringLiteral("a.mp4")}).at(0);
    FakeMediaPlayer *player = EngineFixture::fake(a);
    player->play();

    // Answer 1 is the second button, "Cancel".
    f.dialogs().alertAnswers = {1};
    f.engine().confirmRemove(a);
    ASSERT_EQ(f.dialogs().alerts.size(), 1);
    EXPECT_EQ(f.dialogs().alerts.at(0).message, QStringLiteral("Remove “a.mp4”?"));
    EXPECT_EQ(f.dialogs().alerts.at(0).informativeText,
              QStringLiteral("The video file stays on the disk — it is only removed from this session."));
    EXPECT_EQ(f.dialogs().alerts.at(0).buttons, (QStringList{"Remove", "Cancel"}));
    // Cancelling removes nothing and does not stop playback.
    EXPECT_EQ(f.engine().tracks().size(), 1);
    EXPECT_TRUE(player->isPlaying());

    // Answer 0 is "Remove". The track goes away, its window is closed, and no window is left
    // alive.
    f.dialogs().alertAnswers = {0};
    const int closed = f.base.displays.log->closed;
    f.engine().confirmRemove(a);
    EXPECT_TRUE(f.engine().tracks().isEmpty());
    EXPECT_GT(f.base.displays.log->closed, closed);
    EXPECT_TRUE(f.base.displays.log->alive.isEmpty());
    // Removal never deletes the file from disk.
    EXPECT_TRUE(QFileInfo::exists(f.mediaFolder.filePath(QStringLiteral("a.mp4"))));
}

// The alert runs its own event loop, in which the phone remote can open another session.
TEST_F(VideoOperationsTest, ASessionLoadedWhileTheRemoveAlertIsOpenKeepsItsVideos)
{
    f.make(Monitors::withExternals(1));
    // The stored session "Other" holds a single video, other.mp4, so the later checks can tell it
    // apart from the current session.
    f.store(Session(QStringLiteral("Other"), {SessionFixture::video(f.media(QStringLiteral("other.mp4")).toLocalFile())},
                    false, {}, {}, std::nullopt));
    VideoTrack *a = f.add({QStringLiteral("a.mp4")}).at(0);

    f.dialogs().alertAnswers = {0};
    // Runs while the alert is open, before its answer is returned.
    f.dialogs().whileAlertOpen = [&] {
        f.engine().loadSession(QStringLiteral("Other"));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // `a` is freed here
    };
    // The "Remove" answer arrives after a was freed with the old session. The checks show that it
    // does not remove the loaded session's video.
    f.engine().confirmRemove(a);

    ASSERT_EQ(f.dialogs().alerts.size(), 1);
    EXPECT_EQ(f.engine().sessionName(), QStringLiteral("Other"));
    EXPECT_EQ(SessionFixture::fileNames(f.engine().tracks()), QStringList{QStringLiteral("other.mp4")});
}

struct RemoveCase {
    const char *what;
    // Playlist index that is current before the removal.
    int current;
    // Index of the item removed, out of a, b and c.
    int removed;
    // Expected index of the current item afterwards. For example, with current 2 (c) and 0
    // removed, the list becomes b, c and c sits at 1.
    int currentAfter;
};

void PrintTo(const RemoveCase &c, std::ostream *out) { *out << c.what; }

class RemoveItemTest : public ::testing::TestWithParam<RemoveCase> {};

TEST_P(RemoveItemTest, TheCurrentItemStaysCurrentByIdentity)
{
    const RemoveCase &c = GetParam();
    SessionFixture f;
    f.make(Monitors::withExternals(1));
    // The items go into a playlist, so only the current item is laid out on the monitor.
    f.engine().switchTab(true);
    const QList<VideoTrack *> items = f.add({QStringLiteral("a.mp4"), QStringLiteral("b.mp4"), QStringLiteral("c.mp4")});
    // The index is set before the removal, so the case table decides which item is current.
    f.engine().setPlaylistIndex(c.current);
    f.engine().removeTrack(items.at(c.removed));
    EXPECT_EQ(f.engine().playlistIndex(), c.currentAfter) << c.what;
    EXPECT_EQ(f.engine().tracks().size(), 2);
    // The layout puts the current item on the playlist monitor.
    EXPECT_EQ(SessionFixture::resolvedTitle(f.engine().tracks().at(c.currentAfter)), QStringLiteral("Screen 2"));
}

INSTANTIATE_TEST_SUITE_P(Table, RemoveItemTest, ::testing::Values(
    RemoveCase{"the current middle item: the next moves up", 1, 1, 1},
    RemoveCase{"the current last item: the new last", 2, 2, 1},
    RemoveCase{"an item before the current one", 2, 0, 1},
    RemoveCase{"an item after the current one", 0, 2, 0}));

// ---- Ordering ---------------------------------------------------------------------------------

struct MoveCase {
    // Initial of the video being dragged, or "?" for an id that no track has.
    const char *dragged;
    // Initial of the video it is dropped on.
    const char *onto;
    // Initials of the files in their new order.
    const char *order;
    const char *message; // "" : none
};

void PrintTo(const MoveCase &c, std::ostream *out) { *out << c.dragged << " onto " << c.onto; }

class MoveByDragTest : public ::testing::TestWithParam<MoveCase> {};

TEST_P(MoveByDragTest, TheDraggedVideoTakesThePlaceItWasDroppedOn)
{
    const MoveCase &c = GetParam();
    SessionFixture f;
    f.make(Monitors::withExternals(1));
    // The four videos are added to a playlist, and B, at index 1, is made current.
    f.engine().switchTab(true);
    const QList<VideoTrack *> tracks =
        f.add({QStringLiteral("A.mp4"), QStringLiteral("B.mp4"), QStringLiteral("C.mp4"), QStringLiteral("D.mp4")});
    f.engine().setPlaylistIndex(1); // B
    // Maps an initial to the track added under that name. It is valid only for 'A' to 'D', which
    // is why "?" never reaches it.
    const auto byName = [&tracks](const char *name) { return tracks.at(name[0] - 'A'); };
    f.engine().setMessage(QStringLiteral("before"));
    // The pause count of B is recorded so that a stop caused by the move would show.
    const int pauses = EngineFixture::fake(tracks.at(1))->pauseCount;

    // A fresh random id matches no track, so the move is ignored and the message stays "before".
    const QString id = QString::fromUtf8(c.dragged) == QStringLiteral("?") ? QUuid::createUuid().toString()
                                                                         : byName(c.dragged)->idText();
    // The dragged video takes the index of the one it was dropped on. Tracing A onto C: removing A
    // gives BCD, and inserting at index 2 gives BCAD, which is place 3.
    f.engine().moveTrack(id, byName(c.onto));

    QString order;
    for (const VideoTrack *track : f.engine().tracks())
        order += track->fileName().left(1);
    EXPECT_EQ(order, QString::fromUtf8(c.order));
    EXPECT_EQ(f.engine().message(), *c.message ? QString::fromUtf8(c.message) : QStringLiteral("before"));
    // B stays current by identity wherever the move puts it.
    EXPECT_EQ(f.engine().currentPlaylistTrack(), byName("B"));
    // Neither a stop nor a layout.
    EXPECT_EQ(EngineFixture::fake(tracks.at(1))->pauseCount, pauses);
}

// Dropping a video on itself changes neither the order nor the message.
INSTANTIATE_TEST_SUITE_P(Table, MoveByDragTest, ::testing::Values(
    MoveCase{"A", "C", "BCAD", "Moved “A.mp4” to place 3"},
    MoveCase{"D", "B", "ADBC", "Moved “D.mp4” to place 2"},
    MoveCase{"B", "D", "ACDB", "Moved “B.mp4” to place 4"},
    MoveCase{"C", "C", "ABCD", ""},
    MoveCase{"?", "C", "ABCD", ""}));

TEST_F(VideoOperationsTest, MovingOnePlaceSwapsNeighboursWithinTheList)
{
    f.make(Monitors::withExternals(1));
    const QList<VideoTrack *> v = f.add({QStringLiteral("A.mp4"), QStringLiteral("B.mp4"), QStringLiteral("C.mp4")});
    f.engine().setPlaylistIndex(0);
    f.engine().setMessage(QStringLiteral("before"));
    const auto order = [this] {
        QString text;
        for (const VideoTrack *track : f.engine().tracks())
            text += track->fileName().left(1);
        return text;
    };

    // Moving the first video up or the last video down goes past an end, so both moves do nothing
    // and nothing wraps around.
    f.engine().moveTrack(v.at(0), -1);
    f.engine().moveTrack(v.at(2), +1);
    EXPECT_EQ(order(), QStringLiteral("ABC"));
    // A moves one place down, and the playlist index follows it from 0 to 1.
    f.engine().moveTrack(v.at(0), +1);
    EXPECT_EQ(order(), QStringLiteral("BAC"));
    EXPECT_EQ(f.engine().playlistIndex(), 1);
    // A step of 2 is taken at once: C goes from index 2 to index 0, and A stays current.
    f.engine().moveTrack(v.at(2), -2);
    EXPECT_EQ(order(), QStringLiteral("CAB"));
    EXPECT_EQ(f.engine().currentPlaylistTrack(), v.at(0));
    // A null track is ignored without any message.
    f.engine().moveTrack(nullptr, 1);
    EXPECT_EQ(f.engine().message(), QStringLiteral("before"));
}

// ---- The playlist's monitors ------------------------------------------------------------------

TEST_F(VideoOperationsTest, TogglingAPlaylistMonitorAppendsItAtTheEnd)
{
    f.make(Monitors::withExternals(2));
    f.engine().switchTab(true);
    VideoTrack *item = f.add({QStringLiteral("a.mp4")}).at(0);
    const ScreenKey first = f.target(QStringLiteral("Screen 2")).key;
    const ScreenKey second = f.target(QStringLiteral("Screen 3")).key;
    // In a playlist with two external monitors, both start as playlist monitors, in output order.
    ASSERT_EQ(f.engine().playlistScreens(), (QList<ScreenKey>{first, second}));

    f.engine().setMessage(QStringLiteral("before"));
    // Toggling Screen 2 removes it. Toggling it again appends it after Screen 3 instead of
    // restoring its old place.
    f.engine().togglePlaylistScreen(f.target(QStringLiteral("Screen 2")));
    EXPECT_EQ(f.engine().playlistScreens(), QList<ScreenKey>{second});
    f.engine().togglePlaylistScreen(f.target(QStringLiteral("Screen 2")));
    EXPECT_EQ(f.engine().playlistScreens(), (QList<ScreenKey>{second, first}));
    // The item is shown on Screen 3, the first entry of the new list, and the toggles leave the
    // message alone.
    EXPECT_EQ(SessionFixture::resolvedTitle(item), QStringLiteral("Screen 3"));
    EXPECT_EQ(f.engine().message(), QStringLiteral("before"));

    f.engine().togglePlaylistScreen(f.target(QStringLiteral("Screen 3")));
    // Setting all monitors ignores the toggles so far and restores every external monitor in
    // output order.
    f.engine().setAllPlaylistScreens();
    EXPECT_EQ(f.engine().playlistScreens(), (QList<ScreenKey>{first, second}));
}

TEST_F(VideoOperationsTest, AllPlaylistMonitorsWithoutMonitorsIsThisComputer)
{
    f.make();
    // With no external monitor, "all" falls back to This Computer alone.
    f.engine().setAllPlaylistScreens();
    EXPECT_EQ(f.engine().playlistScreens(), QList<ScreenKey>{f.target(QStringLiteral("This Computer")).key});
}

} // namespace
