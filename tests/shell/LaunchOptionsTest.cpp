// The launch arguments of automated runs: how they are read, and what applying them does to an
// engine on fakes, with the delayed steps run by the test in their order.
#include "LaunchOptions.h"

#include "EngineFixture.h"
#include "ScarceDisk.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>

namespace {

using LaunchOptions::Options;

// ---- Reading the arguments ------------------------------------------------------------------

struct ParseCase {
    // what is turned into the test's name by the generator at the end of the table.
    const char *what;
    QStringList arguments;
    Options expected;
};

// Every field other than previewCount keeps its default.
Options previewOf(int count)
{
    Options options;
    options.previewCount = count;
    return options;
}

Options videosOf(const QStringList &paths)
{
    Options options;
    options.videos = paths;
    return options;
}

// Options is taken by value, so change edits a copy; a row can start from a helper's result and
// set further fields on it.
template <typename Change> Options with(Options options, Change change)
{
    change(options);
    return options;
}

class LaunchOptionsParseTest : public ::testing::TestWithParam<ParseCase> {};

// Only the six fields compared here are checked; any other field of Options may differ without the
// test noticing.
TEST_P(LaunchOptionsParseTest, ReadsEachArgumentOnItsOwn)
{
    const Options parsed = LaunchOptions::parse(GetParam().arguments);
    const Options &expected = GetParam().expected;
    EXPECT_EQ(parsed.previewCount, expected.previewCount);
    EXPECT_EQ(parsed.videos, expected.videos);
    EXPECT_EQ(parsed.scaling, expected.scaling);
    EXPECT_EQ(parsed.allScreens, expected.allScreens);
    EXPECT_EQ(parsed.play, expected.play);
    EXPECT_EQ(parsed.syncReportPath, expected.syncReportPath);
}

const QString report = QStringLiteral("r.txt");

// The rows pin down several rules. A preview value that fits in 64 bits is clamped into 1 to 6,
// but one past the 64-bit range is rejected like any non-number. A rejected value leaves the whole
// Options at its defaults. Only the first occurrence of a flag counts, even when that occurrence
// is bad. Each flag is found on its own, so "--play" given as the preview value still turns play
// on.
INSTANTIATE_TEST_SUITE_P(Table, LaunchOptionsParseTest, ::testing::Values(
    ParseCase{"nothing", {}, Options{}},
    ParseCase{"unknown arguments", {"--preview=3", "-play", "--PLAY", "video.mp4"}, Options{}},
    // Preview windows: a decimal integer kept within 1 to 6.
    ParseCase{"preview 3", {"--preview", "3"}, previewOf(3)},
    ParseCase{"preview 0 gives one window", {"--preview", "0"}, previewOf(1)},
    ParseCase{"preview 10 gives six", {"--preview", "10"}, previewOf(6)},
    ParseCase{"negative", {"--preview", "-4"}, previewOf(1)},
    ParseCase{"plus sign", {"--preview", "+2"}, previewOf(2)},
    ParseCase{"leading zeros", {"--preview", "0005"}, previewOf(5)},
    ParseCase{"largest 64-bit", {"--preview", "9223372036854775807"}, previewOf(6)},
    ParseCase{"smallest 64-bit", {"--preview", "-9223372036854775808"}, previewOf(1)},
    ParseCase{"past 64 bits", {"--preview", "9223372036854775808"}, Options{}},
    ParseCase{"not a number", {"--preview", "three"}, Options{}},
    ParseCase{"fraction", {"--preview", "2.0"}, Options{}},
    ParseCase{"spaces", {"--preview", " 2"}, Options{}},
    ParseCase{"sign alone", {"--preview", "-"}, Options{}},
    ParseCase{"empty", {"--preview", ""}, Options{}},
    ParseCase{"other script's digit", {"--preview", QString(QChar(0x0663))}, Options{}},
    ParseCase{"value missing", {"--preview"}, Options{}},
    ParseCase{"an argument as value", {"--preview", "--play"}, with(Options{}, [](Options &o) { o.play = true; })},
    ParseCase{"first occurrence only", {"--preview", "2", "--preview", "5"}, previewOf(2)},
    ParseCase{"a bad first occurrence wins too", {"--preview", "x", "--preview", "5"}, Options{}},
    // Videos: every following argument up to one that begins with "--".
    ParseCase{"videos up to the next flag", {"--videos", "a.mp4", "b c.mov", "--play"},
              with(videosOf({"a.mp4", "b c.mov"}), [](Options &o) { o.play = true; })},
    ParseCase{"videos standing last", {"--videos"}, videosOf({})},
    ParseCase{"a single dash is a path", {"--videos", "-a.mp4", "--"}, videosOf({"-a.mp4"})},
    ParseCase{"only the first list", {"--videos", "a.mp4", "--videos", "b.mp4"}, videosOf({"a.mp4"})},
    // Scaling: the four stored names, exactly.
    ParseCase{"scaling", {"--videos", "a.mp4", "--scaling", "blurFill"},
              with(videosOf({"a.mp4"}), [](Options &o) { o.scaling = ScalingMode::blurFill; })},
    ParseCase{"scaling is case-sensitive", {"--videos", "a.mp4", "--scaling", "Fill"}, videosOf({"a.mp4"})},
    ParseCase{"scaling without a value", {"--scaling"}, Options{}},
    ParseCase{"flags in any order", {"--all-screens", "--scaling", "stretch", "--play", "--videos", "a.mp4"},
              with(videosOf({"a.mp4"}), [](Options &o) {
                  o.scaling = ScalingMode::stretch;
                  o.allScreens = true;
                  o.play = true;
              })},
    // The report path: the next argument, whatever it looks like.
    ParseCase{"report", {"--sync-report", "~/out/r.txt"},
              with(Options{}, [](Options &o) { o.syncReportPath = QStringLiteral("~/out/r.txt"); })},
    ParseCase{"report named like a flag", {"--sync-report", "--play"}, with(Options{}, [](Options &o) {
                  // Both fields are set: "--play" becomes the report path and is also read as the
                  // play flag.
                  o.syncReportPath = QStringLiteral("--play");
                  o.play = true;
              })},
    ParseCase{"report standing last", {"--play", "--sync-report"},
              with(Options{}, [](Options &o) { o.play = true; })}),
    [](const ::testing::TestParamInfo<ParseCase> &param) {
        // gtest accepts only letters, digits and underscores in parameter names, so every other
        // character becomes '_'; for example, "preview 0 gives one window" becomes
        // preview_0_gives_one_window. The cast to unsigned char keeps isalnum defined for bytes
        // above 127.
        std::string name = param.param.what;
        std::replace_if(name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
        return name;
    });

// ---- Applying them --------------------------------------------------------------------------

// Keeps the delayed steps for the test to run in the order of their times.
struct ManualScheduler {
    // at is an absolute time in milliseconds on the scheduler's own clock, not a delay.
    struct Step {
        int at = 0;
        std::function<void()> work;
    };

    LaunchOptions::Scheduler scheduler()
    {
        // The lambda captures this, so the ManualScheduler must outlive every scheduler it hands
        // out. A delay counts from now, which is the time of the step being run: a step run at
        // 8000 that asks for 2000 lands at 10000.
        return [this](int milliseconds, std::function<void()> work) {
            steps.append({now + milliseconds, std::move(work)});
        };
    }

    // Runs the earliest step; false when none is left.
    bool runNext()
    {
        if (steps.isEmpty())
            return false;
        // min_element returns the first of several equal times, so steps due at the same moment
        // run in the order they were scheduled.
        const auto earliest = std::min_element(steps.begin(), steps.end(),
                                               [](const Step &a, const Step &b) { return a.at < b.at; });
        // The step is copied and erased before its work runs, because the work may schedule new
        // steps, and appending to the list could invalidate the iterator. now is set first, so
        // those new steps count from this step's time.
        Step step = *earliest;
        steps.erase(earliest);
        now = step.at;
        step.work();
        return true;
    }

    // The times are listed in the order they were scheduled, not sorted.
    QList<int> times() const
    {
        QList<int> list;
        for (const Step &step : steps)
            list.append(step.at);
        return list;
    }

    int now = 0;
    QList<Step> steps;
};

class LaunchOptionsApplyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // One built-in screen at x 0 and two 1920-wide monitors at x 1440 and x 3360 (1440 + 1920)
        // are set up before the engine is made, so it starts with these screens.
        fixture.screens.setScreens({FakeScreenProvider::screen(1, QStringLiteral("Built-in"), 0, 1440, 900),
                                    FakeScreenProvider::screen(2, QStringLiteral("Left"), 1440, 1920, 1080),
                                    FakeScreenProvider::screen(3, QStringLiteral("Right"), 3360, 1920, 1080)});
        fixture.make().start();
        // Relative video paths in the arguments resolve against the current folder, so the folder
        // is switched to the demo folder and restored in TearDown; otherwise later tests in the
        // process would run in the wrong folder.
        previousFolder = QDir::currentPath();
        QDir::setCurrent(fixture.demoFolder.path());
    }

    void TearDown() override { QDir::setCurrent(previousFolder); }

    PlayerEngine &engine() { return *fixture.engine; }

    void apply(const QStringList &arguments)
    {
        // Nothing delayed runs here. Steps wait in later until the test calls runNext, and each
        // quit request only increments quits.
        LaunchOptions::applyOptions(LaunchOptions::parse(arguments), engine(), later.scheduler(),
                                    [this] { ++quits; });
    }

    QStringList fileNames() const
    {
        QStringList names;
        for (const VideoTrack *track : fixture.engine->tracks())
            names.append(track->fileName());
        return names;
    }

    // Lets every player report ready and every seek and preroll complete.
    void settlePlayers(double duration)
    {
        // A QPointer becomes null once its player is destroyed, so destroyed players are skipped.
        // Players that are already ready are not marked ready again.
        for (const QPointer<FakeMediaPlayer> &player : fixture.players.made) {
            if (player && player->status() != MediaPlayer::Status::ready)
                player->setReady(duration);
        }
        processEvents();
        // completeAll is run over every player in two rounds, with events processed before and
        // after.
        for (int round = 0; round < 2; ++round) {
            for (const QPointer<FakeMediaPlayer> &player : fixture.players.made) {
                if (player)
                    player->completeAll();
            }
        }
        processEvents();
    }

    EngineFixture fixture;
    ManualScheduler later;
    int quits = 0;
    QString previousFolder;
};

TEST_F(LaunchOptionsApplyTest, PreviewCountIsClampedAndPreviewWindowsReplaceTheMonitors)
{
    apply({"--preview", "10"});
    EXPECT_TRUE(engine().previewMode());
    // The preview value 10 is clamped to 6, and the six preview targets are counted among the
    // engine's targets.
    EXPECT_EQ(engine().previewCount(), 6);
    const auto previews = std::count_if(engine().targets().begin(), engine().targets().end(),
                                        [](const OutputTarget &target) { return target.isPreview; });
    EXPECT_EQ(previews, 6);
}

TEST_F(LaunchOptionsApplyTest, MalformedPreviewChangesNothing)
{
    // A preview value that is not a number makes parse return default Options, so the scaling and
    // all-screens flags are dropped along with it.
    apply({"--preview", "many", "--scaling", "fill", "--all-screens"});
    EXPECT_FALSE(engine().previewMode());
    // 3 is the engine's preview count when no preview value is applied; the expectation shows that
    // it is left as it was.
    EXPECT_EQ(engine().previewCount(), 3);
    EXPECT_TRUE(later.steps.isEmpty());
}

TEST_F(LaunchOptionsApplyTest, VideosReplaceTheSessionWithTheirScaling)
{
    fixture.addTrack(QStringLiteral("old.mp4"));
    engine().addCueAtPlayhead(3);
    // No file is made for notes.txt, and the expected list leaves it out. The relative path
    // resolves in the demo folder, which SetUp made the current folder.
    fixture.videoFile(QStringLiteral("relative.mp4"));
    const QString absolute = fixture.videoFile(QStringLiteral("absolute.mov")).toLocalFile();

    apply({"--videos", "relative.mp4", "notes.txt", absolute, "--scaling", "fill"});

    EXPECT_EQ(fileNames(), (QStringList{"relative.mp4", "absolute.mov"}));
    EXPECT_EQ(engine().tracks().first()->url().toLocalFile(), QDir(fixture.demoFolder.path()).filePath("relative.mp4"));
    // The old track, its cue and the session name all go: the given videos start a new session.
    EXPECT_TRUE(engine().cues().isEmpty());
    EXPECT_TRUE(engine().sessionName().isEmpty());
    for (const VideoTrack *track : engine().tracks()) {
        SCOPED_TRACE(track->fileName().toStdString());
        EXPECT_EQ(track->scaling(), ScalingMode::fill);
        ASSERT_NE(track->display(), nullptr) << "each video gets a monitor of its own";
        EXPECT_EQ(track->display()->scaling(), ScalingMode::fill);
    }
}

TEST_F(LaunchOptionsApplyTest, ScalingAndAllScreensNeedVideos)
{
    VideoTrack *kept = fixture.addTrack(QStringLiteral("kept.mp4"));
    apply({"--scaling", "stretch", "--all-screens"});
    // Without --videos, both --scaling and --all-screens are ignored, and the existing track keeps
    // the fit scaling and has no extra targets.
    EXPECT_EQ(fileNames(), QStringList{"kept.mp4"});
    EXPECT_EQ(kept->scaling(), ScalingMode::fit);
    EXPECT_TRUE(kept->extraTargets().isEmpty());
}

TEST_F(LaunchOptionsApplyTest, AllScreensShowsTheFirstVideoEverywhere)
{
    fixture.videoFile(QStringLiteral("a.mp4"));
    fixture.videoFile(QStringLiteral("b.mp4"));
    apply({"--all-screens", "--videos", "a.mp4", "b.mp4", "--scaling", "blurFill"});

    VideoTrack *first = engine().tracks().at(0);
    VideoTrack *second = engine().tracks().at(1);
    // Both monitors; this computer's own screen is not one of them.
    EXPECT_EQ(first->extraResolved().size(), 1);
    EXPECT_FALSE(second->target().has_value());
    EXPECT_EQ(first->displays().size(), 2);
    for (OutputDisplay *window : first->displays())
        EXPECT_EQ(window->scaling(), ScalingMode::blurFill);
}

TEST_F(LaunchOptionsApplyTest, RunPlaysReportsAroundTheSeekPausesWritesAndQuits)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("report.txt"));
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("an older report that must go\n");
    old.close();
    fixture.videoFile(QStringLiteral("a.mp4"));
    fixture.videoFile(QStringLiteral("b.mp4"));

    // With --play and a report path, steps are scheduled at 2000 and 8000 ms. The step at 8000
    // schedules the next one 2000 ms later, at 10000, which is the "+2s" in the report.
    apply({"--preview", "2", "--videos", "a.mp4", "b.mp4", "--play", "--sync-report", path});
    settlePlayers(30);
    EXPECT_EQ(later.times(), (QList<int>{2000, 8000}));

    ASSERT_TRUE(later.runNext()); // play
    settlePlayers(30);
    ASSERT_TRUE(engine().isPlaying());
    const auto times = [this](double seconds) {
        for (const QPointer<FakeMediaPlayer> &player : fixture.players.made) {
            if (player)
                player->setCurrentTime(seconds);
        }
    };
    times(6.0);
    // The engine reads the players' times only on a tick, so each report is preceded by setting
    // the times and ticking.
    engine().tick();

    ASSERT_TRUE(later.runNext()); // first report and the seek
    EXPECT_EQ(later.times(), QList<int>{10000});
    EXPECT_EQ(quits, 0);
    settlePlayers(30); // the seek restarts playback from 12
    times(14.0);
    engine().tick();

    ASSERT_TRUE(later.runNext()); // second report, pause, file, quit
    EXPECT_FALSE(later.runNext());
    EXPECT_FALSE(engine().isPlaying());
    EXPECT_EQ(quits, 1);

    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // The old file's text is gone, so the report replaces the file instead of appending to it.
    // With every player at the same time, the spread is 0.0.
    EXPECT_EQ(QString::fromUtf8(written.readAll()),
              QStringLiteral("playing=true currentTime=6.000 duration=30.000\n"
                             "Window 1\ta.mp4\t6.000\trate=1.0\n"
                             "Window 2\tb.mp4\t6.000\trate=1.0\n"
                             "spread_ms=0.0\n"
                             "after seek to 12 (+2s):\n"
                             "playing=true currentTime=14.000 duration=30.000\n"
                             "Window 1\ta.mp4\t14.000\trate=1.0\n"
                             "Window 2\tb.mp4\t14.000\trate=1.0\n"
                             "spread_ms=0.0\n"
                             "ALLDONE"));
    // QDir::Hidden also lists dot-files, so a leftover hidden temporary file would fail this check
    // as well.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"report.txt"})
        << "no temporary file is left behind";
}

TEST_F(LaunchOptionsApplyTest, UnwritableReportStillEndsTheRunAndSaysWhy)
{
    QTemporaryDir folder;
    // The folder named missing does not exist, so the report cannot be written at that path.
    const QString path = folder.filePath(QStringLiteral("missing/report.txt"));
    apply({"--sync-report", path});
    // The two delayed steps are run; the second of them must still request the quit even though
    // the write fails.
    ASSERT_TRUE(later.runNext());
    ASSERT_TRUE(later.runNext());

    EXPECT_EQ(quits, 1);
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_FALSE(QFile::exists(folder.filePath(QStringLiteral("missing"))));
}

TEST_F(LaunchOptionsApplyTest, AReportOnAFullDiskKeepsTheEarlierFileAndStillEndsTheRun)
{
    QTemporaryDir folder;
    ScarceDisk disk(folder.filePath(QStringLiteral("disk")));
    const QString path = folder.filePath(QStringLiteral("disk/report.txt"));
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("an earlier report");
    old.close();
    apply({"--sync-report", path});
    ASSERT_TRUE(later.runNext());
    // The disk is filled only after the first step and before the step that writes, so it is the
    // write that meets the full disk.
    disk.leaveRoom(0);
    ASSERT_TRUE(later.runNext());

    EXPECT_EQ(quits, 1);
    QFile kept(path);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    // The earlier content survives whole, so a failed write leaves the file as it was instead of
    // truncating it.
    EXPECT_EQ(kept.readAll(), QByteArray("an earlier report"));
}

TEST_F(LaunchOptionsApplyTest, ReportWithoutPathSchedulesNothing)
{
    // An empty report path leaves only the play step at 2000; running every step never requests a
    // quit.
    apply({"--play", "--sync-report"});
    EXPECT_EQ(later.times(), QList<int>{2000});
    while (later.runNext()) {
    }
    EXPECT_EQ(quits, 0);
}

// The launch reopens the last show before the arguments apply: its word in the status line on
// the videos waiting for their monitors must hold for where they stand once preview windows
// have taken the monitors' places.
struct OpeningCase {
    const char *name;
    QStringList arguments;
    bool fileMissing; // one of the four videos is gone
    bool midiReady;   // else the start's MIDI notice has replaced the opening's word
    // A null message means that the engine's message must stay as it was before the arguments were
    // applied.
    const char *message;
};

void PrintTo(const OpeningCase &row, std::ostream *out)
{
    *out << row.name;
}

class LaunchOptionsOpeningTest : public ::testing::TestWithParam<OpeningCase> {};

TEST_P(LaunchOptionsOpeningTest, TheOpeningMessageSaysWhereTheVideosStandOnceTheArgumentsApply)
{
    EngineFixture fixture;
    QList<ScreenInfo> screens{FakeScreenProvider::screen(1, QStringLiteral("Built-in"), 0, 1440, 900)};
    // Four 1920-wide monitors at x 1440, 3360, 5280 and 7200, to the right of the built-in screen.
    for (int i = 0; i < 4; ++i)
        screens.append(FakeScreenProvider::screen(10 + i, QStringLiteral("Stage %1").arg(i), 1440 + 1920 * i, 1920, 1080));
    fixture.screens.setScreens(screens);
    // Outside the demo folder, whose videos the first start opens as the demo show.
    QTemporaryDir media;
    QList<QUrl> videos;
    for (int i = 0; i < 4; ++i) {
        QFile file(media.filePath(QStringLiteral("part%1.mp4").arg(i)));
        // Each video is an empty file; it only has to exist. It is closed when file leaves scope
        // at the end of the loop body.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        videos.append(QUrl::fromLocalFile(file.fileName()));
    }
    {
        PlayerEngine &before = fixture.make();
        before.start();
        before.newSession();
        before.addVideos(videos);
        before.saveSession(QStringLiteral("Four"));
        ASSERT_EQ(before.sessionName(), QStringLiteral("Four"));
        // Destroying the first engine lets the next make() act as a new launch, which is expected
        // to reopen the saved session "Four".
        fixture.engine.reset();
    }

    // The next launch, on a computer without those monitors.
    fixture.screens.setScreens({screens.first()});
    if (GetParam().fileMissing)
        QFile::remove(videos.last().toLocalFile());
    fixture.midi.ready = GetParam().midiReady;
    PlayerEngine &engine = fixture.make();
    engine.start();
    // The opening message is checked only when MIDI is ready; otherwise the MIDI notice has
    // replaced it.
    if (GetParam().midiReady) {
        ASSERT_EQ(engine.message().toStdString(), std::string("Opened “Four” · 4 waiting for a monitor")
                                                      + (GetParam().fileMissing ? " · 1 file missing" : ""));
    }
    const QString before = engine.message();

    ManualScheduler later;
    // The quit callback is a no-op, since nothing here is expected to run the delayed steps.
    LaunchOptions::applyOptions(LaunchOptions::parse(GetParam().arguments), engine, later.scheduler(), [] {});
    if (GetParam().message)
        EXPECT_EQ(engine.message().toStdString(), GetParam().message);
    else
        EXPECT_EQ(engine.message(), before) << "what was said since the opening stays";
}

// The rows are traced as follows. With four or six preview windows no video waits. With two, two
// of the four still wait. With one file gone, the three remaining videos all get windows and only
// the missing file is named. Without --preview all four still wait. No name generator is given, so
// gtest names the rows by index, and PrintTo supplies the names in failure messages.
INSTANTIATE_TEST_SUITE_P(Table, LaunchOptionsOpeningTest, ::testing::Values(
    OpeningCase{"every video on a preview window", {"--preview", "4"}, false, true, "Opened “Four”"},
    OpeningCase{"six windows for four videos", {"--preview", "6", "--play"}, false, true, "Opened “Four”"},
    OpeningCase{"two windows for four videos", {"--preview", "2"}, false, true,
                "Opened “Four” · 2 waiting for a monitor"},
    OpeningCase{"a file missing", {"--preview", "4"}, true, true, "Opened “Four” · 1 file missing"},
    OpeningCase{"no preview windows", {"--play"}, false, true, "Opened “Four” · 4 waiting for a monitor"},
    OpeningCase{"the MIDI notice said since", {"--preview", "4"}, false, false, nullptr}));

TEST(LaunchOptionsApply, ProgramPathAloneDoesNothing)
{
    EngineFixture fixture;
    PlayerEngine &engine = fixture.make();
    fixture.addTrack(QStringLiteral("kept.mp4"));
    int quits = 0;
    // apply takes the full argument list, and its first element is the program path.
    LaunchOptions::apply({QStringLiteral("vantelo")}, engine, [&quits] { ++quits; });
    // "--videos" sits in the program path's place, so it is skipped. Only "--preview 2" takes
    // effect, and the existing track stays.
    LaunchOptions::apply({QStringLiteral("--videos"), QStringLiteral("--preview"), QStringLiteral("2")}, engine,
                         [&quits] { ++quits; }); // the first element is the program path
    EXPECT_EQ(engine.tracks().size(), 1);
    EXPECT_TRUE(engine.previewMode());
    EXPECT_EQ(quits, 0);
}

} // namespace
