// The open session at quit, on an engine of fakes: a quit someone answers stores it or, when it
// can't be stored, asks whether to quit anyway with staying the default; the quit step then
// stores nothing again and says on standard error what became of it.
#include "SaveOnQuit.h"

#include "EngineFixture.h"
#include "SessionLimits.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

class SaveOnQuitTest : public ::testing::Test {
protected:
    SaveOnQuitTest() : engine(fixture.make()) {}

    // A stored show whose one video then wants more monitors than its file could hold in JSON
    // values: a bound that only the written form shows.
    void makeUnsavable()
    {
        VideoTrack *track = fixture.addTrack(QStringLiteral("a.mp4"));
        engine.saveSession(QStringLiteral("Matinee"));
        ASSERT_EQ(engine.sessionName(), QStringLiteral("Matinee"));
        stored = storedBytes();
        ASSERT_FALSE(stored.isEmpty());
        const ScreenKey gone{99, QStringLiteral("Gone"), 800, 600, 0};
        track->setExtraTargets(QList<ScreenKey>(SessionLimits::maxValues / 6, gone));
    }
    QString storedPath() const { return engine.store().directory() + QStringLiteral("/Matinee.json"); }
    QByteArray storedBytes() const
    {
        QFile file(storedPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Dates the stored file back a day: a write after this gives it the time of the write.
    void backdate() const
    {
        QFile file(storedPath());
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(yesterday, QFileDevice::FileModificationTime));
    }
    bool rewritten() const { return QFileInfo(storedPath()).lastModified() != yesterday; }

    EngineFixture fixture;
    PlayerEngine &engine;
    SaveOnQuit quit{engine, fixture.dialogs};
    QByteArray stored;
    const QDateTime yesterday = QDateTime::currentDateTime().addDays(-1);
};

const QString valuesReason = QStringLiteral("the session’s file would hold more than 250,000 JSON values");
const QString lostLine = QStringLiteral("Vantelo: Couldn’t save “Matinee” at quit: ") + valuesReason
    + QStringLiteral(". The changes since it was last saved are lost.\n");
const QString savedOverdue = QStringLiteral("Vantelo: quitting took too long after the session was saved; ending now\n");
const QString plainOverdue = QStringLiteral("Vantelo: quitting took too long; ending now\n");

TEST_F(SaveOnQuitTest, ASessionThatCannotBeSavedAsksWithStayingTheDefault)
{
    makeUnsavable();
    fixture.dialogs.alertAnswers = {1};
    EXPECT_FALSE(quit.confirm()) << "Cancel keeps the program running";
    ASSERT_EQ(fixture.dialogs.alerts.size(), 1);
    const Dialogs::Alert &alert = fixture.dialogs.alerts.first();
    EXPECT_EQ(alert.message, QStringLiteral("Couldn’t save “Matinee”"));
    EXPECT_EQ(alert.informativeText,
              QStringLiteral("The session’s file would hold more than 250,000 JSON values. If you quit now, the "
                             "changes since the session was last saved are lost."));
    EXPECT_EQ(alert.buttons, (QStringList{QStringLiteral("Quit Anyway"), QStringLiteral("Cancel")}));
    EXPECT_EQ(alert.defaultButton, 1) << "Return must keep the changes: Cancel is the default";
    EXPECT_EQ(engine.message(), QStringLiteral("Couldn’t save: ") + valuesReason);
    EXPECT_EQ(storedBytes(), stored) << "the last saved file stays";
    EXPECT_EQ(engine.sessionName(), QStringLiteral("Matinee"));

    fixture.dialogs.alertAnswers = {0};
    EXPECT_TRUE(quit.confirm()) << "Quit Anyway";
    EXPECT_EQ(fixture.dialogs.alerts.size(), 2);
    EXPECT_EQ(quit.finish().toStdString(), lostLine.toStdString());
    EXPECT_EQ(quit.overdueLine().toStdString(), plainOverdue.toStdString());
    EXPECT_EQ(storedBytes(), stored);
}

// A quit by a signal or an automated run's end: nobody asked, and standard error says only what
// happened, also when the teardown that follows overruns.
TEST_F(SaveOnQuitTest, TheQuitStepAloneSaysWhatBecameOfTheSession)
{
    EXPECT_TRUE(quit.finish().isEmpty()) << "unnamed: nothing to store";
    EXPECT_EQ(quit.overdueLine().toStdString(), plainOverdue.toStdString());

    makeUnsavable();
    SaveOnQuit failing{engine, fixture.dialogs};
    EXPECT_EQ(failing.finish().toStdString(), lostLine.toStdString());
    EXPECT_EQ(failing.overdueLine().toStdString(), plainOverdue.toStdString()) << "it was not saved";
    EXPECT_TRUE(fixture.dialogs.alerts.isEmpty());
}

// The asking stores the session; the quit step that follows writes it no second time.
TEST_F(SaveOnQuitTest, AQuitWritesTheSessionOnce)
{
    fixture.addTrack(QStringLiteral("a.mp4"));
    engine.saveSession(QStringLiteral("Matinee"));
    fixture.addTrack(QStringLiteral("b.mp4"));
    backdate();
    EXPECT_TRUE(quit.confirm());
    EXPECT_TRUE(rewritten()) << "stored before anything closes";
    EXPECT_TRUE(storedBytes().contains("b.mp4"));
    backdate();
    EXPECT_TRUE(quit.finish().isEmpty());
    EXPECT_FALSE(rewritten()) << "the quit step wrote the session a second time";
    EXPECT_EQ(quit.overdueLine().toStdString(), savedOverdue.toStdString());
    EXPECT_TRUE(fixture.dialogs.alerts.isEmpty());
}

// A quit agreed to that does not come (an update's script did not start): the program runs on,
// and its quit step later stores what changed meanwhile.
TEST_F(SaveOnQuitTest, AQuitCalledOffLeavesTheNextQuitStepToStore)
{
    fixture.addTrack(QStringLiteral("a.mp4"));
    engine.saveSession(QStringLiteral("Matinee"));
    EXPECT_TRUE(quit.confirm());
    quit.forget();
    fixture.addTrack(QStringLiteral("c.mp4"));
    EXPECT_TRUE(quit.finish().isEmpty());
    EXPECT_TRUE(storedBytes().contains("c.mp4"));
}

TEST_F(SaveOnQuitTest, ASessionWithoutNameOrADemoQuitsWithoutAsking)
{
    EXPECT_TRUE(quit.confirm()) << "unnamed";
    fixture.videoFile(QStringLiteral("Demo 1.mp4")); // the demo's video
    engine.loadSession(QStringLiteral("Demo Show"));
    ASSERT_TRUE(engine.isDemo());
    SaveOnQuit demo{engine, fixture.dialogs};
    EXPECT_TRUE(demo.confirm()) << "an open demo is not stored";
    EXPECT_TRUE(demo.finish().isEmpty());
    EXPECT_EQ(demo.overdueLine().toStdString(), plainOverdue.toStdString());
    EXPECT_TRUE(fixture.dialogs.alerts.isEmpty());
}

} // namespace
