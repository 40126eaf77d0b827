#include "AppDelegate.h"

#include "InputMonitors.h"
#include "LaunchOptions.h"
#include "MoveToApplications.h"
#include "PlayerEngine.h"
#include "QuitGate.h"
#include "SaveOnQuit.h"
#include "SettingsRead.h"
#include "SettingsStore.h"
#include "TextEditing.h"
#include "UpdateChecker.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDesktopServices>
#include <QTimer>

#include <cstdio>
#include <utility>

namespace {

const QString lastUpdateCheckKey = QStringLiteral("lastUpdateCheck");

} // namespace

AppDelegate::AppDelegate(const QStringList &arguments, std::unique_ptr<SettingsStore> settings, QObject *parent)
    : QObject(parent),
      m_arguments(arguments),
      m_services(std::move(settings)),
      m_engine(std::make_unique<PlayerEngine>(m_services.engineServices())),
      m_saveOnQuit(std::make_unique<SaveOnQuit>(*m_engine, m_services.dialogs())),
      m_textEditing(new TextEditing(this))
{
    m_quitGate = new QuitGate([this] { return m_saveOnQuit->confirm(); }, [this] { m_saveOnQuit->forget(); }, this);
    // Both hand the program over to a script that waits for its end: asked about as the
    // operator's quit is, before the script starts; the quit step then stores nothing again.
    const auto quit = [this](const std::function<bool()> &handOver) { return m_quitGate->requestQuit(handOver); };
    const AppPlaces places = AppPlaces::current();
    const qint64 pid = QCoreApplication::applicationPid();
    m_move = std::make_unique<MoveToApplications>(
        MoveToApplications::Context{&m_services.dialogs(), &m_services.settings(), places, pid, quit});
    m_updates = new UpdateChecker({&m_services.dialogs(), &m_services.settings(), places, pid,
                                   UpdateSignature(UpdateChecker::builtInPublicKey()), quit,
                                   [](const QUrl &url) { QDesktopServices::openUrl(url); }},
                                  this);
}

AppDelegate::~AppDelegate() = default;

void AppDelegate::applicationDidFinishLaunching()
{
    if (m_launched)
        return;
    m_launched = true;

    // The delayed steps of an automated run (the start 2 s on, the reports) count from the moment
    // the media opens, after the window's first frame: a start asked while the players still open
    // would find them not ready and start each of them on its own, out of step.
    LaunchOptions::startWith(m_arguments, *m_engine, {}, [this](int milliseconds, std::function<void()> work) {
        if (m_mediaOpen)
            QTimer::singleShot(milliseconds, this, std::move(work));
        else
            m_afterMediaOpen.push_back({milliseconds, std::move(work)});
    });

    if (schedulesDelayedOffers(m_arguments)) {
        QTimer::singleShot(800, this, &AppDelegate::offerMoveToApplications);
        QTimer::singleShot(5000, this, [this] {
            const double last = Settings::readDouble(m_services.settings(), lastUpdateCheckKey).value_or(0);
            if (updateCheckDue(double(QDateTime::currentMSecsSinceEpoch()) / 1000.0, last))
                checkForUpdates(false);
        });
    }

    m_inputMonitors = new InputMonitors(*m_engine, this);
    // Changes of the connected screens reach the engine through its screen provider, which it
    // follows from start() on; the engine waits for them to settle before it rebuilds.
}

void AppDelegate::openMedia()
{
    if (m_mediaOpen)
        return;
    m_mediaOpen = true;
    m_services.openMedia();
    for (auto &[milliseconds, work] : std::exchange(m_afterMediaOpen, {}))
        QTimer::singleShot(milliseconds, this, std::move(work));
}

void AppDelegate::applicationWillTerminate()
{
    if (m_terminated)
        return;
    m_terminated = true;
    if (const QString failure = m_saveOnQuit->finish(); !failure.isEmpty()) {
        std::fputs(failure.toUtf8().constData(), stderr);
        std::fflush(stderr);
    }
    m_engine->shutdown();
}

QString AppDelegate::quitOverdueLine() const
{
    return m_saveOnQuit->overdueLine();
}

void AppDelegate::requestQuit()
{
    m_quitGate->requestQuit();
}

void AppDelegate::watchControlWindow(QWindow *window)
{
    m_quitGate->watch(window);
}

bool AppDelegate::isEditingText() const
{
    return m_textEditing->isEditingText();
}

void AppDelegate::offerMoveToApplications()
{
    m_move->offerIfNeeded();
}

void AppDelegate::checkForUpdates(bool userInitiated)
{
    m_updates->check(userInitiated);
}
