// The engine's transport: play, pause, stop and seek, the synchronised start of the shown
// players, the master clock, the end of items, playlist takes and the synchronisation report.
#include "PlayerEngine.h"

#include "MediaPlayer.h"

void PlayerEngine::play()
{
}

void PlayerEngine::pause()
{
    for (VideoTrack *track : tracks()) {
        if (MediaPlayer *player = track->player())
            player->pause();
    }
    setIsPlaying(false);
}

void PlayerEngine::togglePlay()
{
}

void PlayerEngine::stop()
{
}

void PlayerEngine::seekTo(double seconds)
{
    Q_UNUSED(seconds);
}

void PlayerEngine::nextItem()
{
}

void PlayerEngine::previousItem()
{
}

void PlayerEngine::playItem(int index, bool autoplay)
{
    Q_UNUSED(index);
    Q_UNUSED(autoplay);
}

VideoTrack *PlayerEngine::currentPlaylistTrack() const
{
    return m_trackModel->at(m_playlistIndex);
}

VideoTrack *PlayerEngine::filmstripTrack() const
{
    return nullptr;
}

void PlayerEngine::updateFilmstrip()
{
}

QString PlayerEngine::syncReport() const
{
    return {};
}

VideoTrack *PlayerEngine::masterTrack() const
{
    VideoTrack *longest = nullptr;
    for (VideoTrack *track : tracks()) {
        if (!track->display() || !track->player())
            continue;
        if (!longest || track->duration() > longest->duration())
            longest = track;
    }
    return longest;
}

MediaPlayer *PlayerEngine::master() const
{
    VideoTrack *track = masterTrack();
    return track ? track->player() : nullptr;
}

void PlayerEngine::startSynced(double from)
{
    Q_UNUSED(from);
}

void PlayerEngine::recomputeDuration()
{
}

void PlayerEngine::itemEnded(MediaPlayer *player)
{
    Q_UNUSED(player);
}

void PlayerEngine::applyPlaylistAssignments()
{
}
