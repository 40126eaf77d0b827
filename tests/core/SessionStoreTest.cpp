/*
 * Tests the session store, which keeps each session as one JSON file in a single folder. The tests
 * cover how a session name becomes a file name, when two names address one file, and how saving,
 * loading, listing and deleting behave. Those cases include a missing folder, failed or cut-short
 * writes, stale temporary files, hostile or oversized files, and pipes. The SessionStoreTest
 * fixture gives each test a fresh temporary root with a Sessions folder two levels down that does
 * not yet exist, plus a store built on it. Tests then check the folder directly through entries()
 * and path() rather than trusting the store's own view. Parameterized tables each carry a PrintTo,
 * so a failing case is named readably.
 */
#include "NameOrder.h"
#include "RegularFile.h"
#include "ScarceDisk.h"
#include "SessionLimits.h"
#include "SessionJson.h"
#include "SessionStore.h"
#include "TextCompare.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>

#include <cmath>
#include <ctime>
#include <limits>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

// Builds a session with one assignment pointing at a fixed video path. The loop flag lets a test
// make two sessions with the same name but different content, so a replacement can be told apart
// from the original.
Session makeSession(const QString &name, bool loop = false)
{
    Assignment video;
    video.videoPath = QStringLiteral("/media/show/clip.mov");
    return Session(name, {video}, loop, std::nullopt, std::nullopt, std::nullopt);
}

// The exact bytes the store is expected to write for a session. It calls value() unchecked, so it
// is only used on sessions the writer accepts.
QByteArray document(const Session &session)
{
    return SessionJson::write(session).value();
}

// A fatal assertion inside a void helper only leaves the helper, not the test, so later
// expectations still run and report what followed.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
}

// A file that cannot be opened reads as an empty array, so a missing file shows up as a mismatch
// rather than an error.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

std::string text(const QString &value)
{
    return value.toStdString();
}

class SessionStoreTest : public ::testing::Test {
protected:
    // Declared before folder and store because members are initialised in declaration order, and
    // both of them use this directory's path.
    QTemporaryDir temporary;
    // Two levels below the temporary root and with a space in a folder name, so the first save has
    // to create several missing folders.
    QString folder = temporary.path() + QStringLiteral("/data/Halvora Data/Sessions");
    SessionStore store{folder};

    // Lists hidden and system entries too, so a leftover dot-prefixed temporary file or a pipe
    // would show up. Sorting by name keeps comparisons with a QStringList stable.
    QStringList entries() const
    {
        return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System
                                          | QDir::NoDotAndDotDot,
                                      QDir::Name);
    }
    QString path(const QString &fileName) const { return folder + QLatin1Char('/') + fileName; }
};

} // namespace

struct FileNameCase {
    const char *name;
    const char *fileName;
};
// Escapes only tab and newline so a case name prints on one line in test output; other white space
// is printed as it is.
void PrintTo(const FileNameCase &c, std::ostream *out)
{
    const QString visible = QString::fromUtf8(c.name)
                                .replace(QLatin1Char('\t'), QLatin1String("\\t"))
                                .replace(QLatin1Char('\n'), QLatin1String("\\n"));
    *out << '"' << visible.toStdString() << '"';
}
class FileNameTest : public ::testing::TestWithParam<FileNameCase> {};

TEST_P(FileNameTest, MakesTheNameSafeAsAFileName)
{
    EXPECT_EQ(text(SessionStore::fileName(QString::fromUtf8(GetParam().name))),
              GetParam().fileName);
}
INSTANTIATE_TEST_SUITE_P(
    Table, FileNameTest,
    ::testing::Values(FileNameCase{"Show 1", "Show 1.json"},
                      FileNameCase{"A/B: live", "A-B- live.json"},
                      FileNameCase{"a//b", "a--b.json"},
                      FileNameCase{"/\\:?%*|\"<>", "----------.json"},
                      FileNameCase{" /x", "-x.json"},
                      FileNameCase{"", "Untitled.json"},
                      FileNameCase{"   ", "Untitled.json"},
                      FileNameCase{".hidden", "_.hidden.json"},
                      FileNameCase{" .x", "_.x.json"},
                      FileNameCase{"..", "_...json"},
                      FileNameCase{"\t\n Mixed Case\u2003\u00a0", "Mixed Case.json"},
                      FileNameCase{"Caf\u00e9", "Caf\u00e9.json"}));

struct SameFileCase {
    const char *a;
    const char *b;
    bool same;
};
void PrintTo(const SameFileCase &c, std::ostream *out)
{
    *out << '"' << c.a << "\" \"" << c.b << '"';
}
class SameFileTest : public ::testing::TestWithParam<SameFileCase> {};

TEST_P(SameFileTest, ComparesFileNamesIgnoringCase)
{
    EXPECT_EQ(SessionStore::sameFile(QString::fromUtf8(GetParam().a),
                                     QString::fromUtf8(GetParam().b)),
              GetParam().same);
}
// Two names are the same file when their file names match after trimming, ignoring case, mapping
// unsafe characters, and treating an empty name as "Untitled". A precomposed é also matches e plus
// a combining acute accent. Inner spaces still count, so "Show 1" and "Show1" differ.
INSTANTIATE_TEST_SUITE_P(Table, SameFileTest,
                         ::testing::Values(SameFileCase{"Show", "show ", true},
                                           SameFileCase{"Show", "SHOW", true},
                                           SameFileCase{"a/b", "a-b", true},
                                           SameFileCase{"", "Untitled", true},
                                           SameFileCase{"Caf\u00e9", "CAFE\u0301", true},
                                           SameFileCase{"Show", "Shows", false},
                                           SameFileCase{"Show 1", "Show1", false}));

TEST_F(SessionStoreTest, MissingFolderListsNothingAndTheFirstSaveCreatesIt)
{
    EXPECT_TRUE(store.names().isEmpty());
    EXPECT_FALSE(QDir(folder).exists()); // listing and constructing create nothing

    // This save has to create both missing folder levels before writing.
    ASSERT_TRUE(store.save(makeSession(QStringLiteral("Show"))).ok());
    EXPECT_EQ(entries(), QStringList{QStringLiteral("Show.json")});
    EXPECT_EQ(store.names(), QStringList{QStringLiteral("Show")});
}

TEST_F(SessionStoreTest, SavingAgainReplacesTheFileAtomically)
{
    ASSERT_TRUE(store.save(makeSession(QStringLiteral("Show"), false)).ok());
    ASSERT_TRUE(store.save(makeSession(QStringLiteral("Show"), true)).ok());

    // Checks that only the final file remains, so any temporary file used for the replacement must
    // be renamed over the old one or removed.
    EXPECT_EQ(entries(), QStringList{QStringLiteral("Show.json")}); // no auxiliary file left
    const Result<Session> loaded = store.load(QStringLiteral("Show"));
    ASSERT_TRUE(loaded.ok()) << text(loaded.error());
    EXPECT_EQ(*loaded, makeSession(QStringLiteral("Show"), true));
    // Compares raw bytes as well as the parsed session, so the file must be exactly the writer's
    // output.
    EXPECT_EQ(readFile(path(QStringLiteral("Show.json"))),
              document(makeSession(QStringLiteral("Show"), true)));
}

TEST_F(SessionStoreTest, FailedSaveLeavesTheEarlierFileAsItWas)
{
    ASSERT_TRUE(store.save(makeSession(QStringLiteral("Show"))).ok());
    const QByteArray before = readFile(path(QStringLiteral("Show.json")));

    Session broken = makeSession(QStringLiteral("Show"), true);
    // A NaN volume must make this save fail. The old file's bytes and the folder listing are then
    // checked to be untouched.
    broken.assignments[0].volume = std::numeric_limits<float>::quiet_NaN();
    const Status saved = store.save(broken);

    EXPECT_FALSE(saved.ok());
    EXPECT_FALSE(saved.error().isEmpty());
    EXPECT_EQ(readFile(path(QStringLiteral("Show.json"))), before);
    EXPECT_EQ(entries(), QStringList{QStringLiteral("Show.json")});
}

TEST_F(SessionStoreTest, SaveReportsAFolderThatCannotBeCreated)
{
    // A regular file sits where a parent folder must go, so the Sessions folder cannot be created
    // beneath it.
    writeFile(temporary.path() + QStringLiteral("/plain"), "not a folder");
    const SessionStore blocked(temporary.path() + QStringLiteral("/plain/Sessions"));

    const Status saved = blocked.save(makeSession(QStringLiteral("Show")));

    ASSERT_FALSE(saved.ok());
    EXPECT_TRUE(saved.error().contains(QStringLiteral("couldn’t be created"))) << text(saved.error());
    // The blocking file must survive the failed attempt unchanged.
    EXPECT_EQ(readFile(temporary.path() + QStringLiteral("/plain")), "not a folder");
}

// ---- A full disk and a save cut short ---------------------------------------------------------

// The room left when the save starts, and how many videos the new document holds: no room for
// a short document, or one page for a long one.
struct FullDiskCase {
    qint64 room;
    int videos;
};
void PrintTo(const FullDiskCase &c, std::ostream *out) { *out << c.room << " bytes free, " << c.videos << " videos"; }
class FullDiskSaveTest : public ::testing::TestWithParam<FullDiskCase> {
protected:
    QTemporaryDir temporary;
};

TEST_P(FullDiskSaveTest, KeepsTheEarlierFileAndSaysWhy)
{
    // The ScarceDisk and the store share the "/disk" path; the store writes in a Sessions folder
    // inside it.
    ScarceDisk disk(temporary.path() + QStringLiteral("/disk"));
    const SessionStore store(temporary.path() + QStringLiteral("/disk/Sessions"));
    // The first save happens before room is taken away, so an earlier file exists to be kept.
    ASSERT_TRUE(store.save(makeSession(QStringLiteral("Show"))).ok());
    const QString file = store.directory() + QStringLiteral("/Show.json");
    const QByteArray before = readFile(file);

    Session changed = makeSession(QStringLiteral("Show"), true);
    while (changed.assignments.size() < GetParam().videos)
        changed.assignments.append(changed.assignments.first());
    // The new document must be larger than the room left, or the save could succeed. With 0 bytes
    // any document is too large; with 4096 bytes the session is padded to 200 videos.
    ASSERT_GT(document(changed).size(), GetParam().room);
    disk.leaveRoom(GetParam().room);
    const Status saved = store.save(changed);

    ASSERT_FALSE(saved.ok());
    // The wording after the file name depends on disk.isFileSystem(): "No space left on device."
    // when it is true, "File too large." otherwise.
    EXPECT_EQ(text(saved.error()), std::string("The file “Show.json” couldn’t be saved: ")
                                       + (disk.isFileSystem() ? "No space left on device." : "File too large."));
    EXPECT_EQ(readFile(file), before);
    EXPECT_EQ(store.names(), QStringList{QStringLiteral("Show")});
    // Reads the folder directly, with hidden entries, so a dot-named temporary file left by the
    // failed save would be seen.
    EXPECT_EQ(QDir(store.directory()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("Show.json")})
        << "no temporary file is left behind";
}
INSTANTIATE_TEST_SUITE_P(Room, FullDiskSaveTest, ::testing::Values(FullDiskCase{0, 1}, FullDiskCase{4096, 200}));

TEST_F(SessionStoreTest, ListingRemovesTheSavesTemporaryFilesOnceTheyAreStale)
{
    ASSERT_TRUE(store.save(makeSession(QStringLiteral("Show"))).ok());
    // What a process killed between naming its temporary file and renaming it leaves behind,
    // beside files that only look alike.
    struct Leftover {
        const char *name;
        int ageSeconds;
        bool stays;
    };
    // Only the first entry is removed: a dot, the store's temporary prefix, a 12-character middle,
    // ".tmp", and old enough. The 10-second file is too young. The others differ in the length of
    // the middle, the leading dot, or the whole form.
    const Leftover leftovers[] = {
        {".vantelo-Ab3dEf6hIj9k.tmp", 120, false},
        {".vantelo-Zz0000000000.tmp", 10, true}, // may be a save under way in another process
        {".vantelo-short.tmp", 120, true},
        {"vantelo-Ab3dEf6hIj9k.tmp", 120, true},
        {"Show.json.Ab3dEf", 120, true},
    };
    const auto now = std::time(nullptr);
    for (const Leftover &leftover : leftovers) {
        writeFile(path(QString::fromUtf8(leftover.name)), "{");
        // Sets both the access and modification times to now minus the entry's age.
        const struct timespec times[2] = {{now - leftover.ageSeconds, 0}, {now - leftover.ageSeconds, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path(QString::fromUtf8(leftover.name))).constData(), times, 0), 0);
    }

    // Listing is what triggers the clean-up. None of these leftovers end in ".json", so only
    // "Show" is listed.
    EXPECT_EQ(store.names(), QStringList{QStringLiteral("Show")});

    for (const Leftover &leftover : leftovers)
        EXPECT_EQ(QFileInfo::exists(path(QString::fromUtf8(leftover.name))), leftover.stays) << leftover.name;
}

TEST_F(SessionStoreTest, NameWithUnsafeCharactersFindsItsFileAgain)
{
    // The name is mapped to "A-B.json", while names() still returns "A/B" as read from inside the
    // file.
    ASSERT_TRUE(store.save(makeSession(QStringLiteral("A/B"))).ok());

    EXPECT_EQ(entries(), QStringList{QStringLiteral("A-B.json")});
    EXPECT_EQ(store.names(), QStringList{QStringLiteral("A/B")});
    const Result<Session> loaded = store.load(QStringLiteral("A/B"));
    ASSERT_TRUE(loaded.ok()) << text(loaded.error());
    EXPECT_EQ(loaded->name, QStringLiteral("A/B"));
    EXPECT_TRUE(store.deleteSession(QStringLiteral("A/B")).ok());
    EXPECT_TRUE(entries().isEmpty());
}

// Other computers keep these names in one file; so must we, or a session saved there under
// "Show" and here under "show" would become two.
TEST_F(SessionStoreTest, SameFileNamesAddressOneFile)
{
    ASSERT_TRUE(store.save(makeSession(QStringLiteral("show"))).ok());
    // This second save replaces the file of the first one. The folder keeps the file name
    // "show.json" while its content now carries the name "SHOW ".
    ASSERT_TRUE(store.save(makeSession(QStringLiteral("SHOW "), true)).ok());

    EXPECT_EQ(entries(), QStringList{QStringLiteral("show.json")});
    EXPECT_EQ(store.names(), QStringList{QStringLiteral("SHOW ")});
    EXPECT_TRUE(store.hasFile(QStringLiteral("Show")));
    // A snapshot of the folder. Its hasFile must agree with the store's for every spelling,
    // including one already ending in ".json".
    const SessionStore::FileIndex index = store.fileIndex();
    for (const QString &same : {QStringLiteral("Show"), QStringLiteral(" sHoW"), QStringLiteral("show.json")})
        EXPECT_EQ(index.hasFile(same), store.hasFile(same)) << same.toStdString();
    const Result<Session> loaded = store.load(QStringLiteral("Show"));
    ASSERT_TRUE(loaded.ok()) << text(loaded.error());
    EXPECT_EQ(*loaded, makeSession(QStringLiteral("SHOW "), true));

    ASSERT_TRUE(store.deleteSession(QStringLiteral("sHoW")).ok());
    EXPECT_TRUE(entries().isEmpty());
    EXPECT_FALSE(store.hasFile(QStringLiteral("Show")));
    // The index was taken before the delete and is not refreshed by it; a fresh fileIndex() is
    // needed to see the change.
    EXPECT_TRUE(index.hasFile(QStringLiteral("Show"))) << "an index keeps the folder as it was read";
    EXPECT_FALSE(store.fileIndex().hasFile(QStringLiteral("Show")));
}

TEST_F(SessionStoreTest, DecomposedFileNameIsTheSameFile)
{
    const QString decomposed = QStringLiteral("Cafe\u0301");
    const QString precomposed = QStringLiteral("Caf\u00e9");
    ASSERT_TRUE(QDir().mkpath(folder));
    // A file whose name holds the decomposed form, written by hand rather than by the store.
    writeFile(path(decomposed + QStringLiteral(".json")), document(makeSession(decomposed)));

    const Result<Session> loaded = store.load(precomposed);
    ASSERT_TRUE(loaded.ok()) << text(loaded.error());
    EXPECT_TRUE(TextCompare::same(loaded->name, precomposed));

    ASSERT_TRUE(store.save(makeSession(precomposed, true)).ok());
    // Saving the precomposed name replaces the decomposed file rather than adding a second one.
    EXPECT_EQ(entries().size(), 1);
    EXPECT_TRUE(store.deleteSession(precomposed).ok());
    EXPECT_TRUE(entries().isEmpty());
}

TEST_F(SessionStoreTest, RenamedFileIsListedByItsInnerNameButNotFoundByIt)
{
    ASSERT_TRUE(store.save(makeSession(QStringLiteral("Show"))).ok());
    ASSERT_TRUE(QFile::rename(path(QStringLiteral("Show.json")), path(QStringLiteral("Old.json"))));

    // Listing reports the name stored inside the file, whatever the file is called.
    EXPECT_EQ(store.names(), QStringList{QStringLiteral("Show")});
    // Loading goes by the file name derived from the asked name, so it looks for "Show.json" and
    // fails. The error names that expected file.
    const Result<Session> loaded = store.load(QStringLiteral("Show"));
    ASSERT_FALSE(loaded.ok());
    EXPECT_TRUE(loaded.error().contains(QStringLiteral("“Show.json”"))) << text(loaded.error());
    EXPECT_TRUE(loaded.error().contains(QStringLiteral("No such file"))) << text(loaded.error());
    // Deleting fails the same way and leaves "Old.json" alone.
    EXPECT_FALSE(store.deleteSession(QStringLiteral("Show")).ok());
    EXPECT_EQ(entries(), QStringList{QStringLiteral("Old.json")});
}

TEST_F(SessionStoreTest, ListingReadsOnlySessionFiles)
{
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/X.json")));
    writeFile(path(QStringLiteral("notes.txt")), document(makeSession(QStringLiteral("Notes"))));
    writeFile(path(QStringLiteral("broken.json")), "{\"name\": \"Broken\"}");
    writeFile(path(QStringLiteral("Upper.JSON")), document(makeSession(QStringLiteral("Upper"))));
    writeFile(path(QStringLiteral(".hidden.json")), document(makeSession(QStringLiteral("Hidden"))));
    writeFile(path(QStringLiteral("one.json")), document(makeSession(QStringLiteral("Twice"))));
    writeFile(path(QStringLiteral("two.json")), document(makeSession(QStringLiteral("Twice"))));
    writeFile(path(QStringLiteral("lower.json")), document(makeSession(QStringLiteral("twice"))));
    // A pipe that nobody writes to: reading it the ordinary way would wait for ever.
    ASSERT_EQ(::mkfifo(QFile::encodeName(path(QStringLiteral("pipe.json"))).constData(), 0600), 0);

    // This call must return rather than block on the pipe.
    QStringList listed = store.names();

    // Four names: "Hidden" (a dot-named file is still read), "Upper" (an upper-case extension is
    // accepted), "Twice" once though two files hold it, and "twice" separately, so names differing
    // only in case are not merged. The folder, the .txt file, the broken file and the pipe are all
    // left out.
    EXPECT_EQ(listed.size(), 4) << text(listed.join(QStringLiteral(", ")));
    EXPECT_TRUE(listed.contains(QStringLiteral("Hidden")));
    EXPECT_TRUE(listed.contains(QStringLiteral("Upper")));
    EXPECT_EQ(listed.count(QStringLiteral("Twice")), 1);
    EXPECT_EQ(listed.count(QStringLiteral("twice")), 1);
}

TEST_F(SessionStoreTest, ListingTellsEveryFileItLeavesOutAndWhy)
{
    ASSERT_TRUE(store.save(makeSession(QStringLiteral("Plain"))).ok());
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/Folder.json")));
    // 125 "é" make a file name of 255 bytes with ".json", the most a file name may have; one more
    // is too long, far below the 1,024 characters of a name the list refuses outright.
    const QString widest(125, QChar(0xE9));
    // 125 characters still fit, so this session is listed and can be loaded.
    ASSERT_TRUE(store.save(makeSession(widest)).ok());
    struct Left {
        const char *file;
        QByteArray content;
        // The field's own comment applies to the expected reason for that case.
        QString reason; // empty: the reader's own error, as "it is not a valid session file (…)"
    };
    const QByteArray plain = document(makeSession(QStringLiteral("@")));
    // Swaps the placeholder name "@" in a valid document for another name, so only the name
    // differs from a valid file.
    const auto named = [&](const QString &name) { return QByteArray(plain).replace("\"@\"", "\"" + name.toUtf8() + "\""); };
    QByteArray manyVideos = document(makeSession(QStringLiteral("Many")));
    // Cuts out the first assignment object: from the first "{" after the document's opening brace
    // to the first "}".
    const QByteArray oneVideo = manyVideos.mid(manyVideos.indexOf('{', 1), manyVideos.indexOf('}') - manyVideos.indexOf('{', 1) + 1);
    // Inserts maxAssignments copies before the existing one, giving one video more than the limit.
    for (qsizetype i = 0; i < SessionLimits::maxAssignments; ++i)
        manyVideos.replace("\"assignments\" : [", "\"assignments\" : [" + oneVideo + ",");
    // Latin-1 bytes, an overlong UTF-8 sequence, 300 nested brackets, NaN and an out-of-range
    // number are all refused with the reader's own error.
    const std::vector<Left> cases{
        {"wider.json", named(widest + QChar(0xE9)), QStringLiteral("the session’s name makes a file name longer than 255 bytes")},
        {"long name.json", named(QString(1025, QLatin1Char('n'))), QStringLiteral("the session’s name is longer than 1,024 characters")},
        // Millions of characters: the list must not build them, let alone keep them.
        {"huge name.json", named(QString(8'000'000, QLatin1Char('x'))), QStringLiteral("it holds a text longer than 64 KB")},
        {"many videos.json", manyVideos, QStringLiteral("it holds more than 5,000 videos")},
        {"broken.json", "{\"name\": ", {}},
        {"nan.json", QByteArray(plain).replace("\"volume\" : 1", "\"volume\" : NaN"), {}},
        {"infinite.json", QByteArray(plain).replace("\"volume\" : 1", "\"volume\" : 1e999"), {}},
        {"latin1.json", QByteArray(plain).replace("\"@\"", "\"Caf\xE9\""), {}},
        {"overlong.json", QByteArray(plain).replace("\"@\"", "\"\xC0\xAF\""), {}},
        {"deep.json", QByteArray(plain).replace("\"loop\"", "\"x\" : " + QByteArray(300, '[') + QByteArray(300, ']') + ", \"loop\""), {}},
    };
    QMap<QString, QString> expected;
    for (const Left &c : cases) {
        writeFile(path(QString::fromUtf8(c.file)), c.content);
        expected.insert(QString::fromUtf8(c.file),
                        c.reason.isEmpty() ? QStringLiteral("it is not a valid session file (%1)").arg(SessionJson::read(c.content).error())
                                           : c.reason);
    }

    const SessionStore::Listing listing = store.listing();

    QStringList listed;
    for (const SessionStore::Listed &session : listing.sessions)
        listed.append(session.name);
    // Only the two sessions that can be opened are listed; the ten files above are refused
    // instead.
    EXPECT_EQ(listed, (QStringList{widest, QStringLiteral("Plain")})) << "only what can be opened";
    EXPECT_TRUE(store.load(widest).ok());
    QMap<QString, QString> refused;
    for (const SessionStore::Refused &file : listing.refused)
        refused.insert(file.fileName, file.reason);
    // The "Folder.json" directory appears in neither list.
    EXPECT_EQ(refused, expected) << "each file left out is named with its reason; a folder is no file";
    for (const QString &reason : std::as_const(refused))
        EXPECT_FALSE(reason.contains(QStringLiteral("(it "))) << text(reason);
    // names() gives the same result as the sessions part of listing().
    EXPECT_EQ(store.names(), listed);
}

TEST_F(SessionStoreTest, ListsNamesInNumericCaseInsensitiveOrder)
{
    for (const char *name : {"file 10", "beta", "file 9", "Alpha", "File 2"})
        ASSERT_TRUE(store.save(makeSession(QString::fromUtf8(name))).ok());

    // Case is ignored and digit runs compare as numbers: "File 2" comes before "file 9", which
    // comes before "file 10".
    EXPECT_EQ(store.names(),
              (QStringList{QStringLiteral("Alpha"), QStringLiteral("beta"), QStringLiteral("File 2"),
                           QStringLiteral("file 9"), QStringLiteral("file 10")}));
}

TEST_F(SessionStoreTest, DeleteReportsAMissingFileAndNeverRemovesAFolder)
{
    const Status missing = store.deleteSession(QStringLiteral("Nothing"));
    ASSERT_FALSE(missing.ok());
    // A missing file is reported, not treated as already deleted.
    EXPECT_TRUE(missing.error().contains(QStringLiteral("No such file"))) << text(missing.error());

    // A folder takes the place of the session file, with a file inside it.
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/Show.json")));
    writeFile(path(QStringLiteral("Show.json/keep")), "kept");
    EXPECT_FALSE(store.deleteSession(QStringLiteral("Show")).ok());
    // The folder and its content must survive the refused delete.
    EXPECT_EQ(readFile(path(QStringLiteral("Show.json/keep"))), "kept");
}

TEST_F(SessionStoreTest, LoadPassesTheReadersErrorOn)
{
    ASSERT_TRUE(QDir().mkpath(folder));
    writeFile(path(QStringLiteral("Bad.json")), "[1, 2]");
    const Result<Session> loaded = store.load(QStringLiteral("Bad"));
    ASSERT_FALSE(loaded.ok());
    // The reader's error is passed on word for word, with no prefix added.
    EXPECT_EQ(loaded.error(), SessionJson::read("[1, 2]").error());
}

TEST_F(SessionStoreTest, LoadRefusesAPipe)
{
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_EQ(::mkfifo(QFile::encodeName(path(QStringLiteral("Pipe.json"))).constData(), 0600), 0);
    // A pipe must be refused rather than waited on.
    EXPECT_FALSE(store.load(QStringLiteral("Pipe")).ok());
}

// ---- Limits of a hostile file ---------------------------------------------------------------

struct SizeLimitCase {
    qint64 size;
    qint64 limit;
    bool read;
};
void PrintTo(const SizeLimitCase &c, std::ostream *out) { *out << c.size << " bytes, limit " << c.limit; }
class RegularFileLimitTest : public ::testing::TestWithParam<SizeLimitCase> {};

// Reads the file through RegularFile::read with the case's byte limit.
TEST_P(RegularFileLimitTest, AFileLargerThanTheLimitIsNotRead)
{
    const SizeLimitCase &c = GetParam();
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("f.json"));
    writeFile(path, QByteArray(c.size, 'x'));
    const Result<QByteArray> content = RegularFile::read(path, c.limit);
    EXPECT_EQ(content.ok(), c.read) << text(content.error());
    if (!c.read) {
        // The limit of 2048 bytes is named in the message as "2 kB".
        EXPECT_EQ(text(content.error()), "The file “f.json” couldn’t be opened: it is larger than 2 kB.");
    }
}

// A file of exactly the limit is read and one byte more is refused. An empty file is read, and
// with a limit of -1 a 5000-byte file is read.
INSTANTIATE_TEST_SUITE_P(Table, RegularFileLimitTest, ::testing::Values(
    SizeLimitCase{2048, 2048, true}, SizeLimitCase{2049, 2048, false}, SizeLimitCase{0, 2048, true},
    SizeLimitCase{5000, -1, true}));

TEST_F(SessionStoreTest, ASessionFileBeyondTheSizeLimitIsNeitherListedNorRead)
{
    ASSERT_TRUE(QDir().mkpath(folder));
    // Valid JSON all the same: white space after the document.
    QByteArray big = document(makeSession(QStringLiteral("Big")));
    // Pads with spaces to one byte over maxFileBytes, so only the size, not the content, can cause
    // the refusal.
    big.append(QByteArray(SessionLimits::maxFileBytes + 1 - big.size(), ' '));
    writeFile(path(QStringLiteral("Big.json")), big);
    // Frees the large buffer before the store reads the folder.
    big.clear();
    writeFile(path(QStringLiteral("Small.json")), document(makeSession(QStringLiteral("Small"))));

    EXPECT_EQ(store.names(), QStringList{QStringLiteral("Small")});
    const Result<Session> loaded = store.load(QStringLiteral("Big"));
    ASSERT_FALSE(loaded.ok());
    // load gives the full sentence with the file name and a full stop.
    EXPECT_EQ(text(loaded.error()), "The file “Big.json” couldn’t be opened: it is larger than 64 MB.");
    ASSERT_EQ(store.listing().refused.size(), 1);
    // The listing gives only the short reason, without the file name or the closing full stop.
    EXPECT_EQ(text(store.listing().refused.first().reason), "it is larger than 64 MB");
}

// What the store writes, it lists and opens again: a session beyond a bound, or whose name
// makes a file name longer than a file system allows, is refused before anything is written.
TEST_F(SessionStoreTest, ASaveBeyondTheReadersBoundsIsRefusedAndKeepsTheEarlierFile)
{
    ASSERT_TRUE(store.save(makeSession(QStringLiteral("Show"))).ok());
    const QByteArray before = readFile(path(QStringLiteral("Show.json")));
    Session many = makeSession(QStringLiteral("Show"));
    // One video over the limit.
    many.assignments = QList<Assignment>(SessionLimits::maxAssignments + 1, many.assignments.first());
    Session cues = makeSession(QStringLiteral("Show"));
    // One cue over the limit, each with a fresh identifier.
    cues.cues = QList<LightCue>(SessionLimits::maxCues + 1, LightCue{QUuid::createUuid(), 1, 1});

    // The pairs hold copies, so trimming "many" after the loop does not touch them.
    for (const auto &[session, error] : {std::pair{many, "the session holds more than 5,000 videos"},
                                         std::pair{cues, "the session holds more than 20,000 light cues"}}) {
        const Status saved = store.save(session);
        ASSERT_FALSE(saved.ok());
        EXPECT_EQ(text(saved.error()), error);
        // Each refused save leaves the earlier file's bytes as they were.
        EXPECT_EQ(readFile(path(QStringLiteral("Show.json"))), before);
    }

    const QString tooLong(126, QChar(0xE9)); // 126 characters, 257 bytes as a file name
    const Status named = store.save(makeSession(tooLong));
    ASSERT_FALSE(named.ok());
    EXPECT_EQ(text(named.error()), "the session’s name makes a file name longer than 255 bytes");
    EXPECT_EQ(entries(), QStringList{QStringLiteral("Show.json")});
    // The limit falls between these two: 125 characters, which make 255 bytes with ".json", still
    // fit.
    EXPECT_FALSE(SessionStore::fileNameFits(tooLong));
    EXPECT_TRUE(SessionStore::fileNameFits(tooLong.chopped(1)));

    // At exactly the limit, the session saves, lists and loads back with all its videos.
    many.assignments.removeLast();
    ASSERT_TRUE(store.save(many).ok());
    EXPECT_EQ(store.names(), QStringList{QStringLiteral("Show")});
    EXPECT_EQ(store.load(QStringLiteral("Show"))->assignments.size(), SessionLimits::maxAssignments);
}

// A null character would cut the path short in every system call: "a\0b" would become "a".
TEST_F(SessionStoreTest, NamesWithANullCharacterAreRefused)
{
    // A name with a null character between "a" and "b".
    const QString name = QStringLiteral("a") + QChar(0) + QStringLiteral("b");
    ASSERT_TRUE(store.save(makeSession(QStringLiteral("a"))).ok());
    const QByteArray before = readFile(path(QStringLiteral("a.json")));

    const Status saved = store.save(makeSession(name, true));
    EXPECT_FALSE(saved.ok());
    EXPECT_TRUE(saved.error().contains(QStringLiteral("null character")));
    EXPECT_FALSE(store.load(name).ok());
    EXPECT_FALSE(store.deleteSession(name).ok());
    // hasFile and a fresh index both report no file for this name, even though "a.json" exists.
    EXPECT_FALSE(store.hasFile(name));
    EXPECT_FALSE(store.fileIndex().hasFile(name));
    // The existing "a.json" must not be overwritten by the truncated path.
    EXPECT_EQ(readFile(path(QStringLiteral("a.json"))), before);
    EXPECT_EQ(entries(), QStringList{QStringLiteral("a.json")});
}

TEST(SessionStoreDefaultDirectory, LivesInTheUsersDataFolder)
{
    // Keeps both the value and whether it was set at all, so the environment can be put back
    // exactly.
    const QByteArray saved = qgetenv("XDG_DATA_HOME");
    const bool wasSet = qEnvironmentVariableIsSet("XDG_DATA_HOME");

    // An absolute value is used directly, with the data folder and Sessions appended.
    qputenv("XDG_DATA_HOME", "/srv/data");
    const Result<QString> chosen = SessionStore::defaultDirectory();
    ASSERT_TRUE(chosen.ok());
    EXPECT_EQ(*chosen, QStringLiteral("/srv/data/Halvora Data/Sessions"));

    // A relative XDG_DATA_HOME is invalid: sessions must not follow the working folder.
    qputenv("XDG_DATA_HOME", "relative/data");
    // A relative value is ignored, and the folder falls back to ".local/share" under an absolute
    // home path.
    const Result<QString> fallback = SessionStore::defaultDirectory();
    ASSERT_TRUE(fallback.ok());
    EXPECT_TRUE(QDir::isAbsolutePath(*fallback)) << text(*fallback);
    EXPECT_TRUE(fallback->endsWith(QStringLiteral("/.local/share/Halvora Data/Sessions")))
        << text(*fallback);

    // Restores the earlier value, or unsets the variable if it was not set before, so later tests
    // see the environment they started with.
    if (wasSet)
        qputenv("XDG_DATA_HOME", saved);
    else
        qunsetenv("XDG_DATA_HOME");
}
