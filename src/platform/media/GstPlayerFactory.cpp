#include "GstPlayerFactory.h"

std::unique_ptr<MediaPlayer> GstPlayerFactory::create(const QString &filePath)
{
    if (!m_audio)
        m_audio = GstPlayer::audioDeviceAvailable() ? GstPlayer::AudioOutput::device
                                                    : GstPlayer::AudioOutput::none;
    return std::make_unique<GstPlayer>(filePath, GstPlayer::Options{*m_audio, false});
}
