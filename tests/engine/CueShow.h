// A show on fakes for the light-cue tests: one shown video whose player runs in step with the
// fake clock, and a log of every note pressed with the master time at which it left.
#pragma once

#include "EngineFixture.h"
#include "EngineTestAccess.h"

#include <QList>

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

struct FiredNote {
    int note;
    double at; // master seconds
    friend bool operator==(const FiredNote &, const FiredNote &) = default;
    friend void PrintTo(const FiredNote &f, std::ostream *out) { *out << "note " << f.note << " @" << f.at; }
};

// Button b sends note 59 + b unless the test changes the notes.
inline int noteOf(int button)
{
    return 59 + button;
}

inline LightCue cueAt(double time, qint64 button)
{
    return LightCue{QUuid::createUuid(), time, button};
}

class CueShow {
public:
    explicit CueShow(double duration = 60)
    {
        engine = &fixture.make();
        track = fixture.addTrack(QStringLiteral("show.mp4"));
        fixture.showOnScreen(track);
        player = EngineFixture::fake(track);
        player->setReady(duration);
        processEvents();
        engine->setDuration(duration);
        player->setClockNow(m_clockNs);
    }

    // The master starts running at `from` without a synchronised start: the watermark stays.
    void runFrom(double from)
    {
        player->setCurrentTime(from);
        player->play();
        engine->setIsPlaying(true);
    }

    // The transport's way: seek (a synchronised start while playing) and play; the seeks and
    // prerolls of a start report within the next step of run().
    void seek(double to) { engine->seekTo(to); }
    void play() { engine->play(); }

    // Moves the fake clock, the players' clock and the master together in 1 ms steps; the MIDI
    // output sends what its schedule holds for the players' clock. Each step sets the master to
    // the time it has at the end of the step, so that work due within the step sees it. A player
    // started at a clock time stands until then, as a real one waits for its common instant; at
    // its end it stops and reports the end of the item.
    void run(double seconds)
    {
        const int steps = int(std::lround(seconds * 1000));
        for (int i = 0; i < steps; ++i) {
            if (engine->busy()) {
                player->completeAll(); // the seek
                player->completeAll(); // the preroll it asked for
            }
            m_clockNs += 1'000'000;
            player->setClockNow(m_clockNs);
            const bool waiting = !player->starts.isEmpty() && m_clockNs <= player->starts.last();
            if (player->isPlaying() && !waiting)
                player->setCurrentTime(player->currentTime() + 0.001);
            fixture.clock.advance(0.001);
            fixture.midi.advanceTo(m_clockNs);
            QCoreApplication::processEvents(); // the engine hears of what was sent
            collect();
            if (player->isPlaying() && player->currentTime() >= player->duration()) {
                player->reachEnd();
                EngineTestAccess::itemEnded(*engine, player);
            }
        }
    }

    // Presses made outside run() (by hand), logged at the master's time.
    void collect()
    {
        const auto &presses = fixture.midi.presses;
        while (m_seen < presses.size())
            fired.append({presses.at(m_seen++).note, player->currentTime()});
    }


    EngineFixture fixture;
    PlayerEngine *engine = nullptr;
    VideoTrack *track = nullptr;
    FakeMediaPlayer *player = nullptr;
    QList<FiredNote> fired;

private:
    qint64 m_clockNs = 5'000'000'000;
    qsizetype m_seen = 0;
};

// Firing times are exact to the 1 ms step of CueShow::run().
inline ::testing::AssertionResult sameFirings(const QList<FiredNote> &actual, const QList<FiredNote> &expected)
{
    bool same = actual.size() == expected.size();
    for (qsizetype i = 0; same && i < actual.size(); ++i)
        same = actual[i].note == expected[i].note && std::abs(actual[i].at - expected[i].at) < 0.0015;
    if (same)
        return ::testing::AssertionSuccess();
    auto failure = ::testing::AssertionFailure() << "fired:";
    for (const FiredNote &f : actual)
        failure << " " << f.note << "@" << f.at;
    failure << " expected:";
    for (const FiredNote &f : expected)
        failure << " " << f.note << "@" << f.at;
    return failure;
}
