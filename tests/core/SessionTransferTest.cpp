/*
 * Tests the session exchange format, the relinking of moved videos and the choice of a free
 * session name. The helpers build sessions in which every assignment has the same volume, mute,
 * scaling and screen, so only the video paths differ. Tree creates empty files and folders under a
 * temporary folder that is deleted along with the Tree. Each relink test passes a session and an
 * ordered list of search folders, then checks the paths in the returned session and the file names
 * in its missing list.
 */
#include "SessionJson.h"
#include "SessionStore.h"
#include "SessionTransfer.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace {

// The values are fixed and not derived from the path, so an equality check between sessions shows
// any change that relink makes besides the path.
Assignment video(const QString &path)
{
    Assignment assignment;
    assignment.videoPath = path;
    assignment.volume = 0.5f;
    assignment.muted = true;
    assignment.scaling = ScalingMode::blurFill;
    assignment.screen = ScreenKey{2, QStringLiteral("Projector"), 1920, 1080, 0};
    return assignment;
}

// The session name "Opening Night" also sets the store file name, "Opening Night.json", which
// later tests open or rename directly.
Session sessionWith(const QStringList &paths)
{
    QList<Assignment> assignments;
    for (const QString &path : paths)
        assignments.append(video(path));
    Session session(QStringLiteral("Opening Night"), assignments, true,
                    QList<LightCue>{{QUuid::createUuid(), 12.5, 3}}, std::nullopt, std::nullopt);
    session.playlist = true;
    return session;
}

QStringList paths(const Session &session)
{
    QStringList result;
    for (const Assignment &assignment : session.assignments)
        result.append(assignment.videoPath);
    return result;
}

// Only used to make failure messages readable.
std::string text(const QStringList &list)
{
    return list.join(QStringLiteral(" | ")).toStdString();
}

// A tree of folders and files under a temporary folder, paths given relative to it.
class Tree {
public:
    QString path(const QString &relative) const { return m_root.path() + QLatin1Char('/') + relative; }

    // Creates any missing parent folders, then an empty file, which is closed when the QFile goes
    // out of scope; returns the absolute path.
    QString file(const QString &relative) const
    {
        const QString full = path(relative);
        QDir().mkpath(QFileInfo(full).path());
        QFile out(full);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly)) << full.toStdString();
        return full;
    }

    QString folder(const QString &relative) const
    {
        const QString full = path(relative);
        QDir().mkpath(full);
        return full;
    }

private:
    // QTemporaryDir removes itself and its contents on destruction by default, so every test
    // starts from an empty tree.
    QTemporaryDir m_root;
};

} // namespace

// Encoding must produce exactly the bytes the store writes, and decoding must give back an equal
// session; an empty JSON object is rejected.
TEST(SessionTransfer, ExchangeFileHoldsExactlyTheStoreFilesBytes)
{
    QTemporaryDir folder;
    const SessionStore store(folder.path());
    const Session session = sessionWith({QStringLiteral("/media/show/intro.mov")});
    ASSERT_TRUE(store.save(session).ok());

    QFile stored(folder.path() + QStringLiteral("/Opening Night.json"));
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    const Result<QByteArray> bytes = SessionTransfer::encode(session);
    ASSERT_TRUE(bytes.ok());
    EXPECT_EQ(*bytes, stored.readAll());

    const Result<Session> decoded = SessionTransfer::decode(*bytes);
    ASSERT_TRUE(decoded.ok()) << decoded.error().toStdString();
    EXPECT_EQ(*decoded, session);
    EXPECT_FALSE(SessionTransfer::decode("{}").ok());
    EXPECT_EQ(SessionTransfer::fileExtension, QStringLiteral("hlvsession"));
}

TEST(SessionTransferRelink, ExistingVideoKeepsItsPath)
{
    Tree tree;
    const QString here = tree.file(QStringLiteral("show/intro.mov"));
    tree.file(QStringLiteral("search/intro.mov"));

    // A path that still exists is kept, even though a search folder holds a file with the same
    // name.
    const auto relinked = SessionTransfer::relink(sessionWith({here}), {tree.path(QStringLiteral("search"))});

    EXPECT_EQ(paths(relinked.session), QStringList{here});
    EXPECT_TRUE(relinked.missing.isEmpty());
}

TEST(SessionTransferRelink, FindsMovedVideosAndListsTheRest)
{
    Tree tree;
    const QString beside = tree.file(QStringLiteral("second/a.mov"));
    const QString deep = tree.file(QStringLiteral("second/x/y/b.mov"));
    tree.file(QStringLiteral("first/.hidden/c.mov")); // hidden folders are not searched
    tree.file(QStringLiteral("first/B.MOV"));          // letter case counts
    const Session original = sessionWith({QStringLiteral("/gone/a.mov"), QStringLiteral("/gone/b.mov"),
                                          QStringLiteral("/gone/c.mov"), QStringLiteral("/old/c.mov")});

    // a.mov is found directly in second. b.mov is found by the scan under second/x/y, because
    // first has only B.MOV. c.mov lies only in a hidden folder, so both c.mov assignments keep
    // their paths, and the missing list holds one entry per assignment, with no merging of
    // duplicates. The folder "nowhere" does not exist and is passed over.
    const auto relinked = SessionTransfer::relink(
        original, {tree.path(QStringLiteral("nowhere")), tree.path(QStringLiteral("first")),
                   tree.path(QStringLiteral("second"))});

    EXPECT_EQ(paths(relinked.session),
              (QStringList{beside, deep, QStringLiteral("/gone/c.mov"), QStringLiteral("/old/c.mov")}));
    EXPECT_EQ(relinked.missing, (QStringList{QStringLiteral("c.mov"), QStringLiteral("c.mov")}))
        << text(relinked.missing);

    // Only the paths change.
    Session expected = original;
    // Copies the new paths into the original, so the comparison checks that volume, screen, cues
    // and the playlist flag are unchanged.
    for (qsizetype i = 0; i < expected.assignments.size(); ++i)
        expected.assignments[i].videoPath = relinked.session.assignments[i].videoPath;
    EXPECT_EQ(relinked.session, expected);
}

TEST(SessionTransferRelink, FirstHitWins)
{
    Tree tree;
    const QString direct = tree.file(QStringLiteral("one/clip.mov"));
    tree.file(QStringLiteral("one/sub/clip.mov"));
    const QString scanned = tree.file(QStringLiteral("two/sub/take.mov"));
    tree.file(QStringLiteral("three/take.mov"));

    // The search goes folder by folder, trying the direct name before scanning. clip.mov is found
    // at one/clip.mov and not at one/sub. take.mov is found by the scan of two, because two comes
    // before three, which holds take.mov directly.
    const auto relinked = SessionTransfer::relink(
        sessionWith({QStringLiteral("/gone/clip.mov"), QStringLiteral("/gone/take.mov")}),
        {tree.path(QStringLiteral("one")), tree.path(QStringLiteral("two")),
         tree.path(QStringLiteral("three"))});

    // The direct path beats the scan; an earlier folder's scan beats a later direct hit.
    EXPECT_EQ(paths(relinked.session), (QStringList{direct, scanned}));
}

// A video is only ever relinked to a regular file: a folder or a pipe carrying its name would
// leave the player with nothing to play, or waiting for ever.
TEST(SessionTransferRelink, TakesOnlyRegularFiles)
{
    // search/clip.mov is a folder, while search/a/clip.mov and search/pipe.mov are FIFOs.
    // search/loop is a symlink back to search, which forms a cycle. No entry matches, so both
    // names are reported missing.
    Tree tree;
    tree.folder(QStringLiteral("search/clip.mov"));
    tree.folder(QStringLiteral("search/a"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(tree.path(QStringLiteral("search/a/clip.mov"))).constData(), 0600), 0);
    ASSERT_EQ(::mkfifo(QFile::encodeName(tree.path(QStringLiteral("search/pipe.mov"))).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(tree.path(QStringLiteral("search")), tree.path(QStringLiteral("search/loop"))));

    const auto relinked = SessionTransfer::relink(
        sessionWith({QStringLiteral("/gone/clip.mov"), QStringLiteral("/gone/pipe.mov")}),
        {tree.path(QStringLiteral("search"))});
    EXPECT_EQ(relinked.missing, (QStringList{QStringLiteral("clip.mov"), QStringLiteral("pipe.mov")}));

    // A regular file deeper under a/b is found, although a/ also holds a FIFO with the same name
    // and the cycle is still present.
    const QString real = tree.file(QStringLiteral("search/a/b/clip.mov"));
    EXPECT_EQ(paths(SessionTransfer::relink(sessionWith({QStringLiteral("/gone/clip.mov")}),
                                            {tree.path(QStringLiteral("search"))})
                        .session),
              QStringList{real});
}

// The third argument is the entry limit. With a limit of 1, only "sub" is counted and clip.mov is
// not reached. With a limit of 2 it is found, which shows that .a, .b, .c, sub/.d and the hidden
// folder .e (with its content) use up none of the count.
TEST(SessionTransferRelink, ScanStopsAfterTheLimitAndSkipsHiddenEntriesUncounted)
{
    Tree tree;
    // One entry per level, so the scan order is fixed: sub (1), sub/clip.mov (2).
    const QString clip = tree.file(QStringLiteral("search/sub/clip.mov"));
    for (const char *hidden : {".a", ".b", ".c", "sub/.d"})
        tree.file(QStringLiteral("search/") + QLatin1String(hidden));
    tree.file(QStringLiteral("search/.e/x"));
    const Session session = sessionWith({QStringLiteral("/gone/clip.mov")});
    const QStringList folders{tree.path(QStringLiteral("search"))};

    EXPECT_EQ(SessionTransfer::relink(session, folders, 1).missing, QStringList{QStringLiteral("clip.mov")});
    EXPECT_EQ(paths(SessionTransfer::relink(session, folders, 2).session), QStringList{clip});
}

TEST(SessionTransferRelink, ComparesTwentyThousandEntriesPerFolder)
{
    Tree tree;
    // 1 + 19,997 + 1 + 1 entries: the match is within the limit in any scan order.
    const QString fill = tree.folder(QStringLiteral("search/fill"));
    // fill plus 19,997 files, plus sub, plus clip.mov make 20,000 entries. This equals scanLimit
    // exactly, so clip.mov is reached whatever the scan order.
    for (int i = 0; i < 19997; ++i) {
        QFile out(fill + QStringLiteral("/f%1").arg(i));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    }
    const QString clip = tree.file(QStringLiteral("search/sub/clip.mov"));
    // Pins the default limit, so the entry count built above stays matched to it.
    EXPECT_EQ(SessionTransfer::scanLimit, 20000);

    const auto relinked = SessionTransfer::relink(sessionWith({QStringLiteral("/gone/clip.mov")}),
                                                  {tree.path(QStringLiteral("search"))});
    EXPECT_EQ(paths(relinked.session), QStringList{clip});
}

// name is the wanted name, existing holds the names already taken, and unique is the expected
// result.
struct UniqueNameCase {
    const char *name;
    QStringList existing;
    const char *unique;
};
void PrintTo(const UniqueNameCase &c, std::ostream *out)
{
    *out << '"' << c.name << "\" among " << text(c.existing);
}
class UniqueNameTest : public ::testing::TestWithParam<UniqueNameCase> {};

TEST_P(UniqueNameTest, CountsUpUntilTheFileIsFree)
{
    EXPECT_EQ(SessionTransfer::uniqueName(QString::fromUtf8(GetParam().name), GetParam().existing)
                  .toStdString(),
              GetParam().unique);
}
// Names are compared without regard to case, since "SHOW" takes "Show". The counter starts at 2
// and skips taken numbers, so "Show 2" is skipped to give "Show 3". "a-b" blocks "a/b", but the
// suffix is added to the unchanged name. An existing number is not incremented: "Show 2" becomes
// "Show 2 2".
INSTANTIATE_TEST_SUITE_P(
    Table, UniqueNameTest,
    ::testing::Values(UniqueNameCase{"Show", {}, "Show"},
                      UniqueNameCase{"Show", {QStringLiteral("SHOW")}, "Show 2"},
                      UniqueNameCase{"Show", {QStringLiteral("Show"), QStringLiteral("show 2")}, "Show 3"},
                      UniqueNameCase{"a/b", {QStringLiteral("a-b")}, "a/b 2"},
                      UniqueNameCase{"Show 2", {QStringLiteral("Show 2")}, "Show 2 2"}));

// A file renamed outside the program holds another name inside; the import must not
// overwrite it just because no listed name claims the file.
TEST(SessionTransfer, UniqueNameCountsFilesOfTheStoreAsTaken)
{
    QTemporaryDir folder;
    const SessionStore store(folder.path());
    ASSERT_TRUE(store.save(sessionWith({})).ok());
    // After the rename, show.json holds the session named "Opening Night". SHOW 2.json is an empty
    // file and not a valid session.
    ASSERT_TRUE(QFile::rename(folder.path() + QStringLiteral("/Opening Night.json"),
                              folder.path() + QStringLiteral("/show.json")));
    QFile other(folder.path() + QStringLiteral("/SHOW 2.json"));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));

    // "show" and "SHOW 2" are taken only as file names in the store, so the result is "Show 3".
    // "Opening Night" is still taken although no file carries that name now.
    EXPECT_EQ(SessionTransfer::uniqueName(QStringLiteral("Show"), store.names(), store),
              QStringLiteral("Show 3"));
    EXPECT_EQ(SessionTransfer::uniqueName(QStringLiteral("Opening Night"), store.names(), store),
              QStringLiteral("Opening Night 2"));
    EXPECT_EQ(SessionTransfer::uniqueName(QStringLiteral("Fresh"), store.names(), store),
              QStringLiteral("Fresh"));
}
