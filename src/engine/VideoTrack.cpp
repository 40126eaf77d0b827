#include "VideoTrack.h"

#include "OutputDisplay.h"

#include <QFileInfo>
#include <QMetaObject>

#include <algorithm>
#include <cmath>

namespace {

QString fileNotFound() { return QStringLiteral("File not found"); }
QString cannotPlay() { return QStringLiteral("This format can’t be played"); }

} // namespace

VideoTrack::VideoTrack(const QUrl &url, MediaPlayerFactory &players, QObject *parent, bool knownMissing)
    : QObject(parent), m_id(QUuid::createUuid()), m_url(url)
{
    const QString path = url.toLocalFile();
    if (knownMissing || path.isEmpty() || !QFileInfo::exists(path)) {
        m_problem = fileNotFound();
        return;
    }
    m_player = players.create(path);
    m_statusObservation = connect(m_player.get(), &MediaPlayer::statusChanged, this,
                                  [this](MediaPlayer::Status) { statusReport(); },
                                  Qt::QueuedConnection);
    m_stallObservation = connect(m_player.get(), &MediaPlayer::stalledChanged, this, &VideoTrack::stallReport);
    // A player whose length was an estimate reports the time it ended at as its length just before
    // its end. Whoever hears of the end (the engine, connected after this) finds the length taken
    // over already: the report above arrives only later.
    m_endObservation = connect(m_player.get(), &MediaPlayer::endOfStream, this, &VideoTrack::statusReport);
    // The first report runs with the status the player has now, but never inside the constructor.
    QMetaObject::invokeMethod(this, [self = QPointer(this)] {
        if (self && self->m_statusObservation)
            self->statusReport();
    }, Qt::QueuedConnection);
}

VideoTrack::~VideoTrack()
{
    // A track dropped without teardown() leaves its windows to the caller's teardown; closing
    // here keeps a forgotten window from staying on screen.
    teardown();
}

QString VideoTrack::idText() const
{
    return m_id.toString(QUuid::WithoutBraces).toUpper();
}

QString VideoTrack::fileName() const
{
    return m_url.fileName();
}

void VideoTrack::statusReport()
{
    if (!m_player)
        return;
    switch (m_player->status()) {
    case MediaPlayer::Status::ready: {
        const double seconds = m_player->duration();
        const double duration = std::isfinite(seconds) ? seconds : 0;
        if (m_duration != duration) {
            m_duration = duration;
            emit durationChanged();
        }
        const QSize size = m_player->presentationSize();
        if (m_videoSize != size) {
            m_videoSize = size;
            emit videoSizeChanged();
        }
        if (onReady)
            onReady();
        break;
    }
    case MediaPlayer::Status::failed:
        // A player that was ready fails when its data ends well before its duration (a copy cut
        // short, a file cut or written over while it plays); from then on it is the video that
        // cannot be played, with no duration of its own.
        if (m_duration != 0) {
            m_duration = 0;
            emit durationChanged();
        }
        // In the player's words: a file that went away while it played is not found.
        setProblem(m_player->errorText().isEmpty() ? cannotPlay() : m_player->errorText());
        break;
    case MediaPlayer::Status::unknown:
        break;
    }
    stallReport();
}

// A player whose GStreamer has not answered in time is slow, not broken: the line says what is
// so until the answer comes.
void VideoTrack::stallReport()
{
    QString text;
    if (m_player && m_player->isStalled())
        text = m_player->status() == MediaPlayer::Status::unknown ? QStringLiteral("Still opening")
                                                                  : QStringLiteral("GStreamer hasn’t answered yet");
    setLineText(m_stalledText, text);
}

QString VideoTrack::problemText() const
{
    if (m_problem)
        return *m_problem;
    return m_stalledText.isEmpty() ? m_behindText : m_stalledText;
}

void VideoTrack::setLineText(QString &text, const QString &value)
{
    if (text == value)
        return;
    const QString shown = problemText();
    text = value;
    if (problemText() != shown)
        emit problemChanged();
}

void VideoTrack::setProblem(const std::optional<QString> &problem)
{
    if (m_problem == problem)
        return;
    m_problem = problem;
    emit problemChanged();
}

void VideoTrack::setSecondsBehind(const std::optional<double> &seconds)
{
    m_secondsBehind = seconds;
    // In tenths, as the line shows them: the line changes no more often than its figure does.
    setLineText(m_behindText,
                seconds ? QStringLiteral("Can’t keep up: %1 s behind").arg(*seconds, 0, 'f', 1) : QString());
}

void VideoTrack::setVolume(float volume)
{
    if (m_volume != volume) {
        m_volume = volume;
        emit volumeChanged();
    }
    if (m_player)
        m_player->setVolume(m_volume);
}

void VideoTrack::setMuted(bool muted)
{
    if (m_muted != muted) {
        m_muted = muted;
        emit mutedChanged();
    }
    if (m_player)
        m_player->setMuted(m_muted);
}

void VideoTrack::setScaling(ScalingMode mode)
{
    const bool changed = m_scaling != mode;
    m_scaling = mode;
    for (OutputDisplay *window : displays())
        window->setScaling(mode);
    if (changed)
        emit scalingChanged();
}

QString VideoTrack::scalingName() const
{
    return Scaling::rawValue(m_scaling);
}

void VideoTrack::setScalingName(const QString &word)
{
    if (const std::optional<ScalingMode> mode = Scaling::fromRawValue(word))
        setScaling(*mode);
}

void VideoTrack::setTarget(const std::optional<ScreenKey> &key)
{
    if (m_target == key)
        return;
    m_target = key;
    emit targetChanged();
}

void VideoTrack::setExtraTargets(const QList<ScreenKey> &keys)
{
    if (m_extraTargets == keys)
        return;
    m_extraTargets = keys;
    emit extraTargetsChanged();
}

void VideoTrack::setResolved(const std::optional<OutputTarget> &target)
{
    // Targets compare by id; a rebuilt target with the same id may carry a new frame or title.
    const bool same = m_resolved.has_value() == target.has_value()
        && (!target || (m_resolved->id() == target->id() && m_resolved->shortTitle == target->shortTitle
                        && m_resolved->detail == target->detail && m_resolved->frame == target->frame));
    m_resolved = target;
    if (!same)
        emit resolvedChanged();
}

QVariant VideoTrack::resolvedVariant() const
{
    return m_resolved ? QVariant::fromValue(*m_resolved) : QVariant();
}

void VideoTrack::setExtraResolved(const QList<OutputTarget> &targets)
{
    const bool same = m_extraResolved.size() == targets.size()
        && std::equal(targets.begin(), targets.end(), m_extraResolved.begin(),
                      [](const OutputTarget &a, const OutputTarget &b) {
                          return a.id() == b.id() && a.shortTitle == b.shortTitle && a.frame == b.frame;
                      });
    m_extraResolved = targets;
    if (!same)
        emit extraResolvedChanged();
}

QVariantList VideoTrack::extraResolvedList() const
{
    QVariantList list;
    for (const OutputTarget &target : m_extraResolved)
        list.append(QVariant::fromValue(target));
    return list;
}

void VideoTrack::bind(OutputDisplay *window)
{
    window->setScaling(m_scaling);
    window->setPlayer(m_player.get());
}

void VideoTrack::setDisplay(std::unique_ptr<OutputDisplay> window)
{
    if (m_display && m_display != window)
        m_display->close();
    m_display = std::move(window);
    updateNeeded();
}

void VideoTrack::closeDisplay()
{
    if (m_display)
        m_display->close();
    m_display.reset();
    updateNeeded();
}

std::unique_ptr<OutputDisplay> VideoTrack::takeDisplay()
{
    std::unique_ptr<OutputDisplay> taken = std::move(m_display);
    updateNeeded();
    return taken;
}

void VideoTrack::setKeptReady(bool kept)
{
    m_keptReady = kept;
    updateNeeded();
}

void VideoTrack::updateNeeded()
{
    if (m_player)
        m_player->setNeeded(m_display || !m_extraDisplays.empty() || m_keptReady);
}

void VideoTrack::attachExtras(std::vector<std::unique_ptr<OutputDisplay>> windows)
{
    for (const std::unique_ptr<OutputDisplay> &window : m_extraDisplays)
        window->close();
    m_extraDisplays = std::move(windows);
    for (const std::unique_ptr<OutputDisplay> &window : m_extraDisplays)
        bind(window.get());
    updateNeeded();
}

QList<OutputDisplay *> VideoTrack::displays() const
{
    QList<OutputDisplay *> list;
    if (m_display)
        list.append(m_display.get());
    for (const std::unique_ptr<OutputDisplay> &window : m_extraDisplays)
        list.append(window.get());
    return list;
}

void VideoTrack::handOver(VideoTrack *other)
{
    if (!other || other == this)
        return;
    // A giver without windows (its monitor was missing) must not leave the receiver dark.
    if (!m_display && m_extraDisplays.empty()) {
        if (m_player)
            m_player->pause();
        return;
    }
    other->closeDisplay();
    for (const std::unique_ptr<OutputDisplay> &window : other->m_extraDisplays)
        window->close();
    other->m_display = std::move(m_display);
    other->m_extraDisplays = std::move(m_extraDisplays);
    m_extraDisplays.clear();
    other->setResolved(m_resolved);
    other->setExtraResolved(m_extraResolved);
    for (OutputDisplay *window : other->displays())
        other->bind(window);
    other->updateNeeded();
    updateNeeded();
    setResolved(std::nullopt);
    setExtraResolved({});
    if (m_player)
        m_player->pause();
}

void VideoTrack::teardown()
{
    if (m_player)
        m_player->pause();
    disconnect(m_statusObservation);
    m_statusObservation = {};
    disconnect(m_stallObservation);
    m_stallObservation = {};
    disconnect(m_endObservation);
    m_endObservation = {};
    m_stalledText.clear();
    closeDisplay();
    attachExtras({});
    m_player.reset();
}
