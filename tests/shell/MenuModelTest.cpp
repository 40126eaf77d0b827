// The menu bar's model on an engine of fakes: titles, shortcuts, enabled states, check marks and
// what each entry does.
#include "Brand.h"
#include "EngineFixture.h"
#include "MenuModel.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <vector>

namespace {

// The defaulted equality lets whole menus be compared with EXPECT_EQ, and the stream operator
// below prints each line when a comparison fails.
struct Line {
    std::string title;
    std::string shortcut;
    friend bool operator==(const Line &, const Line &) = default;
};

std::ostream &operator<<(std::ostream &out, const Line &line)
{
    return out << '"' << line.title << "\" [" << line.shortcut << ']';
}

// A menu as it reads: separators as "-".
std::vector<Line> lines(const MenuEntry &menu)
{
    // Only the menu's direct entries are read. A submenu such as the fade picker appears as one
    // line carrying its own title, and its choices need a separate call.
    std::vector<Line> result;
    for (const MenuEntry *entry : menu.entries()) {
        if (entry->kind() == MenuEntry::Kind::separator)
            result.push_back({"-", ""});
        else
            result.push_back({entry->title().toStdString(), entry->shortcut().toStdString()});
    }
    return result;
}

class MenuModelTest : public ::testing::Test {
protected:
    // Members are built in declaration order: fixture, then engine, which refers into it, then the
    // recorders, and menus last. The callbacks that actions() captures therefore see initialised
    // fields.
    MenuModelTest() : engine(fixture.make()), menus(engine, actions()) {}

    // Each callback only records its call in a member. Tests can then check what an entry asked
    // for without opening links, showing dialogs or quitting.
    MenuActions actions()
    {
        MenuActions a;
        a.isEditingText = [this] { return editingText; };
        a.undoText = [this](bool redo) { textUndos.push_back(redo); };
        a.openUrl = [this](const QUrl &url) { opened.push_back(url); };
        a.checkForUpdates = [this](bool userInitiated) { updateChecks.push_back(userInitiated); };
        a.showAbout = [this] { ++abouts; };
        a.quit = [this] { ++quits; };
        return a;
    }

    // Entries are looked up by dotted keys such as "playback.undo" or "playback.fade.1.5".
    MenuEntry &entry(const char *key)
    {
        MenuEntry *found = menus.find(QString::fromLatin1(key));
        EXPECT_NE(found, nullptr) << key;
        return *found;
    }

    EngineFixture fixture;
    PlayerEngine &engine;
    bool editingText = false;
    // One element per text undo request: false for undo, true for redo.
    std::vector<bool> textUndos;
    std::vector<QUrl> opened;
    std::vector<bool> updateChecks;
    int abouts = 0;
    int quits = 0;
    MenuModel menus;
};

TEST_F(MenuModelTest, MenusReadInOrderWithTheirShortcuts)
{
    ASSERT_EQ(menus.menus().size(), 4);
    EXPECT_EQ(menus.menus()[0]->title(), QStringLiteral("Vantelo"));
    EXPECT_EQ(lines(*menus.menus()[0]), (std::vector<Line>{
        {"About Vantelo", ""}, {"Check for Updates…", ""}, {"Support Vantelo…", ""}, {"-", ""},
        {"Quit Vantelo", "Ctrl+Q"}}));
    EXPECT_EQ(menus.menus()[1]->title(), QStringLiteral("File"));
    EXPECT_EQ(lines(*menus.menus()[1]), (std::vector<Line>{
        {"New Session", "Ctrl+N"}, {"-", ""}, {"Add Videos…", "Ctrl+O"}, {"-", ""},
        {"Save Session", "Ctrl+S"}, {"Save Session As…", "Ctrl+Shift+S"}, {"-", ""},
        {"Import Session…", "Ctrl+Shift+O"}, {"Export Session…", "Ctrl+Shift+E"}}));
    EXPECT_EQ(menus.menus()[2]->title(), QStringLiteral("Playback"));
    EXPECT_EQ(lines(*menus.menus()[2]), (std::vector<Line>{
        {"Undo Cue Change   (Ctrl+Z)", ""}, {"Redo Cue Change   (Ctrl+Shift+Z)", ""}, {"-", ""},
        {"Play   (Space)", ""}, {"Stop", "Ctrl+."}, {"-", ""},
        {"Go to Start", "Ctrl+Left"}, {"Back 5 s   (←)", ""}, {"Forward 5 s   (→)", ""}, {"-", ""},
        {"Loop", "Ctrl+L"}, {"Black Out Screens   (B)", ""}, {"-", ""},
        {"Zoom In Timeline   (+)", "Ctrl+="}, {"Zoom Out Timeline   (\u2212)", "Ctrl+-"}, {"-", ""},
        {"Screens Live", "Ctrl+Return"}, {"Fade Time", ""}, {"-", ""},
        {"Preview Without Monitors", ""}, {"Identify Monitors", "Ctrl+I"}}));
    EXPECT_EQ(lines(entry("playback.fadeTime")), (std::vector<Line>{
        {"Cut (no fade)", ""}, {"0.5 s fade", ""}, {"1 s fade", ""}, {"1.5 s fade", ""}, {"2 s fade", ""},
        {"3 s fade", ""}}));
    EXPECT_EQ(menus.menus()[3]->title(), QStringLiteral("Help"));
    EXPECT_EQ(lines(*menus.menus()[3]), (std::vector<Line>{
        {"Support Vantelo…", ""}, {"-", ""}, {"Vantelo Website", ""}, {"Contact Support…", ""}}));
    // 14 is the count of entries that carry a real shortcut: one in the first menu, six in File
    // and seven in Playback. Keys shown in parentheses inside titles, such as Space or B, are not
    // counted.
    EXPECT_EQ(menus.shortcutEntries().size(), 14);
}

TEST_F(MenuModelTest, UndoAndRedoFollowTheCueHistoryOnly)
{
    EXPECT_FALSE(entry("playback.undo").enabled());
    EXPECT_FALSE(entry("playback.redo").enabled());
    editingText = true; // typing to undo does not enable them
    // editingText is a plain bool the model cannot observe, so refresh() is needed here. Cue
    // changes below update the entries with no refresh at all.
    menus.refresh();
    EXPECT_FALSE(entry("playback.undo").enabled());
    entry("playback.undo").trigger();
    EXPECT_TRUE(textUndos.empty()) << "a disabled item does nothing";

    editingText = false;
    // Adding a cue is enough to enable undo, which shows the model follows the engine's cue
    // history by itself.
    engine.addCueAtPlayhead(1);
    EXPECT_TRUE(entry("playback.undo").enabled());
    EXPECT_FALSE(entry("playback.redo").enabled());
    entry("playback.undo").trigger();
    EXPECT_TRUE(engine.cues().isEmpty());
    EXPECT_FALSE(entry("playback.undo").enabled());
    EXPECT_TRUE(entry("playback.redo").enabled());
    entry("playback.redo").trigger();
    EXPECT_EQ(engine.cues().size(), 1);
}

TEST_F(MenuModelTest, UndoGoesToTheTextThatHasTypingToUndo)
{
    engine.addCueAtPlayhead(2);
    engine.addCueAtPlayhead(3);
    // This leaves one cue and one redo step. While text is being edited, both undo and redo go to
    // the text callback, in the order recorded, and the cue count stays at 1.
    engine.undoCues();
    editingText = true;
    entry("playback.undo").trigger();
    entry("playback.redo").trigger();
    EXPECT_EQ(textUndos, (std::vector<bool>{false, true}));
    EXPECT_EQ(engine.cues().size(), 1) << "the cue history is left alone";
}

TEST_F(MenuModelTest, PlayTitleAndChecksFollowTheEngine)
{
    MenuEntry &play = entry("playback.playPause");
    QSignalSpy changed(&play, &MenuEntry::changed);
    // Changing the playing state both retitles the entry and emits changed exactly once.
    engine.setIsPlaying(true);
    EXPECT_EQ(play.title(), QStringLiteral("Pause   (Space)"));
    EXPECT_EQ(changed.count(), 1);
    engine.setIsPlaying(false);
    EXPECT_EQ(play.title(), QStringLiteral("Play   (Space)"));

    for (const char *key : {"playback.loop", "playback.blackout", "playback.screensLive", "playback.preview"})
        EXPECT_FALSE(entry(key).checked()) << key;
    entry("playback.loop").trigger();
    entry("playback.blackout").trigger();
    entry("playback.preview").trigger();
    EXPECT_TRUE(engine.loop());
    EXPECT_TRUE(engine.blackout());
    EXPECT_TRUE(engine.previewMode());
    for (const char *key : {"playback.loop", "playback.blackout", "playback.preview"})
        EXPECT_TRUE(entry(key).checked()) << key;
    engine.setLoop(false);
    EXPECT_FALSE(entry("playback.loop").checked());
    // Only agreement between the check mark and the engine's state is asserted, not which way the
    // toggle went.
    entry("playback.screensLive").trigger();
    EXPECT_EQ(entry("playback.screensLive").checked(), engine.screensLive());
}

TEST_F(MenuModelTest, FadePickerMarksTheCurrentValueOnly)
{
    const auto marked = [this] {
        std::vector<std::string> titles;
        for (const MenuEntry *choice : entry("playback.fadeTime").entries()) {
            if (choice->checked())
                titles.push_back(choice->title().toStdString());
        }
        return titles;
    };
    engine.setFadeSeconds(1.0);
    EXPECT_EQ(marked(), std::vector<std::string>{"1 s fade"});
    // 0.7 matches none of the offered values, so no choice is marked; a mark appears only on an
    // exact match.
    engine.setFadeSeconds(0.7);
    EXPECT_TRUE(marked().empty());
    entry("playback.fade.0").trigger();
    EXPECT_EQ(engine.fadeSeconds(), 0);
    EXPECT_EQ(marked(), std::vector<std::string>{"Cut (no fade)"});
    entry("playback.fade.1.5").trigger();
    EXPECT_EQ(engine.fadeSeconds(), 1.5);
}

TEST_F(MenuModelTest, TransportAndZoomStepsReachTheEngine)
{
    engine.setCurrentTime(3);
    // Starting from 3 s, a 5 s step back gives -2, which the engine clamps to 0. A step forward
    // from 0 then gives 5, because with no video loaded there is no upper bound.
    entry("playback.back").trigger();
    EXPECT_EQ(engine.currentTime(), 0) << "minus 2 s, clamped by the engine";
    entry("playback.forward").trigger();
    EXPECT_EQ(engine.currentTime(), 5) << "without a video only negatives are clamped";
    entry("playback.goToStart").trigger();
    EXPECT_EQ(engine.currentTime(), 0);

    engine.setTimelineZoom(25);
    // From 25, one zoom-in reaches 30 and a second stays at 30. Zooming out from 1.2 stops at 1,
    // so 30 and 1 act as the limits seen here.
    entry("playback.zoomIn").trigger();
    EXPECT_DOUBLE_EQ(engine.timelineZoom(), 30);
    entry("playback.zoomIn").trigger();
    EXPECT_DOUBLE_EQ(engine.timelineZoom(), 30);
    engine.setTimelineZoom(1.2);
    entry("playback.zoomOut").trigger();
    EXPECT_DOUBLE_EQ(engine.timelineZoom(), 1);

    entry("file.saveAs").trigger();
    EXPECT_TRUE(engine.showSaveAsSheet());
    engine.setShowSaveAsSheet(false);
    // The session has no name yet, so Save opens the Save As sheet instead of saving.
    entry("file.save").trigger(); // an unnamed session asks for a name
    EXPECT_TRUE(engine.showSaveAsSheet());
}

TEST_F(MenuModelTest, BrandLinksUpdatesAboutAndQuit)
{
    // Both support entries open the same link; all four link entries pass their URLs to openUrl,
    // in trigger order.
    entry("app.support").trigger();
    entry("help.support").trigger();
    entry("help.website").trigger();
    entry("help.contact").trigger();
    EXPECT_EQ(opened, (std::vector<QUrl>{Brand::supportURL(), Brand::supportURL(), Brand::websiteURL(),
                                         Brand::contactURL()}));
    entry("app.checkForUpdates").trigger();
    // A check for updates started from the menu is reported as user-initiated, that is, with true.
    EXPECT_EQ(updateChecks, std::vector<bool>{true});
    entry("app.about").trigger();
    entry("app.quit").trigger();
    EXPECT_EQ(abouts, 1);
    EXPECT_EQ(quits, 1);
}

TEST(BrandLinks, AreOurOwnPlaceholders)
{
    // The support and website links must be https on an example.com or example.org host. The
    // contact link is a mailto whose address ends in the brand's example.org domain.
    for (const QUrl &url : {Brand::supportURL(), Brand::websiteURL()}) {
        EXPECT_EQ(url.scheme(), QStringLiteral("https")) << url.toString().toStdString();
        EXPECT_TRUE(url.host().endsWith(QStringLiteral(".example.com")) || url.host().endsWith(QStringLiteral(".example.org")))
            << url.toString().toStdString();
    }
    EXPECT_TRUE(Brand::websiteURL().path().isEmpty()) << "the site's root";
    EXPECT_EQ(Brand::contactURL().scheme(), QStringLiteral("mailto"));
    EXPECT_TRUE(Brand::contactURL().path().endsWith(QStringLiteral("@vantelo.example.org")));
}

} // namespace
