// An output window that only records what it was told.
#pragma once

#include "OutputDisplay.h"

#include <QList>
#include <QRect>
#include <QString>

#include <memory>

// A window with no real surface: `window()` is null, and each call only sets the public fields
// that tests inspect.
class FakeOutputDisplay : public OutputDisplay {
public:
    struct Log; // shared with the factory so that tests can look at closed windows too

    FakeOutputDisplay(std::shared_ptr<Log> log, QString windowTitle, QRect windowFrame, bool isPreview);
    ~FakeOutputDisplay() override;

    void show(double fadeSeconds) override;
    void hide(double fadeSeconds) override;
    void setBlackout(bool black, double fadeSeconds) override;
    void setPlayer(MediaPlayer *shown) override { player = shown; }
    void setScaling(ScalingMode mode) override;
    ScalingMode scaling() const override { return m_scaling; }
    void close() override;
    void addMainScreenControls(PlayerEngine *) override { hasControls = true; }
    QWindow *window() const override { return nullptr; }

    const QString title;
    const QRect frame;
    const bool preview;
    bool visible = false;
    bool closed = false;
    bool black = false;
    // Stays -1 until the first `show`, `hide` or `setBlackout`, each of which overwrites it with
    // its own fade time.
    double lastFade = -1;
    bool hasControls = false;
    // Counts every `setScaling` call, including calls that pass the mode already set.
    int scalingCalls = 0;
    MediaPlayer *player = nullptr;

private:
    // Shared ownership keeps the Log alive while any window exists, so the destructor can still
    // remove itself after the factory is gone.
    std::shared_ptr<Log> m_log;
    ScalingMode m_scaling = ScalingMode::fit;
};

// `alive` holds pointers it does not own; `made` and `closed` are running totals that never go
// down.
struct FakeOutputDisplay::Log {
    QList<FakeOutputDisplay *> alive;
    int made = 0;
    int closed = 0;
};

class FakeOutputDisplayFactory : public OutputDisplayFactory {
public:
    std::unique_ptr<OutputDisplay> makeScreenWindow(const QRect &frame) override;
    std::unique_ptr<OutputDisplay> makePreviewWindow(const QString &title, const QRect &frame) override;

    // Created with the factory and passed to every window it makes.
    const std::shared_ptr<FakeOutputDisplay::Log> log = std::make_shared<FakeOutputDisplay::Log>();
};
