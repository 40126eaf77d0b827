// One output window as the engine and its tracks drive it. The product's windows are Qt Quick
// windows with the picture layers; engine unit tests use fakes. Main thread only.
#pragma once

#include "ScalingMode.h"

#include <QRect>
#include <QString>

#include <memory>

class MediaPlayer;
class PlayerEngine;
class QWindow;

class OutputDisplay {
public:
    virtual ~OutputDisplay() = default;

    // Fades the window in or out; 0 or less acts at once. A newer show or hide voids the
    // completion of an older fade, so only the newest hide takes the window off screen.
    virtual void show(double fadeSeconds) = 0;
    virtual void hide(double fadeSeconds) = 0;
    // Moves the black curtain from where it is now to black (true) or open (false) over
    // fadeSeconds times the distance still to go.
    virtual void setBlackout(bool black, double fadeSeconds) = 0;
    // The player whose frames the window shows; null shows black.
    virtual void setPlayer(MediaPlayer *player) = 0;
    virtual void setScaling(ScalingMode mode) = 0;
    virtual ScalingMode scaling() const = 0;
    // Detaches the player and takes the window off screen for good. Safe to call twice.
    virtual void close() = 0;
    // The window on this computer's own screen takes the mouse and carries the overlay controls.
    virtual void addMainScreenControls(PlayerEngine *engine) = 0;
    // The platform window, for keeping the control window in front; null in tests.
    virtual QWindow *window() const = 0;
};

class OutputDisplayFactory {
public:
    virtual ~OutputDisplayFactory() = default;
    // A borderless window covering a monitor, ordered out until shown.
    virtual std::unique_ptr<OutputDisplay> makeScreenWindow(const QRect &frame) = 0;
    // A titled, resizable preview window ("<title> — Preview"), ordered out until shown.
    virtual std::unique_ptr<OutputDisplay> makePreviewWindow(const QString &title, const QRect &frame) = 0;
};
