#include "AppDelegate.h"

#include "KeyboardMap.h"
#include "LaunchOptions.h"
#include "LocalEventMonitor.h"
#include "PlayerEngine.h"
#include "SettingsRead.h"
#include "SettingsStore.h"
#include "TextEditing.h"

#include <QDateTime>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>

namespace {

const QString lastUpdateCheckKey = QStringLiteral("lastUpdateCheck");

} // namespace

AppDelegate::AppDelegate(const QStringList &arguments, std::unique_ptr<SettingsStore> settings, QObject *parent)
    : QObject(parent),
      m_arguments(arguments),
      m_services(std::move(settings)),
      m_engine(std::make_unique<PlayerEngine>(m_services.engineServices())),
      m_textEditing(new TextEditing(this))
{
}

AppDelegate::~AppDelegate() = default;

void AppDelegate::applicationDidFinishLaunching()
{
    if (m_launched)
        return;
    m_launched = true;

    m_engine->start();
    LaunchOptions::apply(m_arguments, *m_engine);

    if (schedulesDelayedOffers(m_arguments)) {
        QTimer::singleShot(800, this, &AppDelegate::offerMoveToApplications);
        QTimer::singleShot(5000, this, [this] {
            const double last = Settings::readDouble(m_services.settings(), lastUpdateCheckKey).value_or(0);
            if (updateCheckDue(double(QDateTime::currentMSecsSinceEpoch()) / 1000.0, last))
                checkForUpdates(false);
        });
    }

    m_keyMonitor = new LocalEventMonitor({QEvent::ShortcutOverride, QEvent::KeyPress},
                                         [this](QQuickWindow &window, QEvent &event) { return handleKey(window, event); },
                                         this);
    m_clickMonitor = new LocalEventMonitor({QEvent::MouseButtonPress},
                                           [this](QQuickWindow &window, QEvent &event) { return handleClick(window, event); },
                                           this);
    // Changes of the connected screens reach the engine through its screen provider, which it
    // follows from start() on; the engine waits for them to settle before it rebuilds.
}

void AppDelegate::applicationWillTerminate()
{
    if (m_terminated)
        return;
    m_terminated = true;
    if (!m_engine->sessionName().isEmpty())
        m_engine->saveSession(m_engine->sessionName());
    m_engine->shutdown();
}

bool AppDelegate::isEditingText() const
{
    return m_textEditing->isEditingText();
}

// Moving into the Applications folder and the update check come with their own code; until
// then the launch keeps their places and timing.
void AppDelegate::offerMoveToApplications()
{
}

void AppDelegate::checkForUpdates(bool userInitiated)
{
    (void)userInitiated;
}

bool AppDelegate::handleKey(QQuickWindow &window, QEvent &event)
{
    auto &key = static_cast<QKeyEvent &>(event);
    QQuickItem *focus = window.activeFocusItem();
    const Qt::KeyboardModifiers modifiers = key.modifiers();

    KeyboardMap::KeyPress press;
    press.key = KeyboardMap::physicalKey(key.nativeScanCode(), key.key(), modifiers.testFlag(Qt::KeypadModifier));
    press.command = modifiers.testFlag(Qt::ControlModifier);
    press.control = modifiers.testFlag(Qt::MetaModifier);
    press.shift = modifiers.testFlag(Qt::ShiftModifier);

    KeyboardMap::KeyContext context;
    context.textFocused = TextEditing::isTextItem(focus);
    context.textHasUndo = context.textFocused && TextEditing::canUndo(focus);
    context.sheetOpen = TextEditing::isInPopup(focus) || window.property("sheetOpen").toBool();
    context.isPlaylist = m_engine->isPlaylist();
    context.screensLive = m_engine->screensLive();
    context.usesMainScreen = m_engine->usesMainScreen();

    const KeyboardMap::Decision decision = KeyboardMap::decide(press, context);
    if (event.type() == QEvent::ShortcutOverride) {
        // A key the map takes is no shortcut: so Escape in a field of a sheet ends the editing
        // before it can close the sheet.
        if (!decision.consumed())
            return false;
        event.accept();
        return true;
    }
    if (!decision.consumed())
        return false;
    if (decision.action == KeyboardMap::Action::endEditing)
        TextEditing::endEditing(focus);
    else
        KeyboardMap::perform(decision, *m_engine);
    return true;
}

bool AppDelegate::handleClick(QQuickWindow &window, QEvent &event)
{
    auto &mouse = static_cast<QMouseEvent &>(event);
    if (mouse.button() != Qt::LeftButton)
        return false;
    QQuickItem *focus = window.activeFocusItem();
    if (TextEditing::isTextItem(focus) && !focus->contains(focus->mapFromScene(mouse.scenePosition())))
        TextEditing::endEditing(focus);
    return false; // the click still does what it was aimed at
}
