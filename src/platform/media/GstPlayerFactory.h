// Makes GStreamer players. Whether this machine has a sound device is asked once, at the first
// player, so that later players do not each spend the probe's time. A factory made held makes
// players that wait with every GStreamer step (GStreamer's own start and the sound probe among
// them) until openHeld(): the program's launch lists its videos before it opens them.
#pragma once

#include "GstPlayer.h"
#include "MediaPlayer.h"

#include <QPointer>

#include <optional>
#include <vector>

class GstPlayerFactory final : public MediaPlayerFactory {
public:
    enum class Start { now, held };

    explicit GstPlayerFactory(Start start = Start::now) : m_holding(start == Start::held) {}
    // Fixes the audio output instead of probing (tests use AudioOutput::none).
    explicit GstPlayerFactory(GstPlayer::AudioOutput audio, Start start = Start::now)
        : m_audio(audio), m_holding(start == Start::held)
    {
    }

    std::unique_ptr<MediaPlayer> create(const QString &filePath) override;

    // The players made while held begin, in the order they were made, and later ones at once.
    void openHeld();
    bool isHolding() const { return m_holding; }

private:
    GstPlayer::AudioOutput audioOutput();

    std::optional<GstPlayer::AudioOutput> m_audio;
    bool m_holding = false;
    std::vector<QPointer<GstPlayer>> m_held;
};
