// Makes GStreamer players. Whether this machine has a sound device is asked once, at the first
// player, so that later players do not each spend the probe's time.
#pragma once

#include "GstPlayer.h"
#include "MediaPlayer.h"

#include <optional>

class GstPlayerFactory final : public MediaPlayerFactory {
public:
    GstPlayerFactory() = default;
    // Fixes the audio output instead of probing (tests use AudioOutput::none).
    explicit GstPlayerFactory(GstPlayer::AudioOutput audio) : m_audio(audio) {}

    std::unique_ptr<MediaPlayer> create(const QString &filePath) override;

private:
    std::optional<GstPlayer::AudioOutput> m_audio;
};
