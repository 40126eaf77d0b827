// An output whose MIDI system is missing: here a JACK server name that nothing answers to.
#include "JackMidiCapture.h"
#include "MIDIOut.h"
#include "MidiSender.h"
#include "MidiTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <string>

#include <unistd.h>

namespace {

using namespace std::chrono_literals;

class MIDIOutNotReady : public ::testing::Test
{
protected:
    void SetUp() override
    {
        MidiTestSupport::application();
        // Nothing but our own code may keep libjack from starting this server.
        unsetenv("JACK_NO_START_SERVER");
        setenv("JACK_DEFAULT_SERVER", absentServer.c_str(), 1);
    }

    const std::string absentServer = "vantelo-absent-" + std::to_string(getpid());
};

TEST_F(MIDIOutNotReady, DropsEverySendWithoutThrowingOrPrinting)
{
    ::testing::internal::CaptureStdout();
    {
        MIDIOut out({MidiSystem::jack});
        EXPECT_FALSE(out.isReady());
        EXPECT_FALSE(out.system().has_value());

        out.press(60, 1, true);
        out.press(200, 200, false);
        out.send(std::array<unsigned char, 3>{0x90, 0x3C, 0x7F});
        out.setDestinationName(QStringLiteral("lights"));
        out.press(61, 1, true);
        EXPECT_EQ(out.destinationName(), QStringLiteral("lights"));
        EXPECT_FALSE(out.destination(QStringLiteral("lights")).has_value());
        EXPECT_TRUE(out.destinationNames().isEmpty());
        // Time for any Note Off that was wrongly scheduled.
        MidiTestSupport::runEventLoopFor(300ms);
    }
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");

    // libjack was not allowed to start the server it could not reach.
    EXPECT_FALSE(JackMidiCapture("probe", absentServer).isOpen());
}

TEST_F(MIDIOutNotReady, StillReportsScheduledNotesAtTheirMoments)
{
    // The engine's light states follow the reports, with or without MIDI.
    MIDIOut out({MidiSystem::jack});
    ASSERT_FALSE(out.isReady());
    const qint64 now = MidiSender::clockNow();
    out.schedule({{7, now, {60}, 1, true}, {8, now + 50'000'000, {61}, 1, false}, {9, now + 60'000'000'000, {62}, 1, false}});
    std::vector<quint64> sent;
    MidiTestSupport::runEventLoopUntil([&] {
        for (quint64 tag : out.takeSent())
            sent.push_back(tag);
        return sent.size() >= 2;
    }, 3000ms);
    EXPECT_EQ(sent, (std::vector<quint64>{7, 8}));
    EXPECT_TRUE(out.cancelSchedule().empty());
}

} // namespace
