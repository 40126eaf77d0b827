// The engine's private steps that tests drive or read directly: making tracks as the engine
// does, the end of an item (normally a player's signal after start()), the cue watermark.
#pragma once

#include "PlayerEngine.h"

struct EngineTestAccess {
    static VideoTrack *makeTrack(PlayerEngine &engine, const QUrl &url) { return engine.makeTrack(url); }
    static void itemEnded(PlayerEngine &engine, MediaPlayer *player) { engine.itemEnded(player); }
    static void recomputeDuration(PlayerEngine &engine) { engine.recomputeDuration(); }
    static void applyPlaylistAssignments(PlayerEngine &engine) { engine.applyPlaylistAssignments(); }
    static double lastCueCheck(const PlayerEngine &engine) { return engine.m_lastCueCheck; }
};
