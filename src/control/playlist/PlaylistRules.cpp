/*
 * Decides whether Next is available and what a click does purely from the values passed in,
 * keeping no state between calls.
 */
#include "PlaylistRules.h"

namespace PlaylistRules {

bool nextEnabled(qint64 playlistIndex, qint64 trackCount, bool loop)
{
    return playlistIndex < trackCount - 1 || loop;
}

Click clickOnItem(bool isPlaylist, qint64 position, qint64 playlistIndex, bool isPlaying, bool screensLive)
{
    if (!isPlaylist || position < 0)
        return {};
    if (position == playlistIndex)
        return isPlaying ? Click{} : Click{Click::Action::play, false};
    return {Click::Action::playItem, isPlaying || screensLive};
}

} // namespace PlaylistRules
