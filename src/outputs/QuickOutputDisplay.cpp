/*
 * Drives one output window. makeWindow() builds the OutputWindow on the shared QML engine and
 * replays every value set before the window existed; player, scaling, curtain, veil and controls
 * engine reach the QML root as properties. show() and hide() fade the window's alpha, and
 * setBlackout() fades the curtain. Each fade is a QVariantAnimation that deletes itself when
 * stopped, held by a QPointer so a new call can stop the old one. m_fadeGeneration orders shows
 * and hides so that only the newest may hide the window when its fade ends. After close(), no
 * window is made or shown.
 */
#include "QuickOutputDisplay.h"

#include "CompositorProbe.h"
#include "MediaPlayer.h"
#include "OutputQml.h"
#include "OutputScreens.h"
#include "OutputWindow.h"
#include "PlayerEngine.h"

#include <QEasingCurve>
#include <QLoggingCategory>
#include <QQmlEngine>
#include <QQuickItem>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace {

Q_LOGGING_CATEGORY(outputLog, "vantelo.output")

// The platform's ease-in-ease-out timing: a cubic Bézier through (0.42, 0) and (0.58, 1).
QEasingCurve easeInEaseOut()
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0.42, 0.0), QPointF(0.58, 1.0), QPointF(1.0, 1.0));
    return curve;
}

// Fade lengths are a few seconds; anything absurd is kept within an hour.
int milliseconds(double seconds)
{
    // Also turns NaN and negative lengths into 0, since every comparison with NaN is false.
    if (!(seconds > 0))
        return 0;
    // Capped at 3600 s before multiplying: 2.5 s gives 2500 ms, and 10000 s gives 3600000 ms.
    return int(std::lround(std::min(seconds, 3600.0) * 1000.0));
}

} // namespace

QuickOutputDisplay::QuickOutputDisplay(Kind kind, const QRect &frame, const QString &title,
                                       std::shared_ptr<QQmlEngine> qml, Making making)
    : m_kind(kind), m_frame(frame), m_title(title), m_qml(std::move(qml))
{
    if (making == Making::now)
        makeWindow();
}

void QuickOutputDisplay::makeWindow()
{
    // A closed display never gets a window, and a second call keeps the first window.
    if (m_window || m_closed)
        return;
    auto *window = new OutputWindow(m_qml.get());
    m_window = window;
    // A window whose deletion was deferred may outlive this display and the factory; the QML
    // engine it was made on must outlive it in turn.
    connect(window, &QObject::destroyed, [keep = m_qml] {});

    // The screen is set before the geometry: with several X screens sharing 0,0, the geometry
    // alone would not pick the screen.
    if (QScreen *screen = OutputScreens::screenFor(m_frame))
        window->setScreen(screen);
    if (m_kind == Kind::screen) {
        // Monitor windows stay above everything, take no focus and let clicks through until
        // addControls() clears the input flag.
        window->setFlags(Qt::Window | Qt::FramelessWindowHint | Qt::BypassWindowManagerHint
                         | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus
                         | Qt::WindowTransparentForInput);
    } else {
        // Titled, minimisable and resizable, without a close button.
        window->setFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                         | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint);
        window->setTitle(m_title);
        // Appearing must not take the keyboard from the control window.
        window->setProperty("_q_showWithoutActivating", true);
    }
    window->setGeometry(m_frame);
    // Loading can fail; the errors are logged, and the root is then null, so the property setters
    // below leave only their stored values.
    window->setSource(OutputQml::outputViewUrl());
    if (window->status() == QQuickView::Error)
        for (const QQmlError &error : window->errors())
            qCWarning(outputLog) << error.toString();

    // What was set before the window existed.
    setPlayer(m_player);
    setScaling(m_scaling);
    applyCurtain(m_curtainShown);
    // Only an alpha other than 1 is replayed.
    if (m_alphaShown != 1)
        applyAlpha(m_alphaShown);
    if (m_controlsEngine)
        addControls(m_controlsEngine);
}

QuickOutputDisplay::~QuickOutputDisplay()
{
    // close() takes the player off the root and hides the window before the window is scheduled
    // for deletion.
    close();
    // Deferred: the display may go away inside an event of its own window.
    if (m_window)
        m_window->deleteLater();
}

QWindow *QuickOutputDisplay::window() const
{
    return m_window.data();
}

QQuickWindow *QuickOutputDisplay::quickWindow() const
{
    return m_window.data();
}

QQuickItem *QuickOutputDisplay::contentRoot() const
{
    return m_window ? m_window->rootObject() : nullptr;
}

void QuickOutputDisplay::show(double fadeSeconds)
{
    makeWindow();
    if (m_closed || !m_window)
        return;
    // Bumping the generation voids the finish handler of any hide fade still running.
    ++m_fadeGeneration;
    stop(m_windowFade);
    // The compositor is checked again at each fade, so the alpha path follows it if it starts or
    // stops.
    chooseAlphaPath();
    const int duration = milliseconds(fadeSeconds);
    if (duration == 0) {
        applyAlpha(1);
        present();
        return;
    }
    // A hidden window starts its fade from 0; a visible one part-way through a fade carries on
    // from the alpha it shows.
    if (!m_window->isVisible())
        applyAlpha(0);
    present();
    // The fade takes the full duration even when it starts part-way.
    m_windowFade = animate(m_alphaShown, 1, duration, [this](double alpha) { applyAlpha(alpha); });
}

void QuickOutputDisplay::hide(double fadeSeconds)
{
    if (m_closed || !m_window)
        return;
    const quint64 generation = ++m_fadeGeneration;
    stop(m_windowFade);
    const int duration = milliseconds(fadeSeconds);
    // With no fade, or a window already hidden, the window hides at once, and alpha goes back to 1
    // so no leftover fade stays on it.
    if (duration == 0 || !m_window->isVisible()) {
        m_window->hide();
        applyAlpha(1);
        return;
    }
    chooseAlphaPath();
    QVariantAnimation *fade = animate(m_alphaShown, 0, duration, [this](double alpha) { applyAlpha(alpha); });
    m_windowFade = fade;
    // Only the newest show or hide may decide: a later one voids this hide's ordering out.
    connect(fade, &QAbstractAnimation::finished, this, [this, generation] {
        // Also skips the hide when the window was deleted during the fade.
        if (m_fadeGeneration != generation || !m_window)
            return;
        m_window->hide();
        applyAlpha(1);
    });
}

void QuickOutputDisplay::setBlackout(bool black, double fadeSeconds)
{
    const double target = black ? 1.0 : 0.0;
    const double current = m_curtainShown;
    stop(m_curtainFade);
    // A reversal half-way takes only the part of the time that matches the distance left.
    const int duration = current == target ? 0 : milliseconds(fadeSeconds * std::abs(target - current));
    if (duration == 0) {
        applyCurtain(target);
        return;
    }
    m_curtainFade = animate(current, target, duration, [this](double opacity) { applyCurtain(opacity); });
}

int QuickOutputDisplay::curtainFadeMilliseconds() const
{
    // Only a running fade counts; a stopped one has deleted itself, and its QPointer is then null.
    return m_curtainFade && m_curtainFade->state() == QAbstractAnimation::Running ? m_curtainFade->duration() : 0;
}

void QuickOutputDisplay::setPlayer(MediaPlayer *player)
{
    m_player = player;
    // Without a root, the value waits in m_player for makeWindow() to apply it.
    if (QQuickItem *root = contentRoot())
        root->setProperty("source", QVariant::fromValue<QObject *>(player));
}

void QuickOutputDisplay::setScaling(ScalingMode mode)
{
    m_scaling = mode;
    if (QQuickItem *root = contentRoot())
        root->setProperty("scaling", Scaling::rawValue(mode));
}

void QuickOutputDisplay::close()
{
    if (m_closed)
        return;
    m_closed = true;
    // Takes the player off the root and stops both fades, so no animation step runs on a closed
    // display.
    setPlayer(nullptr);
    stop(m_windowFade);
    stop(m_curtainFade);
    if (QQuickItem *root = contentRoot())
        root->setProperty("engine", QVariant::fromValue<QObject *>(nullptr));
    if (m_window)
        m_window->hide();
}

void QuickOutputDisplay::addMainScreenControls(PlayerEngine *engine)
{
    addControls(engine);
}

void QuickOutputDisplay::addControls(QObject *engine)
{
    if (m_closed)
        return;
    m_controlsEngine = engine;
    if (!m_window)
        return;
    // Overlay controls need input, so a monitor window stops letting clicks through.
    m_window->setFlag(Qt::WindowTransparentForInput, false);
    if (QQuickItem *root = contentRoot())
        root->setProperty("engine", QVariant::fromValue<QObject *>(engine));
}

void QuickOutputDisplay::present()
{
    if (!m_window->isVisible()) {
        // A monitor window is put back on its frame each time it is shown.
        if (m_kind == Kind::screen)
            m_window->setGeometry(m_frame);
        m_window->show();
    }
    // Raised even when already visible, so a repeated show brings the window over others.
    m_window->raise();
}

void QuickOutputDisplay::applyCurtain(double opacity)
{
    m_curtainShown = opacity;
    if (QQuickItem *root = contentRoot())
        root->setProperty("curtain", opacity);
}

void QuickOutputDisplay::applyAlpha(double alpha)
{
    m_alphaShown = alpha;
    if (!m_window)
        return;
    // Under a compositor the window system blends the window; otherwise the QML veil darkens the
    // content by 1 − alpha, so alpha 0.25 gives veil 0.75.
    if (m_alphaOnWindow) {
        m_window->setOpacity(alpha);
    } else if (QQuickItem *root = contentRoot()) {
        root->setProperty("veil", 1.0 - alpha);
    }
}

void QuickOutputDisplay::chooseAlphaPath()
{
    const bool onWindow = CompositorProbe::isRunning();
    if (onWindow == m_alphaOnWindow)
        return;
    // Leave the path no longer used at full alpha, then carry the alpha over to the new one.
    if (m_window)
        m_window->setOpacity(1.0);
    if (QQuickItem *root = contentRoot())
        root->setProperty("veil", 0.0);
    m_alphaOnWindow = onWindow;
    applyAlpha(m_alphaShown);
}

QVariantAnimation *QuickOutputDisplay::animate(double from, double to, int duration, std::function<void(double)> step)
{
    auto *animation = new QVariantAnimation(this);
    animation->setStartValue(from);
    animation->setEndValue(to);
    animation->setDuration(duration);
    animation->setEasingCurve(easeInEaseOut());
    connect(animation, &QVariantAnimation::valueChanged, this,
            [step = std::move(step)](const QVariant &value) { step(value.toDouble()); });
    // The animation deletes itself when it ends or is stopped; callers hold it only through a
    // QPointer.
    animation->start(QAbstractAnimation::DeleteWhenStopped);
    return animation;
}

void QuickOutputDisplay::stop(QPointer<QVariantAnimation> &animation)
{
    if (animation)
        animation->stop();
    // Cleared even when the animation has already gone.
    animation = nullptr;
}
