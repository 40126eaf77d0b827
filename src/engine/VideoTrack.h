// One video of the open session: its file, the values the control window shows and edits, its
// one player and the output windows that show it. Owned by the engine; main thread only.
#pragma once

#include "MediaPlayer.h"
#include "OutputTarget.h"
#include "ScalingMode.h"
#include "ScreenKey.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QUrl>
#include <QUuid>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class OutputDisplay;

class VideoTrack : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Tracks are made by the engine")

    Q_PROPERTY(QString id READ idText CONSTANT)
    Q_PROPERTY(QUrl url READ url CONSTANT)
    Q_PROPERTY(QString fileName READ fileName CONSTANT)
    Q_PROPERTY(float volume READ volume WRITE setVolume NOTIFY volumeChanged)
    Q_PROPERTY(bool muted READ muted WRITE setMuted NOTIFY mutedChanged)
    Q_PROPERTY(double duration READ duration NOTIFY durationChanged)
    Q_PROPERTY(QSize videoSize READ videoSize NOTIFY videoSizeChanged)
    Q_PROPERTY(QString scaling READ scalingName WRITE setScalingName NOTIFY scalingChanged)
    Q_PROPERTY(QString problem READ problemText NOTIFY problemChanged)
    Q_PROPERTY(bool hasTarget READ hasTarget NOTIFY targetChanged)
    // The saved screen's name; empty without one.
    Q_PROPERTY(QString targetName READ targetName NOTIFY targetChanged)
    Q_PROPERTY(QVariant resolved READ resolvedVariant NOTIFY resolvedChanged)
    Q_PROPERTY(QVariantList extraResolved READ extraResolvedList NOTIFY extraResolvedChanged)
    Q_PROPERTY(MediaPlayer *player READ player CONSTANT)

public:
    // Makes the player only when a file exists at the URL's path; otherwise the track reports
    // "File not found" and has no player. `knownMissing` says the caller already knows that no
    // file is there (its folder is gone), which spares asking the file system again.
    VideoTrack(const QUrl &url, MediaPlayerFactory &players, QObject *parent = nullptr, bool knownMissing = false);
    ~VideoTrack() override;

    QUuid id() const { return m_id; }
    // The upper-case UUID text that drag and drop carries.
    QString idText() const;
    QUrl url() const { return m_url; }
    // Last path component, extension included: how messages name the video.
    QString fileName() const;

    float volume() const { return m_volume; }
    void setVolume(float volume);
    bool muted() const { return m_muted; }
    void setMuted(bool muted);
    double duration() const { return m_duration; }
    QSize videoSize() const { return m_videoSize; }
    ScalingMode scaling() const { return m_scaling; }
    // Every assignment, also of the current mode, re-applies it to every window of the track.
    void setScaling(ScalingMode mode);
    QString scalingName() const;
    void setScalingName(const QString &word); // an unknown word is ignored
    // Why the video cannot play; none while it can.
    const std::optional<QString> &problem() const { return m_problem; }
    // The problem line of its card and row: why it cannot play, else that its player waits for
    // GStreamer past its limit ("Still opening", "GStreamer hasn’t answered yet"), else that it
    // falls behind.
    QString problemText() const;
    // How far the picture of its playing player stands behind the show's clock, when so far that
    // the operator is told (the engine's tick decides); none while it keeps up.
    const std::optional<double> &secondsBehind() const { return m_secondsBehind; }
    void setSecondsBehind(const std::optional<double> &seconds);

    // The wanted monitors. Never changed by the layout.
    const std::optional<ScreenKey> &target() const { return m_target; }
    void setTarget(const std::optional<ScreenKey> &key);
    bool hasTarget() const { return m_target.has_value(); }
    QString targetName() const { return m_target ? m_target->name : QString(); }
    const QList<ScreenKey> &extraTargets() const { return m_extraTargets; }
    void setExtraTargets(const QList<ScreenKey> &keys);
    // The show-mode monitors kept while playlist mode moves the track.
    const std::optional<ScreenKey> &showTarget() const { return m_showTarget; }
    void setShowTarget(const std::optional<ScreenKey> &key) { m_showTarget = key; }
    const QList<ScreenKey> &showExtras() const { return m_showExtras; }
    void setShowExtras(const QList<ScreenKey> &keys) { m_showExtras = keys; }

    // The outputs actually used after the last layout.
    const std::optional<OutputTarget> &resolved() const { return m_resolved; }
    void setResolved(const std::optional<OutputTarget> &target);
    QVariant resolvedVariant() const;
    const QList<OutputTarget> &extraResolved() const { return m_extraResolved; }
    void setExtraResolved(const QList<OutputTarget> &targets);
    QVariantList extraResolvedList() const;

    // Null when the file is missing and after teardown().
    MediaPlayer *player() const { return m_player.get(); }

    // The primary window; null when the track is not shown.
    OutputDisplay *display() const { return m_display.get(); }
    // Takes the window as it is (no scaling or player is applied); an older one is closed.
    void setDisplay(std::unique_ptr<OutputDisplay> window);
    // Closes the primary window, if any, and forgets it.
    void closeDisplay();
    // Gives the primary window away without closing it.
    std::unique_ptr<OutputDisplay> takeDisplay();
    const std::vector<std::unique_ptr<OutputDisplay>> &extraDisplays() const { return m_extraDisplays; }
    // Closes the current extra windows, then takes these and binds scaling and player to them.
    void attachExtras(std::vector<std::unique_ptr<OutputDisplay>> windows);
    // The primary window first, then the extras.
    QList<OutputDisplay *> displays() const;

    // Gives this track's windows and resolved outputs to `other`, whose own windows close; the
    // windows stay on screen and show `other`'s player. This track's player pauses. A track
    // without windows gives nothing and leaves `other`'s windows alone.
    void handOver(VideoTrack *other);
    // Pauses and drops the player, ends the status reports, closes every window.
    void teardown();

    // The playlist's current and next items keep their player ready without a window, so that
    // a take starts as quickly as a shown video. A player is needed while its track has a
    // window or is kept ready; the others may let their decoders go.
    void setKeptReady(bool kept);
    bool keptReady() const { return m_keptReady; }

    // Called on the main thread each time the player reports that it is ready, and at its end (a
    // length that was an estimate is then the time it ended at).
    std::function<void()> onReady;

signals:
    void volumeChanged();
    void mutedChanged();
    void durationChanged();
    void videoSizeChanged();
    void scalingChanged();
    void problemChanged();
    void targetChanged();
    void extraTargetsChanged();
    void resolvedChanged();
    void extraResolvedChanged();

private:
    void statusReport();
    void stallReport();
    void setProblem(const std::optional<QString> &problem);
    // Sets one of the texts behind problemText(), telling observers when the line changes.
    void setLineText(QString &text, const QString &value);
    void bind(OutputDisplay *window);
    void updateNeeded();

    const QUuid m_id;
    const QUrl m_url;
    float m_volume = 1;
    bool m_muted = false;
    double m_duration = 0;
    QSize m_videoSize;
    ScalingMode m_scaling = ScalingMode::fit;
    std::optional<QString> m_problem;
    std::optional<double> m_secondsBehind;
    QString m_behindText;
    QString m_stalledText;
    std::optional<ScreenKey> m_target;
    std::optional<OutputTarget> m_resolved;
    QList<ScreenKey> m_extraTargets;
    QList<OutputTarget> m_extraResolved;
    std::optional<ScreenKey> m_showTarget;
    QList<ScreenKey> m_showExtras;
    std::unique_ptr<MediaPlayer> m_player;
    std::unique_ptr<OutputDisplay> m_display;
    std::vector<std::unique_ptr<OutputDisplay>> m_extraDisplays;
    QMetaObject::Connection m_statusObservation;
    QMetaObject::Connection m_stallObservation;
    QMetaObject::Connection m_endObservation;
    bool m_keptReady = false;
};
