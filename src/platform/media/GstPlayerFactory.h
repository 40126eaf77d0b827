// Makes GStreamer players. Whether this machine has a sound device is asked once, at the first
// player, so that later players do not each spend the probe's time. A factory made held makes
// players that wait with every GStreamer step (GStreamer's own start and the sound probe among
// them) until openHeld(): the program's launch lists its videos before it opens them. openHeld()
// starts GStreamer and probes the sound on a thread of its own (hundreds of milliseconds on a
// busy machine, which the window would otherwise not answer for) and opens the players on this
// thread once that is done.
#pragma once

#include "GstPlayer.h"
#include "MediaPlayer.h"

#include <QPointer>

#include <memory>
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

    ~GstPlayerFactory() override;

    // The players made while held begin, in the order they were made, and later ones at once:
    // soon after the call, on this thread's event loop (which must run).
    void openHeld();
    bool isHolding() const { return m_holding; }

private:
    GstPlayer::AudioOutput audioOutput();
    void openHeldWith(GstPlayer::AudioOutput audio);

    std::optional<GstPlayer::AudioOutput> m_audio;
    bool m_holding = false;
    bool m_opening = false;
    std::vector<QPointer<GstPlayer>> m_held;
    // Cleared when the factory goes: the start's answer then finds nobody.
    std::shared_ptr<GstPlayerFactory *> m_self = std::make_shared<GstPlayerFactory *>(this);
};
