// A real engine behind the real remote server on 127.0.0.1, for the remote page's browser test:
// GStreamer players on the test clips, a session folder of its own, and the engine's fakes for
// screens, windows, dialogs and MIDI.
//
//   RemoteTestHost CLIPS_DIR
//
// Saves a playlist, two shows whose names are markup and quotes and the open show "Main Hall",
// then prints
// "listening PORT CODE" once the server listens. Takes commands on standard input, one a line,
// each answered with "ok " and the command: "remote off", "remote on". Quits when standard
// input closes.
#include "EngineFixture.h"
#include "GstPlayerFactory.h"
#include "MediaRuntime.h"
#include "RemoteServer.h"
#include "SessionStore.h"
#include "SystemClock.h"

#include <QDir>
#include <QGuiApplication>
#include <QHostAddress>
#include <QSocketNotifier>
#include <QTcpServer>
#include <QTest>

#include <cstdio>
#include <memory>

#include <unistd.h>

namespace {

constexpr char accessCode[] = "4711";
constexpr char markupName[] = "<img src=x onerror=alert(1)>";
constexpr char quotesName[] = "Tom's \"Big\" Show & Co";
// Generous: CI runs on two loaded cores.
constexpr int openTimeoutMs = 30000;

// A free port of 127.0.0.1, kept for the whole run so that switching the remote off and on
// listens on the same port again.
quint16 freeLoopbackPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

void say(const QByteArray &line)
{
    std::fputs(line.constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

int fail(const char *what)
{
    std::fprintf(stderr, "RemoteTestHost: %s\n", what);
    return 1;
}

bool addClips(PlayerEngine &engine, const QDir &clips, const QStringList &names)
{
    QList<QUrl> urls;
    for (const QString &name : names)
        urls.append(QUrl::fromLocalFile(clips.filePath(name)));
    engine.addVideos(urls);
    return QTest::qWaitFor([&engine] {
        for (VideoTrack *track : engine.tracks()) {
            if (track->duration() <= 0)
                return false;
        }
        return !engine.tracks().isEmpty();
    }, openTimeoutMs);
}

// Serves until standard input ends; every player and server is gone when it returns.
int serve(QGuiApplication &application, const QDir &clips)
{
    GstPlayerFactory players{GstPlayer::AudioOutput::none};
    SystemClock clock;
    RemoteServer server(QHostAddress::LocalHost, freeLoopbackPort());
    EngineFixture fixture;
    fixture.screens.setScreens({FakeScreenProvider::screen(1, QStringLiteral("Built-in"), 0, 1440, 900),
                                FakeScreenProvider::screen(2, QStringLiteral("Hall Projector"), 1440, 1920, 1080)});
    fixture.settings.setValue(QStringLiteral("remoteCode"), QString::fromLatin1(accessCode));
    fixture.settings.setValue(QStringLiteral("remoteEnabled"), true);
    EngineServices services = fixture.services();
    services.players = &players;
    services.clock = &clock;
    services.remote = &server;
    fixture.engine = std::make_unique<PlayerEngine>(services);
    PlayerEngine &engine = *fixture.engine;
    engine.start();

    // A playlist.
    engine.switchTab(true);
    engine.newSession();
    if (!addClips(engine, clips, {QStringLiteral("silent-640x480-2s.mp4"), QStringLiteral("name #1 100% done.mp4")}))
        return fail("the playlist's clips did not open");
    engine.saveSession(QStringLiteral("Lobby Loop"));
    // A show whose name is markup, with a light of its own. The engine makes names safe as file
    // names when it saves; a file written elsewhere can hold any name, so the name is put in
    // through the store.
    engine.switchTab(false);
    engine.newSession();
    if (!addClips(engine, clips, {QStringLiteral("sd-640x480-3s.mp4")}))
        return fail("the markup show's clip did not open");
    engine.setLightButtonName(1, QStringLiteral("<b>Strobe</b>"));
    engine.saveSession(QStringLiteral("Markup"));
    engine.newSession();
    Result<Session> markup = engine.store().load(QStringLiteral("Markup"));
    if (!markup)
        return fail("the markup show was not saved");
    for (const char *name : {markupName, quotesName}) {
        Session renamed = markup.value();
        renamed.name = QString::fromLatin1(name);
        if (!engine.store().save(renamed))
            return fail("the markup show could not be renamed");
    }
    if (!engine.store().deleteSession(QStringLiteral("Markup")))
        return fail("the markup show could not be renamed");
    engine.reloadNames();
    // The open show: a looping clip on the projector, light cues and named lights.
    if (!addClips(engine, clips, {QStringLiteral("hd-1280x720-4s-bframes.mp4")}))
        return fail("the show's clip did not open");
    engine.setLoop(true);
    engine.setLightButtonName(3, QStringLiteral("Strobe ON"));
    engine.setLightButtonName(4, QStringLiteral("Strobe OFF"));
    engine.setLightNote(4, int(engine.lightNotes().value(2)));
    engine.setLightButtonName(5, QStringLiteral("Haze"));
    engine.setCues({LightCue{QUuid::createUuid(), 1.0, 3}, LightCue{QUuid::createUuid(), 2.5, 5}});
    engine.saveSession(QStringLiteral("Main Hall"));
    if (server.listeningPort() == 0)
        return fail("the remote server does not listen");
    say("listening " + QByteArray::number(server.listeningPort()) + ' ' + accessCode);

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QByteArray pending;
    QObject::connect(&input, &QSocketNotifier::activated, &application, [&] {
        char buffer[256];
        const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (got <= 0) {
            input.setEnabled(false);
            QCoreApplication::quit();
            return;
        }
        pending.append(buffer, got);
        for (qsizetype end = pending.indexOf('\n'); end >= 0; end = pending.indexOf('\n')) {
            const QByteArray command = pending.left(end).trimmed();
            pending.remove(0, end + 1);
            if (command == "remote off")
                engine.setRemoteEnabled(false);
            else if (command == "remote on")
                engine.setRemoteEnabled(true);
            else
                continue;
            say("ok " + command);
        }
    });
    const int status = QGuiApplication::exec();
    engine.shutdown();
    fixture.engine.reset();
    return status;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    if (argc != 2) {
        std::fputs("usage: RemoteTestHost CLIPS_DIR\n", stderr);
        return 2;
    }
    const int status = serve(application, QDir(QString::fromLocal8Bit(argv[1])));
    MediaRuntime::shutdown();
    return status;
}
