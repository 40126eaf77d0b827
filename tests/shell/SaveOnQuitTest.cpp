// The open session at quit, on an engine of fakes: the operator's quit stores it or, when it
// can't be stored, asks whether to quit anyway; the quit step says a failure on standard error.
#include "SaveOnQuit.h"

#include "EngineFixture.h"
#include "SessionLimits.h"

#include <QFile>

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
    QByteArray storedBytes() const
    {
        QFile file(engine.store().directory() + QStringLiteral("/Matinee.json"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    EngineFixture fixture;
    PlayerEngine &engine;
    QByteArray stored;
};

const QString valuesReason = QStringLiteral("the session’s file would hold more than 250,000 JSON values");

TEST_F(SaveOnQuitTest, ASessionThatCannotBeSavedAsksAndCancelStays)
{
    makeUnsavable();
    fixture.dialogs.alertAnswers = {1};
    EXPECT_FALSE(SaveOnQuit::confirm(engine, fixture.dialogs)) << "Cancel keeps the program running";
    ASSERT_EQ(fixture.dialogs.alerts.size(), 1);
    const Dialogs::Alert &alert = fixture.dialogs.alerts.first();
    EXPECT_EQ(alert.message, QStringLiteral("Couldn’t save “Matinee”"));
    EXPECT_EQ(alert.informativeText,
              QStringLiteral("The session’s file would hold more than 250,000 JSON values. If you quit now, the "
                             "changes since the session was last saved are lost."));
    EXPECT_EQ(alert.buttons, (QStringList{QStringLiteral("Quit Anyway"), QStringLiteral("Cancel")}));
    EXPECT_EQ(engine.message(), QStringLiteral("Couldn’t save: ") + valuesReason);
    EXPECT_EQ(storedBytes(), stored) << "the last saved file stays";
    EXPECT_EQ(engine.sessionName(), QStringLiteral("Matinee"));

    fixture.dialogs.alertAnswers = {0};
    EXPECT_TRUE(SaveOnQuit::confirm(engine, fixture.dialogs)) << "Quit Anyway";
    EXPECT_EQ(fixture.dialogs.alerts.size(), 2);
    EXPECT_EQ(SaveOnQuit::save(engine),
              QStringLiteral("Vantelo: Couldn’t save “Matinee” at quit: ") + valuesReason
                  + QStringLiteral(". The changes since it was last saved are lost.\n"));
    EXPECT_EQ(storedBytes(), stored);
}

TEST_F(SaveOnQuitTest, ASessionThatSavesOrHasNoNameQuitsWithoutAsking)
{
    EXPECT_TRUE(SaveOnQuit::confirm(engine, fixture.dialogs)) << "unnamed";
    EXPECT_TRUE(SaveOnQuit::save(engine).isEmpty());

    fixture.addTrack(QStringLiteral("a.mp4"));
    engine.saveSession(QStringLiteral("Matinee"));
    fixture.addTrack(QStringLiteral("b.mp4"));
    EXPECT_TRUE(SaveOnQuit::confirm(engine, fixture.dialogs));
    EXPECT_TRUE(storedBytes().contains("b.mp4")) << "stored before the program ends";
    fixture.addTrack(QStringLiteral("c.mp4"));
    EXPECT_TRUE(SaveOnQuit::save(engine).isEmpty());
    EXPECT_TRUE(storedBytes().contains("c.mp4"));
    EXPECT_TRUE(fixture.dialogs.alerts.isEmpty());

    engine.loadSession(QStringLiteral("Demo Show"));
    ASSERT_TRUE(engine.isDemo());
    EXPECT_TRUE(SaveOnQuit::confirm(engine, fixture.dialogs)) << "an open demo is not stored";
    EXPECT_TRUE(fixture.dialogs.alerts.isEmpty());
}

} // namespace
