// The engine's operations on the session's videos: adding them (by panel, drop or launch
// argument), removing and reordering them, and choosing their monitors and the playlist's.
#include "PlayerEngine.h"

void PlayerEngine::chooseVideos()
{
}

void PlayerEngine::addVideos(const QList<QUrl> &urls)
{
    Q_UNUSED(urls);
}

VideoTrack *PlayerEngine::track(const OutputTarget &on) const
{
    Q_UNUSED(on);
    return nullptr;
}

void PlayerEngine::assign(VideoTrack *track, const std::optional<OutputTarget> &target)
{
    Q_UNUSED(track);
    Q_UNUSED(target);
}

void PlayerEngine::showOnAllScreens(VideoTrack *track)
{
    Q_UNUSED(track);
}

void PlayerEngine::toggleExtraScreen(VideoTrack *track, const OutputTarget &target)
{
    Q_UNUSED(track);
    Q_UNUSED(target);
}

void PlayerEngine::confirmRemove(VideoTrack *track)
{
    Q_UNUSED(track);
}

void PlayerEngine::removeTrack(VideoTrack *track)
{
    Q_UNUSED(track);
}

void PlayerEngine::moveTrack(const QString &id, VideoTrack *onto)
{
    Q_UNUSED(id);
    Q_UNUSED(onto);
}

void PlayerEngine::moveTrack(VideoTrack *track, int by)
{
    Q_UNUSED(track);
    Q_UNUSED(by);
}

void PlayerEngine::togglePlaylistScreen(const OutputTarget &target)
{
    Q_UNUSED(target);
}

void PlayerEngine::setAllPlaylistScreens()
{
}

bool PlayerEngine::isVideoFile(const QUrl &url)
{
    Q_UNUSED(url);
    return false;
}

void PlayerEngine::freeScreen(const OutputTarget &target, VideoTrack *except)
{
    Q_UNUSED(target);
    Q_UNUSED(except);
}
