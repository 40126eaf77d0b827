// Importing exchange files (with the re-finding of their videos and free names) and exporting
// the open session.
#include "ScarceDisk.h"
#include "SessionFixture.h"
#include "SessionLimits.h"
#include "SessionTransfer.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <limits>
#include <ostream>

#include <sys/stat.h>

namespace {

class ImportExportTest : public ::testing::Test {
protected:
    // An exchange file in a folder of its own whose videos were saved under a folder that does
    // not exist here.
    QUrl exchangeFile(const QString &name, const QStringList &videos, const QString &fileName = QStringLiteral("show.hlvsession"))
    {
        QList<Assignment> assignments;
        for (const QString &video : videos)
            assignments.append(SessionFixture::video(QStringLiteral("/Volumes/Show Drive/clips/") + video));
        Session session(name, assignments, true, QList<LightCue>{{QUuid::createUuid(), 4, 2}}, std::nullopt, std::nullopt);
        return writeExchange(session, fileName);
    }

    QUrl writeExchange(const Session &session, const QString &fileName = QStringLiteral("show.hlvsession"))
    {
        // When encoding fails the check fails, but empty bytes are still written so the test can
        // carry on.
        const Result<QByteArray> bytes = SessionTransfer::encode(session);
        EXPECT_TRUE(bytes.ok());
        return writeRaw(bytes.ok() ? *bytes : QByteArray(), fileName);
    }

    // Uses EXPECT rather than ASSERT because gtest's fatal assertions only work in functions that
    // return void.
    QUrl writeRaw(const QByteArray &bytes, const QString &fileName)
    {
        const QString path = transferFolder.filePath(fileName);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return QUrl::fromLocalFile(path);
    }

    // Creates an empty file, with any folders on its path, at a path relative to the exchange
    // file's folder.
    void placeVideo(const QString &relativePath)
    {
        const QString path = transferFolder.filePath(relativePath);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }

    // Queues the file as the open panel's answer before the import asks for it.
    void import(const QUrl &file)
    {
        f.dialogs().openAnswers.append({file});
        f.engine().importSession();
    }

    SessionFixture f;
    QTemporaryDir transferFolder;
};

// ---- Import -------------------------------------------------------------------------------------

TEST_F(ImportExportTest, VideosNextToTheFileImportWithoutAsking)
{
    // Both videos lie next to the exchange file. The import finds them by name and stores their
    // new paths, raises no alert, and opens the session with players ready.
    f.make(Monitors::withExternals(1));
    placeVideo(QStringLiteral("a.mp4"));
    placeVideo(QStringLiteral("b.mp4"));
    import(exchangeFile(QStringLiteral("Tour"), {QStringLiteral("a.mp4"), QStringLiteral("b.mp4")}));

    ASSERT_EQ(f.dialogs().openPanels.size(), 1);
    EXPECT_EQ(f.dialogs().openPanels.at(0).message, QStringLiteral("Choose a Vantelo session file (.hlvsession)"));
    EXPECT_FALSE(f.dialogs().openPanels.at(0).multipleSelection);
    EXPECT_TRUE(f.dialogs().openPanels.at(0).nameFilters.join(QLatin1Char(' ')).contains(QStringLiteral("*.hlvsession")));
    EXPECT_TRUE(f.dialogs().openPanels.at(0).nameFilters.join(QLatin1Char(' ')).contains(QStringLiteral("*.json")));
    EXPECT_TRUE(f.dialogs().alerts.isEmpty());
    EXPECT_EQ(f.engine().message(), QStringLiteral("Imported “Tour”"));
    EXPECT_EQ(f.engine().sessionName(), QStringLiteral("Tour"));
    EXPECT_EQ(f.engine().sessionNames(), QStringList{QStringLiteral("Tour")});
    const Result<Session> stored = f.engine().store().load(QStringLiteral("Tour"));
    ASSERT_TRUE(stored.ok());
    EXPECT_EQ(stored->assignments.at(0).videoPath, transferFolder.filePath(QStringLiteral("a.mp4")));
    EXPECT_EQ(stored->assignments.at(1).videoPath, transferFolder.filePath(QStringLiteral("b.mp4")));
    EXPECT_EQ(f.engine().tracks().size(), 2);
    EXPECT_TRUE(f.engine().tracks().at(0)->player());
    EXPECT_EQ(f.engine().cues().size(), 1);
}

TEST_F(ImportExportTest, MissingVideosAreListedAndSkipKeepsThemMissing)
{
    f.make();
    QStringList videos;
    for (int i = 1; i <= 7; ++i)
        videos.append(QStringLiteral("clip%1.mp4").arg(i));
    // The last name repeats clip1, so eight entries name seven files and the count says 8. The
    // alert text names only clip1 to clip6.
    videos.append(QStringLiteral("clip1.mp4")); // the same file twice counts twice
    // Answer 1 is the second button, Skip, so no folder panel opens and only the session's panel
    // is counted.
    f.dialogs().alertAnswers = {1};
    import(exchangeFile(QStringLiteral("Eight"), videos));

    ASSERT_EQ(f.dialogs().alerts.size(), 1);
    const Dialogs::Alert &alert = f.dialogs().alerts.at(0);
    EXPECT_EQ(alert.message, QStringLiteral("Find the videos"));
    EXPECT_EQ(alert.informativeText,
              QStringLiteral("8 video file(s) were not found on this computer:\nclip1.mp4\nclip2.mp4\nclip3.mp4\n"
                             "clip4.mp4\nclip5.mp4\nclip6.mp4\n\nChoose the folder where they are (subfolders are "
                             "searched too)."));
    EXPECT_EQ(alert.buttons, (QStringList{"Choose Folder…", "Skip"}));
    EXPECT_EQ(f.dialogs().openPanels.size(), 1);
    EXPECT_EQ(f.engine().message(), QStringLiteral("Imported “Eight” · 8 video(s) still missing"));
    EXPECT_EQ(f.engine().sessionName(), QStringLiteral("Eight"));
    EXPECT_EQ(f.engine().tracks().at(0)->problemText(), QStringLiteral("File not found"));
}

TEST_F(ImportExportTest, AChosenFolderIsSearchedWithItsSubfolders)
{
    f.make();
    placeVideo(QStringLiteral("near.mp4"));
    QTemporaryDir library;
    QDir().mkpath(library.filePath(QStringLiteral("2024/june")));
    QFile(library.filePath(QStringLiteral("2024/june/far.mp4"))).open(QIODevice::WriteOnly);

    // Answer 0 is Choose Folder. The second queued answer is the folder panel's. near.mp4 is found
    // beside the file, so the alert counts only far.mp4, which is found two folders below the
    // chosen one.
    f.dialogs().alertAnswers = {0};
    f.dialogs().openAnswers = {{exchangeFile(QStringLiteral("Far"), {QStringLiteral("near.mp4"), QStringLiteral("far.mp4")})},
                               {QUrl::fromLocalFile(library.path())}};
    f.engine().importSession();

    ASSERT_EQ(f.dialogs().openPanels.size(), 2);
    const Dialogs::OpenPanel &folderPanel = f.dialogs().openPanels.at(1);
    EXPECT_TRUE(folderPanel.chooseDirectories);
    EXPECT_EQ(folderPanel.prompt, QStringLiteral("Search Here"));
    EXPECT_EQ(folderPanel.message, QStringLiteral("Folder with the session videos"));
    EXPECT_TRUE(f.dialogs().alerts.at(0).informativeText.startsWith(QStringLiteral("1 video file(s) were not found")));
    EXPECT_EQ(f.engine().message(), QStringLiteral("Imported “Far”"));
    const Result<Session> stored = f.engine().store().load(QStringLiteral("Far"));
    EXPECT_EQ(stored->assignments.at(0).videoPath, transferFolder.filePath(QStringLiteral("near.mp4")));
    EXPECT_EQ(stored->assignments.at(1).videoPath, library.filePath(QStringLiteral("2024/june/far.mp4")));
}

TEST_F(ImportExportTest, ACancelledFolderPanelKeepsTheFirstSearch)
{
    f.make();
    placeVideo(QStringLiteral("near.mp4"));
    // Choose Folder is picked but no answer is queued for the folder panel. The panel still opens,
    // and nothing new is found.
    f.dialogs().alertAnswers = {0};
    import(exchangeFile(QStringLiteral("Half"), {QStringLiteral("near.mp4"), QStringLiteral("far.mp4")}));
    EXPECT_EQ(f.dialogs().openPanels.size(), 2);
    EXPECT_EQ(f.engine().message(), QStringLiteral("Imported “Half” · 1 video(s) still missing"));
    EXPECT_EQ(f.engine().store().load(QStringLiteral("Half"))->assignments.at(0).videoPath,
              transferFolder.filePath(QStringLiteral("near.mp4")));
}

struct NameCase {
    const char *what;
    const char *inside;
    const char *stored; // already stored before the import, "" for none
    const char *imported;
};

void PrintTo(const NameCase &c, std::ostream *out) { *out << c.what; }

class ImportNameTest : public ImportExportTest, public ::testing::WithParamInterface<NameCase> {};

// The stored session has no cues while the imported one has one. An empty cue list on the stored
// name afterwards shows that the import wrote elsewhere.
TEST_P(ImportNameTest, StoresUnderAFreeName)
{
    const NameCase &c = GetParam();
    f.make();
    if (*c.stored)
        f.store(Session(QString::fromUtf8(c.stored), {}, false, std::nullopt, std::nullopt, std::nullopt));
    import(exchangeFile(QString::fromUtf8(c.inside), {}));
    const QString expected = QString::fromUtf8(c.imported);
    EXPECT_EQ(f.engine().message(), QStringLiteral("Imported “") + expected + QStringLiteral("”"));
    EXPECT_EQ(f.engine().sessionName(), expected);
    EXPECT_TRUE(f.engine().sessionNames().contains(expected));
    if (*c.stored) {
        EXPECT_TRUE(f.engine().store().load(QString::fromUtf8(c.stored))->cues.value_or(QList<LightCue>()).isEmpty())
            << "left alone";
    }
}

// "/" and ":" become "-". A blank name becomes "Imported Session". The demo names get " Copy".
// Taken names are compared without regard to case: "TOUR" blocks "Tour", giving "Tour 2", and
// "demo playlist copy" blocks "Demo Playlist Copy", giving "Copy 2".
INSTANTIATE_TEST_SUITE_P(Table, ImportNameTest, ::testing::Values(
    NameCase{"kept", "Tour", "", "Tour"},
    NameCase{"cleaned", "A/B: live", "", "A-B- live"},
    NameCase{"blank", "   ", "", "Imported Session"},
    NameCase{"the demo's name", "demo show", "", "demo show Copy"},
    NameCase{"the other demo's name, taken too", "Demo Playlist", "demo playlist copy", "Demo Playlist Copy 2"},
    NameCase{"a stored name", "Tour", "TOUR", "Tour 2"}));

TEST_F(ImportExportTest, AFileThatHoldsAnotherNameIsNeverOverwritten)
{
    f.make();
    f.store(Session(QStringLiteral("Inner"), {}, false, std::nullopt, std::nullopt, std::nullopt));
    // After the rename, Tour's file holds a session named Inner. The import must still pass over
    // that file name and leave its bytes as they were.
    ASSERT_TRUE(QFile::rename(f.storedPath(QStringLiteral("Inner")), f.storedPath(QStringLiteral("Tour"))));
    const QByteArray before = f.storedBytes(QStringLiteral("Tour"));
    import(exchangeFile(QStringLiteral("Tour"), {}));
    EXPECT_EQ(f.engine().message(), QStringLiteral("Imported “Tour 2”"));
    EXPECT_EQ(f.storedBytes(QStringLiteral("Tour")), before);
}

struct NotSessionCase {
    const char *what;
    const char *content;
};

void PrintTo(const NotSessionCase &c, std::ostream *out) { *out << c.what; }

class NotASessionTest : public ImportExportTest, public ::testing::WithParamInterface<NotSessionCase> {};

TEST_P(NotASessionTest, IsReportedAndChangesNothing)
{
    f.make();
    // Saving first gives a name and a store to check as unchanged after each rejected file.
    f.engine().saveSession(QStringLiteral("Open"));
    import(writeRaw(QByteArray(GetParam().content), QStringLiteral("bad.hlvsession")));
    EXPECT_EQ(f.engine().message(), QStringLiteral("This is not a Vantelo session file"));
    EXPECT_EQ(f.engine().sessionName(), QStringLiteral("Open"));
    EXPECT_EQ(f.engine().store().names(), QStringList{QStringLiteral("Open")});
}

INSTANTIATE_TEST_SUITE_P(Table, NotASessionTest, ::testing::Values(
    NotSessionCase{"an array", "[{\"name\":\"x\"}]"},
    NotSessionCase{"a bad scaling word",
                   "{\"version\":1,\"name\":\"x\",\"loop\":false,\"assignments\":[{\"videoPath\":\"/a.mp4\","
                   "\"volume\":1,\"muted\":false,\"scaling\":\"zoom\"}]}"},
    NotSessionCase{"not JSON", "hello"},
    NotSessionCase{"empty", ""}));

TEST_F(ImportExportTest, AFileBeyondTheLimitsIsRefusedAndNothingIsStored)
{
    f.make();
    f.engine().saveSession(QStringLiteral("Open"));

    // One cue more than the program writes, as a file made elsewhere may hold.
    QByteArray many = SessionTransfer::encode(Session(QStringLiteral("Many"), {}, false,
                                                      QList<LightCue>(SessionLimits::maxCues, LightCue{QUuid::createUuid(), 1, 1}),
                                                      std::nullopt, std::nullopt)).value();
    many.replace("\"cues\" : [", R"("cues" : [{"button": 1, "id": "5C0E6A1B-3D2F-4E8A-9B7C-1D2E3F4A5B6C", "time": 0},)");
    import(writeRaw(many, QStringLiteral("many.hlvsession")));
    EXPECT_EQ(f.engine().message(), QStringLiteral("Couldn’t open “many.hlvsession”: it holds more than 20,000 light cues"));

    QByteArray big = SessionTransfer::encode(Session(QStringLiteral("Big"), {}, false, std::nullopt, std::nullopt, std::nullopt)).value();
    // Pads the valid file with spaces to maxFileBytes + 1 bytes, one past the limit.
    big.append(QByteArray(SessionLimits::maxFileBytes + 1 - big.size(), ' '));
    import(writeRaw(big, QStringLiteral("big.hlvsession")));
    EXPECT_EQ(f.engine().message(),
              QStringLiteral("Couldn’t open “big.hlvsession”: The file “big.hlvsession” couldn’t be opened: it is larger than 64 MB."));

    EXPECT_EQ(f.engine().sessionName(), QStringLiteral("Open"));
    EXPECT_EQ(f.engine().store().names(), QStringList{QStringLiteral("Open")});
}

TEST_F(ImportExportTest, OnlyLocalRegularFilesAreRead)
{
    f.make();
    const QString fifo = transferFolder.filePath(QStringLiteral("pipe.hlvsession"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // A FIFO, a folder and a remote URL all get the same refusal. The message is cleared before
    // each import so each check sees its own result.
    for (const QUrl &url : {QUrl::fromLocalFile(fifo), QUrl::fromLocalFile(transferFolder.path()),
                            QUrl(QStringLiteral("https://example.com/show.hlvsession"))}) {
        f.engine().setMessage(QString());
        import(url);
        EXPECT_EQ(f.engine().message(), QStringLiteral("This is not a Vantelo session file")) << url.toString().toStdString();
    }
}

TEST_F(ImportExportTest, CancellingThePanelChangesNothing)
{
    f.make();
    f.engine().setMessage(QStringLiteral("before"));
    // No answer is queued for the open panel, so the panel yields nothing. The earlier message
    // must stay and no alert may appear.
    f.engine().importSession();
    EXPECT_EQ(f.engine().message(), QStringLiteral("before"));
    EXPECT_TRUE(f.dialogs().alerts.isEmpty());
}

TEST_F(ImportExportTest, AStoreThatCannotSaveReportsAndOpensNothing)
{
    f.make();
    // A file where the session folder should be.
    QFile blocker(f.sessionsPath());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    import(exchangeFile(QStringLiteral("Tour"), {}));
    EXPECT_TRUE(f.engine().message().startsWith(QStringLiteral("Couldn’t import: "))) << f.engine().message().toStdString();
    EXPECT_EQ(f.engine().sessionName(), QString());
    EXPECT_TRUE(f.engine().sessionNames().isEmpty());
}

// ---- Export -------------------------------------------------------------------------------------

TEST_F(ImportExportTest, ExportWritesExactlyTheStoredFile)
{
    f.make(Monitors::withExternals(1));
    f.add({QStringLiteral("a.mp4")});
    f.engine().saveSession(QStringLiteral("Tour"));
    f.add({QStringLiteral("b.mp4")}); // not yet saved: the export saves it first
    // The target already holds other bytes, which the export must replace with exactly the bytes
    // of the stored file.
    const QString target = transferFolder.filePath(QStringLiteral("out.hlvsession"));
    QFile old(target);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("an older export");
    old.close();
    f.dialogs().saveAnswers = {QUrl::fromLocalFile(target)};

    f.engine().exportSession();

    ASSERT_EQ(f.dialogs().savePanels.size(), 1);
    const Dialogs::SavePanel &panel = f.dialogs().savePanels.at(0);
    EXPECT_EQ(panel.suggestedName, QStringLiteral("Tour.hlvsession"));
    EXPECT_EQ(panel.defaultSuffix, QStringLiteral("hlvsession"));
    EXPECT_EQ(panel.message, QStringLiteral("Export “Tour” — videos are not included; keep them next to this file or "
                                            "point to them on import."));
    EXPECT_EQ(f.engine().message(), QStringLiteral("Exported “Tour” → out.hlvsession"));
    QFile written(target);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray bytes = written.readAll();
    EXPECT_EQ(bytes, f.storedBytes(QStringLiteral("Tour")));
    EXPECT_EQ(SessionTransfer::decode(bytes)->assignments.size(), 2);
}

TEST_F(ImportExportTest, AnExportOnAFullDiskKeepsTheEarlierFileAndSaysSo)
{
    ScarceDisk disk(transferFolder.filePath(QStringLiteral("disk")));
    f.make(Monitors::withExternals(1));
    f.add({QStringLiteral("a.mp4"), QStringLiteral("b.mp4")});
    f.engine().saveSession(QStringLiteral("Tour"));
    const QString target = transferFolder.filePath(QStringLiteral("disk/out.hlvsession"));
    QFile old(target);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("an older export");
    old.close();
    f.dialogs().saveAnswers = {QUrl::fromLocalFile(target)};
    // The disk is filled while the panel is open, after the session was saved, so only the
    // export's write runs out of room. The error text depends on what ScarceDisk stands on. The
    // earlier file must survive whole.
    f.dialogs().whileSavePanelIsOpen = [&disk] { disk.leaveRoom(0); };

    f.engine().exportSession();

    EXPECT_EQ(f.engine().message(), QStringLiteral("Couldn’t export: ")
                                        + QLatin1String(disk.isFileSystem() ? "No space left on device" : "File too large"));
    QFile kept(target);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("an older export"));
}

TEST_F(ImportExportTest, TheSuggestedNameFollowsTheFileNameRule)
{
    f.make();
    // The session is stored as ".A-B", and the suggested file name gets a leading underscore. No
    // save answer is queued, so the export stops at the panel.
    f.engine().saveSession(QStringLiteral(".A/B"));
    f.engine().exportSession();
    ASSERT_EQ(f.dialogs().savePanels.size(), 1);
    EXPECT_EQ(f.dialogs().savePanels.at(0).suggestedName, QStringLiteral("_.A-B.hlvsession"));
    // Cancelled: the session is stored anyway, and the save's words stay.
    EXPECT_EQ(f.engine().message(), QStringLiteral("Saved “.A-B” · 0 videos"));
}

TEST_F(ImportExportTest, AnUnnamedSessionAsksForANameFirst)
{
    f.make();
    f.engine().exportSession();
    EXPECT_EQ(f.engine().message(), QStringLiteral("Save the session first (Ctrl+S), then export"));
    EXPECT_TRUE(f.engine().showSaveAsSheet());
    EXPECT_TRUE(f.dialogs().savePanels.isEmpty());
}

TEST_F(ImportExportTest, AnOpenDemoCannotBeExported)
{
    f.fillDemo({QStringLiteral("d.mp4")});
    f.make(Monitors::withExternals(1));
    f.engine().loadDemo(true);
    f.engine().exportSession();
    EXPECT_EQ(f.engine().message(), QStringLiteral("Couldn’t read the session to export"));
    EXPECT_TRUE(f.dialogs().savePanels.isEmpty());
    EXPECT_TRUE(f.engine().store().names().isEmpty());
}

TEST_F(ImportExportTest, AFailedSaveExportsNothing)
{
    f.make();
    VideoTrack *track = f.add({QStringLiteral("a.mp4")}).at(0);
    f.engine().saveSession(QStringLiteral("Tour"));
    // A NaN volume makes the save that comes before the export fail. No panel opens and no file is
    // written.
    track->setVolume(std::numeric_limits<float>::quiet_NaN());
    f.dialogs().saveAnswers = {QUrl::fromLocalFile(transferFolder.filePath(QStringLiteral("out.hlvsession")))};

    f.engine().exportSession();

    EXPECT_TRUE(f.engine().message().startsWith(QStringLiteral("Couldn’t save: "))) << f.engine().message().toStdString();
    EXPECT_TRUE(f.dialogs().savePanels.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(transferFolder.filePath(QStringLiteral("out.hlvsession"))));
}

TEST_F(ImportExportTest, AWriteThatFailsIsReported)
{
    f.make();
    f.engine().saveSession(QStringLiteral("Tour"));
    // The chosen folder does not exist, so the write fails after the panel.
    f.dialogs().saveAnswers = {QUrl::fromLocalFile(transferFolder.filePath(QStringLiteral("no/such/folder/x.hlvsession")))};
    f.engine().exportSession();
    EXPECT_TRUE(f.engine().message().startsWith(QStringLiteral("Couldn’t export: "))) << f.engine().message().toStdString();
}

TEST_F(ImportExportTest, AnExportedFileImportsAgainNextToTheOriginal)
{
    f.make(Monitors::withExternals(1));
    f.add({QStringLiteral("a.mp4")});
    f.engine().saveSession(QStringLiteral("Tour"));
    // Exports next to itself, then imports that file. "Tour" is taken, so the copy is stored as
    // "Tour 2" with assignments equal to the original's.
    const QUrl exported = QUrl::fromLocalFile(transferFolder.filePath(QStringLiteral("Tour.hlvsession")));
    f.dialogs().saveAnswers = {exported};
    f.engine().exportSession();
    import(exported);
    EXPECT_EQ(f.engine().message(), QStringLiteral("Imported “Tour 2”"));
    EXPECT_EQ(f.engine().sessionNames(), (QStringList{"Tour", "Tour 2"}));
    EXPECT_EQ(f.engine().store().load(QStringLiteral("Tour 2"))->assignments,
              f.engine().store().load(QStringLiteral("Tour"))->assignments);
}

} // namespace
