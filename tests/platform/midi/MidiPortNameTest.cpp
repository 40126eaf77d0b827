/*
 * Checks that MidiPortName::displayName turns a system's full port name into the port's own name.
 * For ALSA it drops the client name up to the first colon and the trailing client:port numbers.
 * For JACK it drops only the client name up to the first colon, and a name without a colon stays
 * whole.
 */
#include "MidiPortName.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

struct NameCase
{
    MidiSystem system;
    const char *systemName;
    const char *displayName;
};

// Prints the system and the raw name to identify a failing row; the expected display name is left
// out.
void PrintTo(const NameCase &c, std::ostream *out)
{
    *out << (c.system == MidiSystem::alsa ? "alsa " : "jack ") << c.systemName;
}

class MidiPortNameTest : public ::testing::TestWithParam<NameCase>
{
};

TEST_P(MidiPortNameTest, ShowsThePortsOwnName)
{
    EXPECT_EQ(MidiPortName::displayName(GetParam().system, QString::fromUtf8(GetParam().systemName)),
              QString::fromUtf8(GetParam().displayName));
}

// Only the first colon splits off the client, as the USB Uno row shows: "USB Uno MIDI 1: Out"
// keeps its own colon.
INSTANTIATE_TEST_SUITE_P(
    Table, MidiPortNameTest,
    ::testing::Values(
        NameCase{MidiSystem::alsa, "Midi Through:Midi Through Port-0 14:0", "Midi Through Port-0"},
        NameCase{MidiSystem::alsa, "Vantelo:Vantelo 128:0", "Vantelo"},
        NameCase{MidiSystem::alsa, "USB Uno:USB Uno MIDI 1: Out 24:1", "USB Uno MIDI 1: Out"},
        // only the trailing client:port numbers go, not digits inside the name
        NameCase{MidiSystem::alsa, "Synth:Port 2:3 130:2", "Port 2:3"},
        NameCase{MidiSystem::jack, "Vantelo:Vantelo", "Vantelo"},
        NameCase{MidiSystem::jack, "system:midi_playback_1", "midi_playback_1"},
        NameCase{MidiSystem::jack, "a2j:Midi Through [14] (playback): Midi Through Port-0",
                 "Midi Through [14] (playback): Midi Through Port-0"},
        // JACK names carry no numbers; "14:0" here is part of the port's name
        NameCase{MidiSystem::jack, "bridge:in 14:0", "in 14:0"},
        NameCase{MidiSystem::jack, "Café:Lumière", "Lumière"},
        NameCase{MidiSystem::jack, "no client", "no client"}));

} // namespace
