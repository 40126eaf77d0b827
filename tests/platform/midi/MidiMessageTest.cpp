/*
 * Checks that MidiMessage builds the three-byte Note On and Note Off messages for a note and
 * channel, and that its Note Off delay is 150 ms. One parameterized table drives both builders:
 * each row gives a note and channel with the exact bytes expected from each builder. Rows cover
 * the clamping of the channel into 1..16 and the masking of the note to seven bits.
 */
#include "MidiMessage.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ostream>

namespace {

// One table row: the raw inputs and the exact bytes that each builder must return.
struct NoteCase
{
    quint8 note;
    quint8 channel;
    MidiMessage::Bytes on;
    MidiMessage::Bytes off;
};

// GoogleTest calls this to name a failing row; the int casts keep quint8 values from printing as
// characters.
void PrintTo(const NoteCase &c, std::ostream *out)
{
    *out << "note " << int(c.note) << " channel " << int(c.channel);
}

class MidiMessageTest : public ::testing::TestWithParam<NoteCase>
{
};

TEST_P(MidiMessageTest, BuildsNoteOnAndNoteOffBytes)
{
    // Every row checks both builders, so each row also fixes the Note On velocity at 0x7F and the
    // Note Off velocity at 0x00.
    EXPECT_EQ(MidiMessage::noteOn(GetParam().note, GetParam().channel), GetParam().on);
    EXPECT_EQ(MidiMessage::noteOff(GetParam().note, GetParam().channel), GetParam().off);
}

// Worked example: note 200 keeps 200 & 0x7F = 72 = 0x48; channel 16 appears as the low nibble F,
// one below the channel number.
INSTANTIATE_TEST_SUITE_P(
    Table, MidiMessageTest,
    ::testing::Values(NoteCase{60, 1, {0x90, 0x3C, 0x7F}, {0x80, 0x3C, 0x00}},
                      // channel 0 counts as 1, anything above 16 as 16
                      NoteCase{60, 0, {0x90, 0x3C, 0x7F}, {0x80, 0x3C, 0x00}},
                      NoteCase{60, 16, {0x9F, 0x3C, 0x7F}, {0x8F, 0x3C, 0x00}},
                      NoteCase{60, 17, {0x9F, 0x3C, 0x7F}, {0x8F, 0x3C, 0x00}},
                      NoteCase{60, 200, {0x9F, 0x3C, 0x7F}, {0x8F, 0x3C, 0x00}},
                      NoteCase{60, 255, {0x9F, 0x3C, 0x7F}, {0x8F, 0x3C, 0x00}},
                      NoteCase{0, 10, {0x99, 0x00, 0x7F}, {0x89, 0x00, 0x00}},
                      // notes keep their low seven bits
                      NoteCase{127, 1, {0x90, 0x7F, 0x7F}, {0x80, 0x7F, 0x00}},
                      NoteCase{128, 1, {0x90, 0x00, 0x7F}, {0x80, 0x00, 0x00}},
                      NoteCase{200, 1, {0x90, 0x48, 0x7F}, {0x80, 0x48, 0x00}},
                      NoteCase{255, 2, {0x91, 0x7F, 0x7F}, {0x81, 0x7F, 0x00}}));

TEST(MidiMessageDelay, NoteOffFollowsAfter150Milliseconds)
{
    EXPECT_EQ(MidiMessage::noteOffDelay, std::chrono::milliseconds(150));
}

} // namespace
