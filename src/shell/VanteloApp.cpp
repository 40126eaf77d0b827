#include "VanteloApp.h"

#include "AppDelegate.h"
#include "AppVersion.h"
#include "DarkTheme.h"
#include "HeapTrimmer.h"
#include "MenuModel.h"
#include "OutputQml.h"
#include "PlayerEngine.h"
#include "QrImageProvider.h"
#include "QuitSignals.h"
#include "QuitWatchdog.h"
#include "SettingsStore.h"
#include "TextEditing.h"

#include <QApplication>
#include <QDesktopServices>
#include <QMessageBox>
#include <QOpenGLContext>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickWindow>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

#include <cstdio>
#include <memory>

Q_IMPORT_QML_PLUGIN(Vantelo_ControlPlugin)

namespace VanteloApp {

namespace {

// The longest launching waits for the control window's first frame.
constexpr int firstFrameWaitMs = 3000;

// How often the allocator's free memory goes back to the system, and how many arenas it keeps.
constexpr int heapTrimIntervalMs = 10000;
constexpr int heapArenas = 4;

const QUrl controlWindowUrl(QStringLiteral("qrc:/qt-project.org/imports/Vantelo/Control/window/ControlWindow.qml"));

MenuActions menuActions(AppDelegate &delegate)
{
    MenuActions actions;
    actions.isEditingText = [&delegate] { return delegate.isEditingText(); };
    actions.undoText = [&delegate](bool redo) { delegate.textEditing().undo(redo); };
    actions.openUrl = [](const QUrl &url) { QDesktopServices::openUrl(url); };
    actions.checkForUpdates = [&delegate](bool userInitiated) { delegate.checkForUpdates(userInitiated); };
    actions.showAbout = [] {
        QMessageBox::about(nullptr, QStringLiteral("About Vantelo"),
                           QStringLiteral("Vantelo ") + AppVersion::string());
    };
    actions.quit = [&delegate] { delegate.requestQuit(); };
    return actions;
}

// The application engine routes every URL it resolves (each image of every menu item included)
// through a file selector that looks for "+selector" folders; this program has none, and the
// look-ups cost about 50 ms of the launch before the window is drawn (profiled). The engine sets
// itself up (the selector, Qt.quit(), Qt's translations, the windows' incubation) with its first
// load: an empty object is loaded and dropped so that the selector exists to be removed.
void withoutFileSelector(QQmlApplicationEngine &qml)
{
    qml.loadData(QByteArrayLiteral("import QtQml\nQtObject {}"));
    qDeleteAll(qml.rootObjects());
    for (QQmlAbstractUrlInterceptor *interceptor : qml.urlInterceptors())
        qml.removeUrlInterceptor(interceptor);
}

} // namespace

int run(int &argc, char **argv, const QStringList &arguments, std::unique_ptr<SettingsStore> settings)
{
    HeapTrimmer::limitArenas(heapArenas);

    // Qt Multimedia is only the picture sink here; its GStreamer back end would print GL
    // warnings of its own, its FFmpeg one stays quiet and leaves our pipelines alone.
    if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND"))
        qputenv("QT_MEDIA_BACKEND", "ffmpeg");

    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vantelo"));
    QApplication::setApplicationVersion(AppVersion::string());
    DarkTheme::apply(application);

    HeapTrimmer heapTrimmer(heapTrimIntervalMs);
    QuitSignals quitSignals;
    QObject::connect(&quitSignals, &QuitSignals::received, &application, [] { QCoreApplication::quit(); });

    // The control window's live previews draw with the output windows' VideoView.
    OutputQml::registerTypes();
    // The window's QML types load on the QML engine's own thread (its modules, their plugins and
    // the compiled files) while this thread sets up the delegate's services and starts the engine;
    // the window is made once both are done. The engine goes before the delegate and the menu
    // model at the end.
    auto qml = std::make_unique<QQmlApplicationEngine>();
    withoutFileSelector(*qml);
    auto windowTypes = std::make_unique<QQmlComponent>(qml.get(), controlWindowUrl, QQmlComponent::Asynchronous);

    AppDelegate delegate(arguments, std::move(settings));
    QApplication::setQuitOnLastWindowClosed(delegate.applicationShouldTerminateAfterLastWindowClosed());
    // The launch order runs before the window is made: its first frame shows the session that
    // opens (its name, the list of sessions, its cards), and the keyboard map and a click act on
    // a started engine from then on. Only the session's media waits for that frame.
    delegate.applicationDidFinishLaunching();
    MenuModel menus(delegate.engine(), menuActions(delegate));
    QObject::connect(&menus, &MenuModel::menuOpenChanged, &delegate.textEditing(), &TextEditing::setMenuOpen);
    // Still while the types load: the window's scene graph first asks whether OpenGL may draw on
    // a render thread, which on X11 loads the GL driver and makes a trial context (about 100 ms
    // before the first frame, profiled). The answer is kept; asked now, it overlaps the loading.
    if (QQuickWindow::graphicsApi() == QSGRendererInterface::OpenGL)
        QOpenGLContext::supportsThreadedOpenGL();

    qml->addImageProvider(QString::fromLatin1(QrImageProvider::name), new QrImageProvider); // owned by the QML engine
    qml->setInitialProperties({{QStringLiteral("engine"), QVariant::fromValue<QObject *>(&delegate.engine())},
                               {QStringLiteral("menuModel"), QVariant::fromValue<QObject *>(&menus)}});
    qml->load(controlWindowUrl);
    windowTypes.reset();
    auto *window = qobject_cast<QQuickWindow *>(qml->rootObjects().value(0));
    if (!window) {
        std::fputs("Vantelo: the control window could not be loaded\n", stderr);
        qml.reset();
        return 1;
    }
    // The menu shortcuts work in the focused window; without a window manager (a virtual
    // display) nothing would hand the focus to the control window.
    window->requestActivate();
    // Closing it is the operator's quit, asked about as the Quit command is.
    delegate.watchControlWindow(window);
    QObject::connect(&application, &QCoreApplication::aboutToQuit, &delegate, [&delegate] {
        delegate.applicationWillTerminate();
        // Saved or told: a thumbnail worker stuck in a state change or a MIDI client that does
        // not answer may not keep the program from ending. A teardown that is only slow on a busy
        // machine may finish, within ten seconds: its threads wait for the processor (the control
        // window's scene alone took over a second at load 60-90, measured), and every thread may
        // wait at once for the X server or the disk, starved as well, for a second or two.
        QuitWatchdog::arm(std::chrono::seconds(3), std::chrono::seconds(10), delegate.quitOverdueLine().toStdString());
    });

    // The media behind the open session (GStreamer, the players, the thumbnails they lead to, the
    // output windows not yet shown) open once the window's first frame is on the screen (swapped
    // on the render thread, so the call comes queued), or after a moment at most where the window
    // is never drawn.
    auto firstFrame = std::make_shared<QMetaObject::Connection>();
    *firstFrame = QObject::connect(window, &QQuickWindow::frameSwapped, &delegate, [&delegate, firstFrame] {
        QObject::disconnect(*firstFrame);
        delegate.openMedia();
    }, Qt::QueuedConnection);
    QTimer::singleShot(firstFrameWaitMs, &delegate, &AppDelegate::openMedia);
    const int exitCode = QApplication::exec();
    qml.reset();
    return exitCode;
}

} // namespace VanteloApp
