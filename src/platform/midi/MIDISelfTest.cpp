/*
 * Runs the MIDI self-test: a MIDIOut opens on the first system that accepts it, every source whose
 * display name matches "Vantelo" gets its own listening client, and two Note Ons go out through
 * MIDIOut::send. Messages arrive on the MIDI system's thread as hex text in a mutex-guarded list,
 * which the main thread copies only once the waits are over. The waits run a Qt event loop, so
 * run() creates a QCoreApplication when none exists. Each step prints a line, and the outcome
 * gives the exit status.
 */
#include "MIDISelfTest.h"

#include "MIDIOut.h"
#include "MidiPortName.h"
#include "RtMidiClient.h"
#include "TextCompare.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <array>
#include <chrono>
#include <cstdio>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace MIDISelfTest {

namespace {

using namespace std::chrono_literals;

const QString sourceName = QStringLiteral("Vantelo");
// The client name for the lister and listeners, apart from the client the output opens.
const std::string clientName = "HLV SelfTest";

// Flushes after every line, so progress shows even when the test hangs or the process ends early.
void printLine(const QString &line)
{
    std::fputs(line.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// Filled on the MIDI system's thread, read on the main thread.
struct ReceivedList
{
    std::mutex mutex;
    QStringList texts;

    void append(const QString &text)
    {
        const std::lock_guard lock(mutex);
        texts << text;
    }

    QStringList copy()
    {
        const std::lock_guard lock(mutex);
        return texts;
    }
};

// Callback given to listen(): `received` is the ReceivedList passed there, and each message is
// stored as text such as "90 3C 7F".
void onMessage(const std::vector<unsigned char> &message, void *received)
{
    static_cast<ReceivedList *>(received)->append(hexText(message));
}

// Runs a nested event loop that a precise one-shot timer quits after `duration`, so queued events
// keep being handled while waiting.
void runEventLoop(std::chrono::milliseconds duration)
{
    QEventLoop loop;
    QTimer::singleShot(duration, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

QString quoted(const QString &text)
{
    QString out = QStringLiteral("\"");
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '"':
            out += QStringLiteral("\\\"");
            break;
        case '\\':
            out += QStringLiteral("\\\\");
            break;
        case '\0':
            out += QStringLiteral("\\0");
            break;
        case '\t':
            out += QStringLiteral("\\t");
            break;
        case '\n':
            out += QStringLiteral("\\n");
            break;
        case '\r':
            out += QStringLiteral("\\r");
            break;
        default:
            if (c.unicode() < 0x20 || c.unicode() == 0x7F)
                out += QStringLiteral("\\u{%1}").arg(c.unicode(), 0, 16);
            else
                out += c;
        }
    }
    return out + QLatin1Char('"');
}

int runWithEventLoop()
{
    MIDIOut out;
    if (!out.isReady()) {
        printLine(QStringLiteral("FAIL: MIDI out not ready"));
        return 1;
    }
    // isReady() was checked above, so the system has a value.
    const MidiSystem system = *out.system();

    // Declared before the listeners, so they stop before the list goes away.
    ReceivedList received;

    // Taken before the listeners open their ports: on ALSA and JACK a listening port is itself a
    // destination, and it is no destination anyone could choose.
    const QStringList destinations = out.destinationNames();

    // One client per source: an RtMidi input listens to one port only.
    std::vector<std::unique_ptr<MidiInputClient>> listeners;
    bool found = false;
    const std::unique_ptr<MidiInputClient> lister = MidiInputClient::open(system, clientName);
    // Without a lister the list is empty, and the test ends with "virtual source not visible".
    const QStringList sourceSystemNames = lister ? lister->sourceNames() : QStringList();
    for (const QString &systemName : sourceSystemNames) {
        const QString name = MidiPortName::displayName(system, systemName);
        printLine(QStringLiteral("source: ") + name);
        // Several sources may match; each gets a listener, so one message can arrive more than
        // once, which passed() tolerates.
        if (!TextCompare::same(name, sourceName))
            continue;
        found = true;
        auto listener = MidiInputClient::open(system, clientName);
        if (listener && listener->listen(systemName, "In", onMessage, &received))
            listeners.push_back(std::move(listener));
    }
    if (!found) {
        printLine(QStringLiteral("FAIL: virtual source not visible"));
        return 1;
    }

    printLine(QStringLiteral("destinations: ") + listText(destinations));
    // Waits before the first note, between the notes and after the last, so connections go live
    // and messages arrive before the list is read.
    runEventLoop(300ms);
    out.send(std::array<unsigned char, 3>{0x90, 0x3C, 0x7F});
    runEventLoop(300ms);
    out.send(std::array<unsigned char, 3>{0x90, 0x44, 0x7F});
    runEventLoop(600ms);

    const QStringList copy = received.copy();
    printLine(QStringLiteral("received: ") + listText(copy));
    if (passed(copy)) {
        printLine(QStringLiteral("MIDI OK"));
        return 0;
    }
    printLine(QStringLiteral("FAIL"));
    return 1;
}

} // namespace

int run()
{
    // The command-line modes start before any application object; waiting needs an event loop.
    std::optional<QCoreApplication> application;
    int argc = 1;
    char programName[] = "vantelo";
    char *argv[] = {programName, nullptr};
    // An application that already exists is reused; one made here goes away when run() returns.
    if (!QCoreApplication::instance())
        application.emplace(argc, argv);
    return runWithEventLoop();
}

QString hexText(std::span<const unsigned char> bytes)
{
    QStringList pairs;
    for (const unsigned char byte : bytes)
        pairs << QStringLiteral("%1").arg(byte, 2, 16, QLatin1Char('0')).toUpper();
    return pairs.join(QLatin1Char(' '));
}

QString listText(const QStringList &texts)
{
    QStringList items;
    for (const QString &text : texts)
        items << quoted(text);
    // An empty list gives "[]".
    return QLatin1Char('[') + items.join(QStringLiteral(", ")) + QLatin1Char(']');
}

bool passed(const QStringList &received)
{
    // Extra or repeated messages do not matter; only these three are checked.
    return received.contains(QStringLiteral("90 3C 7F")) && received.contains(QStringLiteral("90 44 7F"))
        && !received.contains(QStringLiteral("80 3C 00"));
}

} // namespace MIDISelfTest
