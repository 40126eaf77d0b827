// One output window on Qt Quick: a borderless window over a monitor, or a titled preview
// window, showing its player through the four layers of VideoView. It fades in and out (the
// window's alpha under a compositing manager, a black veil inside the window otherwise) and
// carries the black curtain of blackout and playlist takes. Main thread only.
#pragma once

#include "MediaPlayer.h"
#include "OutputDisplay.h"
#include "OutputWindow.h"

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QVariantAnimation>

#include <functional>
#include <memory>

class QQmlEngine;
class QQuickItem;
class QQuickWindow;

class QuickOutputDisplay : public QObject, public OutputDisplay {
    Q_OBJECT

public:
    enum class Kind { screen, preview };

    // `title` is the whole window title (used by preview windows only). The window is made
    // hidden; it appears with show(). A deferred display makes its window with makeWindow() or
    // at its first show(), with everything set on it meanwhile.
    enum class Making { now, deferred };
    QuickOutputDisplay(Kind kind, const QRect &frame, const QString &title, std::shared_ptr<QQmlEngine> qml,
                       Making making = Making::now);
    ~QuickOutputDisplay() override;

    void show(double fadeSeconds) override;
    void hide(double fadeSeconds) override;
    void setBlackout(bool black, double fadeSeconds) override;
    void setPlayer(MediaPlayer *player) override;
    void setScaling(ScalingMode mode) override;
    ScalingMode scaling() const override { return m_scaling; }
    void close() override;
    void addMainScreenControls(PlayerEngine *engine) override;
    QWindow *window() const override;

    // The overlay controls on any object with the engine's playback properties and operations
    // (currentTime, duration, isPlaying, togglePlay(), seekTo(), screensLive).
    void addControls(QObject *engine);

    // Makes the window of a deferred display, unless it has one or is closed.
    void makeWindow();

    Kind kind() const { return m_kind; }
    QQuickWindow *quickWindow() const;
    // The root item of the window's content (OutputView.qml); null when it failed to load.
    QQuickItem *contentRoot() const;
    MediaPlayer *player() const { return m_player; }
    bool isClosed() const { return m_closed; }

    // What is on screen now, also in the middle of a fade.
    double curtainOpacity() const { return m_curtainShown; }
    double windowAlpha() const { return m_alphaShown; }
    // The length of the curtain fade under way, in milliseconds; 0 when none runs.
    int curtainFadeMilliseconds() const;
    quint64 fadeGeneration() const { return m_fadeGeneration; }
    // Whether the window's alpha is faded by the window system (else by the veil).
    bool fadesWindowOpacity() const { return m_alphaOnWindow; }

private:
    void present();
    void applyCurtain(double opacity);
    void applyAlpha(double alpha);
    void chooseAlphaPath();
    QVariantAnimation *animate(double from, double to, int milliseconds, std::function<void(double)> step);
    static void stop(QPointer<QVariantAnimation> &animation);

    const Kind m_kind;
    const QRect m_frame;
    const QString m_title;
    // Shared with every window of the factory; the windows hold it until they are deleted.
    std::shared_ptr<QQmlEngine> m_qml;
    QPointer<OutputWindow> m_window;
    QPointer<MediaPlayer> m_player;
    ScalingMode m_scaling = ScalingMode::fit;
    QPointer<QObject> m_controlsEngine; // the overlay controls' engine, once added
    bool m_closed = false;

    quint64 m_fadeGeneration = 0;
    double m_curtainShown = 0;
    double m_alphaShown = 1;
    bool m_alphaOnWindow = false;
    QPointer<QVariantAnimation> m_curtainFade;
    QPointer<QVariantAnimation> m_windowFade;
};
