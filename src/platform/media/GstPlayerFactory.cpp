#include "GstPlayerFactory.h"

std::unique_ptr<MediaPlayer> GstPlayerFactory::create(const QString &filePath)
{
    if (m_holding) {
        GstPlayer::Options options{GstPlayer::AudioOutput::none, false};
        options.held = true;
        auto player = std::make_unique<GstPlayer>(filePath, options);
        m_held.emplace_back(player.get());
        return player;
    }
    return std::make_unique<GstPlayer>(filePath, GstPlayer::Options{audioOutput(), false});
}

void GstPlayerFactory::openHeld()
{
    if (!m_holding)
        return;
    m_holding = false;
    const std::vector<QPointer<GstPlayer>> held = std::exchange(m_held, {});
    for (const QPointer<GstPlayer> &player : held) {
        if (player)
            player->openHeld(audioOutput());
    }
}

GstPlayer::AudioOutput GstPlayerFactory::audioOutput()
{
    if (!m_audio)
        m_audio = GstPlayer::audioDeviceAvailable() ? GstPlayer::AudioOutput::device
                                                    : GstPlayer::AudioOutput::none;
    return *m_audio;
}
