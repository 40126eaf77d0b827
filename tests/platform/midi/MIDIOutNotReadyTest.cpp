// An output whose MIDI system is missing: here a JACK server name that nothing answers to.
#include "JackMidiCapture.h"
#include "MIDIOut.h"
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

} // namespace
