// An engine on fakes with shown tracks made the engine's way, and the steps that let a
// synchronised start's seeks and prerolls report.
#pragma once

#include "EngineFixture.h"
#include "EngineTestAccess.h"
#include "OutputDisplay.h"

#include <gtest/gtest.h>

class TransportFixture : public ::testing::Test {
protected:
    void SetUp() override { fixture.make(); }

    PlayerEngine &engine() { return *fixture.engine; }

    static FakeMediaPlayer *fake(VideoTrack *track) { return EngineFixture::fake(track); }

    static OutputTarget screenTarget(int index)
    {
        OutputTarget target;
        target.key = ScreenKey{quint32(10 + index), QStringLiteral("Monitor"), 1920, 1080, index};
        target.shortTitle = QStringLiteral("Screen %1").arg(index + 2);
        target.frame = QRect(1440 + 1920 * index, 0, 1920, 1080);
        return target;
    }

    // A track made as the engine makes them (its readiness recomputes the duration), listed last.
    VideoTrack *track(const QString &name)
    {
        VideoTrack *made = EngineTestAccess::makeTrack(engine(), fixture.videoFile(name));
        engine().appendTrack(made);
        return made;
    }

    // A track with a primary window on monitor `screen` whose player is ready.
    VideoTrack *shown(const QString &name, double duration, int screen = 0)
    {
        VideoTrack *made = track(name);
        FakeOutputDisplay *window = fixture.showOnScreen(made, screenTarget(screen).frame);
        window->setPlayer(made->player());
        made->setResolved(screenTarget(screen));
        fake(made)->setReady(duration);
        processEvents();
        return made;
    }

    // A track with a primary window on monitor `screen` whose player is still opening.
    VideoTrack *opening(const QString &name, int screen = 0)
    {
        VideoTrack *made = track(name);
        fixture.showOnScreen(made, screenTarget(screen).frame)->setPlayer(made->player());
        made->setResolved(screenTarget(screen));
        return made;
    }

    // The player of `track` opens now, `duration` seconds long (its report arrives queued).
    static void opens(VideoTrack *track, double duration)
    {
        fake(track)->setReady(duration);
        processEvents();
    }

    QList<FakeMediaPlayer *> players() const
    {
        QList<FakeMediaPlayer *> list;
        for (const QPointer<FakeMediaPlayer> &player : fixture.players.made) {
            if (player)
                list.append(player);
        }
        return list;
    }

    // Lets every held seek report, then every preroll that those reports asked for.
    void settle()
    {
        for (int round = 0; round < 2; ++round) {
            for (FakeMediaPlayer *player : players())
                player->completeAll();
        }
    }

    double watermark() const { return EngineTestAccess::lastCueCheck(*fixture.engine); }

    EngineFixture fixture;
};
