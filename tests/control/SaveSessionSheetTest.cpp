// The save sheet on an engine of fakes: what a typed name allows and warns of, by the session
// store's own rules, what it is saved under, and that Return saves exactly once.
#include "ControlViewFixture.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QUuid>

#include <sys/inotify.h>
#include <unistd.h>

namespace {

// Counts the listings of one folder by anyone: each opens the folder itself (inotify's IN_OPEN
// with no entry name), which a look at one path (stat) does not. Its closing is watched too, as
// the kernel folds an event into the one before it when both are the same.
class FolderListings {
public:
    // Non-blocking, so take() returns as soon as the queue is empty. IN_ONLYDIR makes the watch
    // fail on a path that is no folder.
    explicit FolderListings(const QString &folder)
        : m_fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        // If the instance cannot be made, m_watch stays -1 and watching() reports false. The test
        // asserts watching() before it trusts any count.
        if (m_fd >= 0)
            m_watch = inotify_add_watch(m_fd, QFile::encodeName(folder).constData(), IN_OPEN | IN_CLOSE_NOWRITE | IN_ONLYDIR);
    }
    // Closing the inotify descriptor also removes its watch.
    ~FolderListings()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    // Copying is disabled because two copies would close the same descriptor.
    FolderListings(const FolderListings &) = delete;
    FolderListings &operator=(const FolderListings &) = delete;

    bool watching() const { return m_watch >= 0; }

    // The listings since the last call (the kernel queues each event as the folder is opened).
    int take()
    {
        // Drains the queue: read() repeats until it returns 0 or -1 (empty, since the descriptor
        // is non-blocking).
        int listings = 0;
        alignas(inotify_event) char buffer[4096];
        for (ssize_t length; (length = ::read(m_fd, buffer, sizeof buffer)) > 0;) {
            for (ssize_t at = 0; at < length;) {
                const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
                // An event with no name (len 0) concerns the watched folder itself, not an entry
                // in it.
                if ((event->mask & IN_OPEN) && event->len == 0)
                    ++listings;
                // Each record is the fixed header followed by len bytes of name, so the next
                // record starts there.
                at += ssize_t(sizeof(inotify_event)) + event->len;
            }
        }
        return listings;
    }

private:
    int m_fd;
    int m_watch = -1;
};

// A session saved before the sheet opens. `playlist` picks the mode it is saved in.
struct StoredSession {
    const char *name;
    bool playlist = false;
};

struct NameCase {
    const char *label;
    std::vector<StoredSession> stored;
    const char *typed;
    bool canSave;
    const char *warning; // "" for none
    const char *savedAs; // the open session's name afterwards; "" when nothing is saved
};

void PrintTo(const NameCase &c, std::ostream *out)
{
    *out << c.label;
}

constexpr char reservedWarning[] = "This name belongs to the built-in demo — choose another name.";
constexpr char replaceWarning[] = "A session with this name will be replaced.";
constexpr char tooLongWarning[] = "This name is too long to be a file name — shorten it.";
// 125 "é" make a file name of 255 bytes with ".json", the most a file system allows.
const std::string widest = [] {
    std::string name;
    for (int i = 0; i < 125; ++i)
        name += "\xC3\xA9";
    return name;
}();
// One "é" more than widest: 252 + 5 bytes of ".json" = 257 bytes, past the limit, which is the
// tooLongWarning row.
const std::string wider = widest + "\xC3\xA9";
const std::string longest(1024, 'n');

class SaveSessionSheetTest : public ControlViewFixture {
protected:
    // The wait is an EXPECT, so a sheet that never opens is reported and the test goes on.
    QObject *openSheet()
    {
        engine->setShowSaveAsSheet(true);
        QObject *sheet = find("saveSheet");
        EXPECT_TRUE(QTest::qWaitFor([&] { return sheet->property("opened").toBool(); }, 30000));
        return sheet;
    }
    // A hidden warning label reads as an empty string, which is what the "" rows compare with.
    QString warning() const { return shown("saveSheetWarning") ? text("saveSheetWarning") : QString(); }
};

// GetParam() comes from WithParamInterface, since the base fixture is ControlViewFixture.
class SaveSheetNameTest : public SaveSessionSheetTest, public ::testing::WithParamInterface<NameCase> {};

TEST_P(SaveSheetNameTest, NameDecidesSaveAndWarning)
{
    const NameCase &c = GetParam();
    // The stored sessions are saved first, each in its own mode. Then clearForTest leaves an
    // unnamed show, so the title is "Name the Session" and only the typed name decides.
    for (const StoredSession &stored : c.stored) {
        engine->setIsPlaylist(stored.playlist);
        engine->saveSession(QString::fromUtf8(stored.name));
    }
    engine->setIsPlaylist(false);
    engine->clearForTest(); // a new, unnamed show is open
    ASSERT_TRUE(engine->sessionName().isEmpty());

    QObject *sheet = openSheet();
    EXPECT_EQ(text("saveSheetTitle"), QStringLiteral("Name the Session"));
    // Sets the sheet's name directly, without typing it.
    sheet->setProperty("name", QString::fromUtf8(c.typed));
    QQuickItem *save = item("saveSheetSaveButton");
    EXPECT_EQ(save->isEnabled(), c.canSave);
    EXPECT_EQ(warning(), QString::fromUtf8(c.warning));

    // Save is invoked even for refused names. Those rows expect no session name and the sheet
    // still requested.
    QMetaObject::invokeMethod(sheet, "save");
    EXPECT_EQ(engine->sessionName(), QString::fromUtf8(c.savedAs));
    EXPECT_EQ(engine->showSaveAsSheet(), !c.canSave) << "a refused name keeps the sheet open";
    if (c.canSave) {
        // Whatever stood under a matching name before, the list afterwards holds the saved name
        // exactly once.
        EXPECT_EQ(engine->sessionNames().count(QString::fromUtf8(c.savedAs)), 1);
    }
}

// Demo names are matched after trimming and ignoring letter case, but not with a doubled inner
// space. Slashes are saved as dashes: "A/B" ends as "A-B" and "///" as "---". An empty name while
// "untitled" is stored warns but cannot be saved.
INSTANTIATE_TEST_SUITE_P(
    Names, SaveSheetNameTest,
    ::testing::Values(
        NameCase{"empty", {}, "", false, "", ""},
        NameCase{"only spaces", {}, "   ", false, "", ""},
        NameCase{"the demo's name", {}, "Demo Show", false, reservedWarning, ""},
        NameCase{"the demo's name in capitals with spaces", {}, "  DEMO SHOW  ", false, reservedWarning, ""},
        NameCase{"the other demo's", {}, "demo playlist", false, reservedWarning, ""},
        NameCase{"two spaces inside are no demo's", {}, "Demo  Show", true, "", "Demo  Show"},
        NameCase{"a slash where the stored name has a dash", {{"A-B"}}, "A/B", true, replaceWarning, "A-B"},
        NameCase{"another letter case of a stored name", {{"A-B"}}, "a-b", true, replaceWarning, "a-b"},
        NameCase{"only slashes", {}, "///", true, "", "---"},
        NameCase{"a stored playlist's name", {{"Tour", true}}, "Tour", true, replaceWarning, "Tour"},
        NameCase{"nothing while Untitled is stored", {{"untitled"}}, "", false, replaceWarning, ""},
        NameCase{"a new name", {{"Gala"}}, "Rehearsal", true, "", "Rehearsal"},
        NameCase{"a name whose file name is 255 bytes", {}, widest.c_str(), true, "", widest.c_str()},
        NameCase{"a name of 126 characters whose file name is 257 bytes", {}, wider.c_str(), false, tooLongWarning, ""},
        NameCase{"a name of 1,024 characters", {}, longest.c_str(), false, tooLongWarning, ""}),
    [](const ::testing::TestParamInfo<NameCase> &row) {
        // Characters that are not letters or digits become '_' in the generated test names.
        std::string name = row.param.label;
        for (char &c : name)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return name;
    });

TEST_F(SaveSessionSheetTest, OpensWithTheOpenNameAndItsWarnings)
{
    engine->saveSession(QStringLiteral("Gala"));
    openSheet();
    EXPECT_EQ(text("saveSheetTitle"), QStringLiteral("Save Session"));
    EXPECT_EQ(text("sessionNameField"), QStringLiteral("Gala"));
    EXPECT_EQ(warning(), QString::fromUtf8(replaceWarning)) << "saving unchanged writes over the same file";
    // Closes the sheet so that the next openSheet() waits for a fresh opening.
    engine->setShowSaveAsSheet(false);

    engine->loadSession(QStringLiteral("Demo Show"));
    ASSERT_TRUE(engine->isDemo());
    openSheet();
    EXPECT_EQ(text("sessionNameField"), QStringLiteral("Demo Show"));
    EXPECT_EQ(warning(), QString::fromUtf8(reservedWarning));
    EXPECT_FALSE(item("saveSheetSaveButton")->isEnabled());
}

// A file that the list leaves out is still the file a save under its name replaces: the sheet
// warns of it, and nothing touches it before Save.
struct UnlistedFile {
    // Each typed name differs from "Finale" only in letter case or a trailing space, yet the sheet
    // is expected to treat it as that file.
    const char *label;
    const char *fileName;
    QByteArray bytes;
    const char *typed;
};

// Builds session JSON with `count` cues, each with a new upper-case id and time i. With 20,001
// cues the file is one the list leaves out.
QByteArray sessionWithCues(int count)
{
    QByteArray cues;
    for (int i = 0; i < count; ++i) {
        cues += (i ? "," : "") + QByteArrayLiteral("{\"button\":1,\"id\":\"")
            + QUuid::createUuid().toByteArray(QUuid::WithoutBraces).toUpper() + "\",\"time\":" + QByteArray::number(i) + "}";
    }
    return "{\"assignments\":[],\"cues\":[" + cues + "],\"loop\":false,\"name\":\"Finale\",\"version\":1}";
}

TEST_F(SaveSessionSheetTest, WarnsOfAFileTheListLeavesOut)
{
    // A truncated file, one with too many cues, and one whose stored name is "Old Show".
    const QList<UnlistedFile> files{
        {"broken content", "Finale.json", QByteArrayLiteral("{\"name\": \"Finale\", \"assign"), "Finale"},
        {"more light cues than a session keeps", "Finale.json", sessionWithCues(20'001), "finale "},
        {"another name inside", "Finale.json", sessionWithCues(1).replace("Finale", "Old Show"), "FINALE"},
    };
    const QString folder = engine->store().directory();
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const UnlistedFile &file : files) {
        SCOPED_TRACE(file.label);
        const QString path = QDir(folder).filePath(QString::fromLatin1(file.fileName));
        {
            QFile out(path);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            ASSERT_EQ(out.write(file.bytes), file.bytes.size());
        }
        engine->reloadNames();
        ASSERT_FALSE(engine->sessionNames().contains(QStringLiteral("Finale"))) << "the list leaves it out";
        // Leaves an unnamed show, so the sheet opens empty.
        engine->clearForTest();

        QObject *sheet = openSheet();
        sheet->setProperty("name", QString::fromLatin1(file.typed));
        EXPECT_EQ(warning(), QString::fromUtf8(replaceWarning));
        EXPECT_TRUE(item("saveSheetSaveButton")->isEnabled());
        QFile kept(path);
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), file.bytes) << "the file stays until the operator saves";
        kept.close();

        // A name with no file clears the warning, and the file's name is typed again before Save.
        sheet->setProperty("name", QStringLiteral("Encore"));
        EXPECT_EQ(warning(), QString()) << "no file of that name";
        sheet->setProperty("name", QString::fromLatin1(file.typed));
        QMetaObject::invokeMethod(sheet, "save");
        ASSERT_FALSE(engine->showSaveAsSheet());
        EXPECT_TRUE(engine->store().load(QStringLiteral("Finale")).ok()) << "Save replaced it";
        ASSERT_TRUE(QTest::qWaitFor([&] { return !sheet->property("visible").toBool(); }, 30000));
        // Deletes "Finale" so the next case writes into a folder without it.
        ASSERT_TRUE(engine->store().deleteSession(QStringLiteral("Finale")).ok());
    }
}

// The folder is read as the sheet opens: the keystrokes are answered from that reading, and a
// change of the folder while the sheet is open reads it again.
TEST_F(SaveSessionSheetTest, TypingANameNeverListsTheFolder)
{
    const QString folder = engine->store().directory();
    // Forty sessions give the folder many entries to list.
    for (int i = 0; i < 40; ++i)
        engine->saveSession(QStringLiteral("Show %1").arg(i));
    const auto writeFile = [&](const QString &fileName, const QByteArray &bytes) {
        QFile out(QDir(folder).filePath(fileName));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        ASSERT_EQ(out.write(bytes), bytes.size());
    };
    writeFile(QStringLiteral("Finale.json"), QByteArrayLiteral("{\"name\": \"Fin")); // a file the list leaves out
    engine->clearForTest();

    // Watching starts after the saves. The take() once the field has focus discards the openings
    // made while the sheet opened.
    FolderListings listings(folder);
    ASSERT_TRUE(listings.watching());
    QObject *sheet = openSheet();
    QQuickItem *field = item("sessionNameField");
    ASSERT_TRUE(QTest::qWaitFor([&] { return field->hasActiveFocus(); }, 30000));
    listings.take();

    // "finale" matches the unlisted file despite letter case. After " night" no file matches.
    for (const char key : std::string("finale"))
        QTest::keyClick(window.get(), key);
    EXPECT_EQ(warning(), QString::fromUtf8(replaceWarning)) << "the unlisted file is known from the opening";
    for (const char key : std::string(" night"))
        QTest::keyClick(window.get(), key);
    EXPECT_EQ(warning(), QString());
    EXPECT_EQ(listings.take(), 0) << "no keystroke lists the folder";

    // Written by another program while the sheet is open.
    writeFile(QStringLiteral("Finale Night.json"), QByteArrayLiteral("{}"));
    // Polled, because the change to the folder is seen only some time after the write.
    EXPECT_TRUE(QTest::qWaitFor([&] { return warning() == QString::fromUtf8(replaceWarning); }, 30000))
        << "the folder's change is seen";
    QTest::keyClick(window.get(), Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sheet->property("visible").toBool(); }, 30000));
}

TEST_F(SaveSessionSheetTest, ReturnInTheFieldSavesOnce)
{
    QObject *sheet = openSheet();
    // Counts every saved(QString) the sheet emits.
    QSignalSpy saves(sheet, SIGNAL(saved(QString)));
    QQuickItem *field = item("sessionNameField");
    ASSERT_TRUE(QTest::qWaitFor([&] { return field->hasActiveFocus(); }, 30000));
    for (const char key : std::string("Gala"))
        QTest::keyClick(window.get(), key);
    QTest::keyClick(window.get(), Qt::Key_Return);
    EXPECT_EQ(saves.count(), 1);
    EXPECT_EQ(engine->sessionName(), QStringLiteral("Gala"));
    EXPECT_FALSE(engine->showSaveAsSheet());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sheet->property("visible").toBool(); }, 30000));
    // The sheet is hidden, so this Return must not emit another saved().
    QTest::keyClick(window.get(), Qt::Key_Return);
    EXPECT_EQ(saves.count(), 1) << "a closed sheet saves nothing";

    openSheet();
    // The reopened field holds "Gala", the name of the session now open.
    EXPECT_EQ(text("sessionNameField"), QStringLiteral("Gala")) << "filled afresh each time";
    QTest::keyClick(window.get(), Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !engine->showSaveAsSheet(); }, 30000)) << "Esc closes without saving";
    EXPECT_EQ(saves.count(), 1);
}

} // namespace
