/*
 * Makes players that start without a pipeline: held ones with no audio and waiting for openHeld(),
 * others with the audio output probed at the first player. Held players are kept as QPointer, so
 * players deleted meanwhile are skipped. openHeld() takes the fixed output or starts GStreamer and
 * probes on a pool thread, then queues the opening back to the application's thread.
 */
#include "GstPlayerFactory.h"

#include "MediaRuntime.h"

#include <QCoreApplication>
#include <QThreadPool>

#include <utility>

GstPlayerFactory::~GstPlayerFactory()
{
    *m_self = nullptr;
}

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
    // m_opening makes repeated calls do nothing.
    if (!m_holding || m_opening)
        return;
    m_opening = true;
    // With a fixed output no probe runs, but opening still waits one turn of the event loop.
    if (m_audio) {
        const GstPlayer::AudioOutput audio = *m_audio;
        QMetaObject::invokeMethod(QCoreApplication::instance(), [self = std::weak_ptr(m_self), audio] {
            if (const auto factory = self.lock(); factory && *factory)
                (*factory)->openHeldWith(audio);
        }, Qt::QueuedConnection);
        return;
    }
    QThreadPool::globalInstance()->start([self = std::weak_ptr(m_self)] {
        MediaRuntime::ensureInitialized();
        const GstPlayer::AudioOutput audio = GstPlayer::audioDeviceAvailable() ? GstPlayer::AudioOutput::device
                                                                              : GstPlayer::AudioOutput::none;
        QObject *application = QCoreApplication::instance();
        // Without an application there is no loop to answer on, so the players stay held.
        if (!application)
            return;
        QMetaObject::invokeMethod(application, [self, audio] {
            if (const auto factory = self.lock(); factory && *factory)
                (*factory)->openHeldWith(audio);
        }, Qt::QueuedConnection);
    });
}

void GstPlayerFactory::openHeldWith(GstPlayer::AudioOutput audio)
{
    // A fixed output wins over the probe's answer.
    if (!m_audio)
        m_audio = audio;
    m_holding = false;
    const std::vector<QPointer<GstPlayer>> held = std::exchange(m_held, {});
    for (const QPointer<GstPlayer> &player : held) {
        if (player)
            player->openHeld(*m_audio);
    }
}

GstPlayer::AudioOutput GstPlayerFactory::audioOutput()
{
    // Probed only once; later players reuse the answer.
    if (!m_audio)
        m_audio = GstPlayer::audioDeviceAvailable() ? GstPlayer::AudioOutput::device
                                                    : GstPlayer::AudioOutput::none;
    return *m_audio;
}
