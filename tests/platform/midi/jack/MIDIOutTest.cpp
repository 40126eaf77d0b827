// MIDIOut on a real JACK server: what leaves the virtual source and the chosen destination,
// heard by a capture client.
#include "JackMidiCapture.h"
#include "MIDIOut.h"
#include "MidiSender.h"
#include "MidiTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <array>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <iostream>
#include <memory>
#include <thread>

#include <pthread.h>
#include <sched.h>
#include <sys/types.h>

namespace {

using namespace std::chrono_literals;
using Messages = std::vector<JackMidiCapture::Message>;

// Generous: a JACK period is 21 ms, but the dummy server runs without real-time priority and
// CI machines are busy (load 15 to 30), where a period may come seconds late.
constexpr auto arrival = 10000ms;
constexpr auto quiet = 400ms;    // long enough for a wrong message or a stray Note Off

std::vector<std::string> hex(const Messages &messages)
{
    std::vector<std::string> texts;
    for (const auto &message : messages)
        texts.push_back(message.hex());
    return texts;
}

class MIDIOutThroughJack : public ::testing::Test
{
protected:
    void SetUp() override
    {
        MidiTestSupport::application();
        const char *server = std::getenv("JACK_DEFAULT_SERVER");
        capture = std::make_unique<JackMidiCapture>("midi-capture");
        ASSERT_TRUE(capture->isOpen()) << "no JACK server answers under "
                                       << (server ? server : "(default)");
        ASSERT_TRUE(capture->addInput("source"));
        out = std::make_unique<MIDIOut>(std::vector{MidiSystem::jack});
        ASSERT_TRUE(out->isReady());
        ASSERT_EQ(out->system(), MidiSystem::jack);
        ASSERT_EQ(capture->connectSources("Vantelo", "source"), 1);
        ASSERT_TRUE(connectionIsLive(*capture, "source"));
    }

    void TearDown() override
    {
        if (HasFailure() && capture && capture->xruns() > 0)
            std::cerr << "The JACK server overran " << capture->xruns()
                      << " period(s) during this test; MIDI in an overrun period is lost.\n";
    }

    // A new JACK connection carries messages only from a later period on, and a busy machine
    // makes that later: send a timing clock until one arrives, then forget what arrived.
    bool connectionIsLive(JackMidiCapture &listener, const std::string &input)
    {
        const auto heard = [&] {
            for (const auto &message : listener.messagesOn(input)) {
                if (message.hex() == "F8")
                    return true;
            }
            return false;
        };
        const bool live = MidiTestSupport::runEventLoopUntil(
            [&] {
                out->send(std::array<unsigned char, 1>{0xF8});
                return MidiTestSupport::runEventLoopUntil(heard, 50ms);
            },
            arrival);
        MidiTestSupport::runEventLoopFor(100ms); // the last probes still on their way
        capture->clear();
        listener.clear();
        return live;
    }

    // A moment for the server to publish a rename or a new port to every client.
    static void settle() { MidiTestSupport::runEventLoopFor(100ms); }

    // Waits for messages on one input while the event loop runs (Note Offs leave on a timer).
    Messages waitOn(const std::string &input, std::size_t count, std::chrono::milliseconds timeout = arrival)
    {
        MidiTestSupport::runEventLoopUntil([&] { return capture->messagesOn(input).size() >= count; },
                                           timeout);
        return capture->messagesOn(input);
    }

    Messages quietThen(const std::string &input)
    {
        MidiTestSupport::runEventLoopFor(quiet);
        return capture->messagesOn(input);
    }

    std::unique_ptr<JackMidiCapture> capture;
    std::unique_ptr<MIDIOut> out;
};

TEST_F(MIDIOutThroughJack, PublishesTheVirtualSourceVantelo)
{
    const auto sources = capture->midiPorts(false);
    EXPECT_NE(std::find(sources.begin(), sources.end(), "Vantelo:Vantelo"), sources.end());
}

TEST_F(MIDIOutThroughJack, PressWithoutNoteOffSendsOneNoteOnAndNothingLater)
{
    out->press(60, 1, false);
    ASSERT_EQ(hex(waitOn("source", 1)), std::vector<std::string>{"90 3C 7F"});
    EXPECT_EQ(hex(quietThen("source")), std::vector<std::string>{"90 3C 7F"});
}

TEST_F(MIDIOutThroughJack, ClampsChannelsAndMasksNotesOnTheWire)
{
    out->press(60, 0, false);
    out->press(60, 16, false);
    out->press(60, 200, false);
    out->press(200, 1, false);
    out->press(127, 3, false);
    EXPECT_EQ(hex(waitOn("source", 5)),
              (std::vector<std::string>{"90 3C 7F", "9F 3C 7F", "9F 3C 7F", "90 48 7F", "92 7F 7F"}));
}

TEST_F(MIDIOutThroughJack, NoteOffFollows150MillisecondsLater)
{
    out->press(60, 16, true);
    const Messages messages = waitOn("source", 2);
    ASSERT_EQ(hex(messages), (std::vector<std::string>{"9F 3C 7F", "8F 3C 00"}));
    // Both messages leave at the start of a JACK period (21.3 ms here), hence the margin below.
    const auto gap = std::chrono::microseconds(messages[1].jackMicros - messages[0].jackMicros);
    EXPECT_GE(gap, 120ms);
    EXPECT_LE(gap, 1000ms);
}

TEST_F(MIDIOutThroughJack, PendingNoteOffIsDroppedWithItsOutput)
{
    out->press(60, 1, true);
    ASSERT_EQ(waitOn("source", 1).size(), 1u);
    out.reset();
    EXPECT_EQ(hex(quietThen("source")), std::vector<std::string>{"90 3C 7F"});
}

TEST_F(MIDIOutThroughJack, ListsDestinationsByThePortsOwnNames)
{
    ASSERT_TRUE(capture->addInput("lights"));
    JackMidiCapture other("midi-capture-2");
    ASSERT_TRUE(other.addInput("lights"));
    // Other clients see a new port once the server has taken it into its graph, a period later.
    QStringList names;
    const bool listed = MidiTestSupport::runEventLoopUntil(
        [&] {
            names = out->destinationNames();
            return names.count(QStringLiteral("lights")) == 2;
        },
        arrival);
    EXPECT_TRUE(listed) << "waited " << arrival.count() << " ms for two destinations \"lights\"; listed: "
                        << names.join(QStringLiteral(", ")).toStdString();
    EXPECT_TRUE(names.contains(QStringLiteral("source")));
    for (const QString &name : names)
        EXPECT_FALSE(name.contains(QLatin1Char(':'))) << name.toStdString();
}

TEST_F(MIDIOutThroughJack, ChosenDestinationGetsEveryMessageThroughVanteloOut)
{
    ASSERT_TRUE(capture->addInput("lights"));
    out->setDestinationName(QStringLiteral("lights"));
    ASSERT_TRUE(connectionIsLive(*capture, "lights"));
    out->press(64, 1, true);
    EXPECT_EQ(hex(waitOn("lights", 2)), (std::vector<std::string>{"90 40 7F", "80 40 00"}));
    EXPECT_EQ(hex(waitOn("source", 2)), (std::vector<std::string>{"90 40 7F", "80 40 00"}));

    const auto connections = capture->connections("lights");
    ASSERT_EQ(connections.size(), 1u);
    EXPECT_TRUE(connections[0].ends_with(":Vantelo Out")) << connections[0];
}

TEST_F(MIDIOutThroughJack, MissingDestinationLeavesOnlyTheVirtualSource)
{
    ASSERT_TRUE(capture->addInput("lights"));
    out->setDestinationName(QStringLiteral("nothing by this name"));
    out->press(60, 1, false);
    EXPECT_EQ(waitOn("source", 1).size(), 1u);
    EXPECT_TRUE(quietThen("lights").empty());
}

TEST_F(MIDIOutThroughJack, DuplicateNamesReachOnlyTheFirstInTheSystemsOrder)
{
    ASSERT_TRUE(capture->addInput("lights"));
    JackMidiCapture other("midi-capture-2");
    ASSERT_TRUE(other.addInput("lights"));
    settle();

    const auto destinations = capture->midiPorts(true);
    const auto first = std::find_if(destinations.begin(), destinations.end(),
                                    [](const std::string &name) { return name.ends_with(":lights"); });
    ASSERT_NE(first, destinations.end());
    JackMidiCapture &chosen = first->starts_with("midi-capture:") ? *capture : other;
    JackMidiCapture &passedOver = &chosen == capture.get() ? other : *capture;

    out->setDestinationName(QStringLiteral("lights"));
    ASSERT_TRUE(connectionIsLive(chosen, "lights"));
    out->press(60, 1, false);
    EXPECT_EQ(hex(waitOn("source", 1)), std::vector<std::string>{"90 3C 7F"});
    MidiTestSupport::runEventLoopUntil([&] { return !chosen.messagesOn("lights").empty(); }, arrival);
    EXPECT_EQ(hex(chosen.messagesOn("lights")), std::vector<std::string>{"90 3C 7F"});
    MidiTestSupport::runEventLoopFor(quiet);
    EXPECT_TRUE(passedOver.messagesOn("lights").empty());
}

TEST_F(MIDIOutThroughJack, FollowsTheDestinationNameAcrossRenames)
{
    ASSERT_TRUE(capture->addInput("first"));
    ASSERT_TRUE(capture->addInput("second"));
    ASSERT_TRUE(capture->renamePort("first", "lights"));
    out->setDestinationName(QStringLiteral("lights"));
    ASSERT_TRUE(connectionIsLive(*capture, "first"));

    out->press(60, 1, false);
    EXPECT_EQ(hex(waitOn("first", 1)), std::vector<std::string>{"90 3C 7F"});

    // Renamed away: nobody carries the name, the message stays on the virtual source.
    ASSERT_TRUE(capture->renamePort("first", "dimmer"));
    settle();
    out->press(61, 1, false);
    ASSERT_EQ(waitOn("source", 2).size(), 2u);

    // Another port takes the name: the next send connects to it (the probes make that send)
    // and the old port hears nothing more.
    ASSERT_TRUE(capture->renamePort("second", "lights"));
    settle();
    ASSERT_TRUE(connectionIsLive(*capture, "second"));
    out->press(62, 1, false);
    EXPECT_EQ(hex(waitOn("second", 1)), std::vector<std::string>{"90 3E 7F"});
    EXPECT_TRUE(quietThen("first").empty());
}

TEST_F(MIDIOutThroughJack, NoteOffGoesToTheDestinationChosenMeanwhile)
{
    ASSERT_TRUE(capture->addInput("a"));
    ASSERT_TRUE(capture->addInput("b"));
    out->setDestinationName(QStringLiteral("a"));
    ASSERT_TRUE(connectionIsLive(*capture, "a"));
    out->press(60, 1, true);
    out->setDestinationName(QStringLiteral("b"));
    EXPECT_EQ(hex(waitOn("b", 1)), std::vector<std::string>{"80 3C 00"});
    EXPECT_EQ(hex(capture->messagesOn("a")), std::vector<std::string>{"90 3C 7F"});
}

TEST_F(MIDIOutThroughJack, ANoteSentJustBeforeEachDestinationChangeReachesTheOldDestination)
{
    // Each change closes the port that the last note went through while the note may still be
    // on its way: on a busy machine one change in a few dozen lost it without a wait for the
    // server's cycles. Back and forth, so that every change meets a freshly sent note.
    ASSERT_TRUE(capture->addInput("a"));
    ASSERT_TRUE(capture->addInput("b"));
    const auto notesOn = [&](const std::string &input) {
        std::vector<std::string> notes;
        for (const auto &message : capture->messagesOn(input))
            if (message.hex() != "F8") // a late liveness probe
                notes.push_back(message.hex());
        return notes;
    };
    constexpr int changes = 12;
    for (int i = 0; i < changes; ++i) {
        const std::string from = i % 2 == 0 ? "a" : "b";
        const std::string to = i % 2 == 0 ? "b" : "a";
        out->setDestinationName(QString::fromStdString(from));
        ASSERT_TRUE(connectionIsLive(*capture, from)) << "change " << i;
        const quint8 note = quint8(60 + i);
        out->press(note, 1, false);
        out->setDestinationName(QString::fromStdString(to));
        const std::string expected = QString::asprintf("90 %02X 7F", note).toStdString();
        MidiTestSupport::runEventLoopUntil([&] { return !notesOn(from).empty(); }, arrival);
        EXPECT_EQ(notesOn(from), std::vector<std::string>{expected})
            << "change " << i << ": waited " << arrival.count() << " ms for the note on " << from;
        EXPECT_TRUE(notesOn(to).empty()) << "change " << i;
    }
}

// The test server's cycles held up, as a loaded machine holds them up now and then, while the
// server still answers its clients: its real-time thread is kept on one processor that a thread
// of higher real-time priority takes whole. Skipped where real-time scheduling is not granted.
class StalledCycles
{
public:
    explicit StalledCycles(std::chrono::milliseconds duration)
    {
        std::ifstream file(VANTELO_JACK_PID_FILE);
        pid_t server = 0;
        if (!(file >> server) || server <= 0)
            return;
        const int cpu = int(std::thread::hardware_concurrency()) - 1;
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(cpu, &one);
        m_holder = std::thread([this, duration, one] {
            sched_param priority{};
            priority.sched_priority = 50;
            if (pthread_setaffinity_np(pthread_self(), sizeof one, &one) != 0
                || pthread_setschedparam(pthread_self(), SCHED_FIFO, &priority) != 0) {
                m_holding = -1;
                return;
            }
            m_holding = 1;
            const auto until = std::chrono::steady_clock::now() + duration;
            while (std::chrono::steady_clock::now() < until && !m_release) {
            }
        });
        // The holder runs (or gave up) before the server's thread moves there.
        while (m_holding == 0)
            std::this_thread::yield();
        if (m_holding < 0)
            return;
        for (const auto &task : std::filesystem::directory_iterator("/proc/" + std::to_string(server) + "/task")) {
            std::ifstream stat(task.path() / "stat");
            std::string line;
            std::getline(stat, line);
            // Field 41, the policy, counted after the command's closing parenthesis.
            std::istringstream fields(line.substr(line.rfind(')') + 2));
            std::string field;
            for (int i = 3; i <= 41 && fields >> field; ++i) {
            }
            if (field != "1") // SCHED_FIFO: the thread that runs the cycles
                continue;
            const pid_t tid = pid_t(std::stoi(task.path().filename().string()));
            cpu_set_t before;
            if (sched_getaffinity(tid, sizeof before, &before) == 0 && sched_setaffinity(tid, sizeof one, &one) == 0)
                m_moved.push_back({tid, before});
        }
    }
    ~StalledCycles()
    {
        if (m_moved.empty())
            m_release = true; // nothing to hold up
        if (m_holder.joinable())
            m_holder.join();
        for (const auto &[tid, before] : m_moved)
            sched_setaffinity(tid, sizeof before, &before);
    }
    StalledCycles(const StalledCycles &) = delete;
    StalledCycles &operator=(const StalledCycles &) = delete;

    bool stalled() const { return !m_moved.empty(); }

private:
    std::atomic<int> m_holding{0}; // 1: holding the processor, -1: not allowed to
    std::atomic<bool> m_release{false};
    std::thread m_holder;
    std::vector<std::pair<pid_t, cpu_set_t>> m_moved;
};

TEST_F(MIDIOutThroughJack, ANoteSentBeforeADestinationChangeReachesTheOldDestinationWhenTheCyclesStall)
{
    // The cycles stand still for longer than any wait for them may last: the note is still with
    // the output when the destination changes, and must reach the old destination once they go
    // on, not the new one and not nowhere.
    ASSERT_TRUE(capture->addInput("a"));
    ASSERT_TRUE(capture->addInput("b"));
    out->setDestinationName(QStringLiteral("a"));
    ASSERT_TRUE(connectionIsLive(*capture, "a"));
    {
        StalledCycles stall(4000ms);
        if (!stall.stalled())
            GTEST_SKIP() << "the test server's cycles cannot be held up here";
        out->press(70, 1, false);
        out->setDestinationName(QStringLiteral("b"));
    }
    EXPECT_EQ(hex(waitOn("a", 1)), std::vector<std::string>{"90 46 7F"});
    EXPECT_EQ(hex(quietThen("b")), std::vector<std::string>{});
    // And the new destination works.
    ASSERT_TRUE(connectionIsLive(*capture, "b"));
    out->press(71, 1, false);
    EXPECT_EQ(hex(waitOn("b", 1)), std::vector<std::string>{"90 47 7F"});
}

TEST_F(MIDIOutThroughJack, MatchesNamesUnderCanonicalEquivalenceButNotIgnoringCase)
{
    ASSERT_TRUE(capture->addInput("Caf\u00e9")); // precomposed é

    out->setDestinationName(QStringLiteral("cafe\u0301"));
    out->press(60, 1, false);
    EXPECT_TRUE(quietThen("Caf\u00e9").empty());

    out->setDestinationName(QStringLiteral("Cafe\u0301")); // e + combining acute accent
    ASSERT_TRUE(connectionIsLive(*capture, "Caf\u00e9"));
    out->press(61, 1, false);
    EXPECT_EQ(hex(waitOn("Caf\u00e9", 1)), std::vector<std::string>{"90 3D 7F"});
}

// ---- Scheduled notes ---------------------------------------------------------------------------

qint64 nanoseconds(std::chrono::steady_clock::time_point at)
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(at.time_since_epoch()).count();
}

TEST_F(MIDIOutThroughJack, AScheduledNoteLeavesWhileTheCallingThreadIsBlocked)
{
    // The capture's steady clock and the players' clock are both CLOCK_MONOTONIC.
    const qint64 moment = MidiSender::clockNow() + 300'000'000;
    out->schedule({{1, moment, {60}, 1, false}});
    std::this_thread::sleep_for(1500ms); // no event loop, no timer: only the sending thread runs
    const qint64 unblocked = MidiSender::clockNow();
    const Messages heard = waitOn("source", 1);
    ASSERT_EQ(hex(heard), std::vector<std::string>{"90 3C 7F"});
    // Heard long before the thread that scheduled it could have done anything, and not early.
    EXPECT_LT(nanoseconds(heard[0].handled), unblocked - 500'000'000);
    EXPECT_GE(nanoseconds(heard[0].handled), moment);
    EXPECT_EQ(out->takeSent(), std::vector<quint64>{1});
}

TEST_F(MIDIOutThroughJack, ANewScheduleReplacesWhatWasNotSentAndReportsWhatWas)
{
    const qint64 now = MidiSender::clockNow();
    out->schedule({{1, now, {60}, 1, false}, {2, now + 600'000'000, {61}, 1, false}});
    ASSERT_EQ(hex(waitOn("source", 1)), std::vector<std::string>{"90 3C 7F"});
    EXPECT_EQ(out->cancelSchedule(), std::vector<quint64>{1});
    out->schedule({{3, MidiSender::clockNow() + 100'000'000, {62}, 1, true}});
    EXPECT_EQ(hex(waitOn("source", 3)), (std::vector<std::string>{"90 3C 7F", "90 3E 7F", "80 3E 00"}));
    MidiTestSupport::runEventLoopUntil([&] { return MidiSender::clockNow() > now + 900'000'000; }, 2000ms);
    EXPECT_EQ(hex(capture->messagesOn("source")), (std::vector<std::string>{"90 3C 7F", "90 3E 7F", "80 3E 00"}));
    EXPECT_EQ(out->takeSent(), std::vector<quint64>{3});
    EXPECT_TRUE(out->cancelSchedule().empty());
}

TEST_F(MIDIOutThroughJack, PressesAndScheduledNotesLeaveWholeAndInTheirOwnOrders)
{
    // Scheduled pairs (notes 0..39, each pair one entry) fall due while the main thread presses
    // notes 64..103 as fast as it can: every message arrives intact, each pair together, and
    // each kind in its own order.
    constexpr int pairs = 20;
    constexpr int presses = 40;
    const qint64 start = MidiSender::clockNow() + 20'000'000;
    std::vector<ScheduledNotes> entries;
    for (int i = 0; i < pairs; ++i)
        entries.push_back({quint64(i + 1), start + i * 2'000'000, {quint8(2 * i), quint8(2 * i + 1)}, 1, false});
    out->schedule(std::move(entries));
    while (MidiSender::clockNow() < start) {
    }
    for (int i = 0; i < presses; ++i) {
        out->press(quint8(64 + i), 1, false);
        std::this_thread::sleep_for(1ms);
    }
    const Messages heard = waitOn("source", 2 * pairs + presses);
    ASSERT_EQ(heard.size(), std::size_t(2 * pairs + presses));
    std::vector<int> scheduled, pressed;
    for (std::size_t i = 0; i < heard.size(); ++i) {
        ASSERT_EQ(heard[i].bytes.size(), 3u) << heard[i].hex();
        ASSERT_EQ(heard[i].bytes[0], 0x90) << heard[i].hex();
        ASSERT_EQ(heard[i].bytes[2], 0x7F) << heard[i].hex();
        const int note = heard[i].bytes[1];
        if (note >= 64) {
            pressed.push_back(note - 64);
            continue;
        }
        scheduled.push_back(note);
        if (note % 2 == 0) {
            ASSERT_LT(i + 1, heard.size());
            EXPECT_EQ(heard[i + 1].bytes[1], note + 1) << "a pair was split";
        }
    }
    std::vector<int> inOrder(2 * pairs);
    std::iota(inOrder.begin(), inOrder.end(), 0);
    EXPECT_EQ(scheduled, inOrder);
    inOrder.resize(presses);
    std::iota(inOrder.begin(), inOrder.end(), 0);
    EXPECT_EQ(pressed, inOrder);
}

} // namespace
