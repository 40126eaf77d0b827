// The playlist's decisions that the bar, the cards and the list rows share: whether Next can
// step, and what a click on an item does.
#pragma once

#include <QtGlobal>

namespace PlaylistRules {

// Next steps before the last video, and from the last one back to the first only with loop
// on. Signed: with no videos the last index is -1, and Next stays disabled.
bool nextEnabled(qint64 playlistIndex, qint64 trackCount, bool loop);

struct Click {
    enum class Action { none, play, playItem };
    Action action = Action::none;
    bool autoplay = false; // for playItem

    friend bool operator==(const Click &, const Click &) = default;
};

// A click on the item at `position` (-1 when its track is no longer listed). Outside a
// playlist nothing happens; the current item starts when paused and is left alone while it
// plays; another item becomes current, starting at once while playing or live.
Click clickOnItem(bool isPlaylist, qint64 position, qint64 playlistIndex, bool isPlaying, bool screensLive);

} // namespace PlaylistRules
