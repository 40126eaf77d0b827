/*
 * Tests the light-button helpers: the sixteen buttons with their default names and notes 60 to 75,
 * clamping of buttons and notes, and note names. It also covers normalising stored lists to
 * sixteen entries, turning toggle cues into on-spans, and picking the cues due in a playback
 * window. Cues are built with ids whose first field is their list position, so results compare as
 * position lists. Most cases are tables run through gtest's parameterised suites.
 */
#include "LightButtons.h"

#include <gtest/gtest.h>

#include <limits>
#include <ostream>
#include <vector>

// Lets gtest print a span as its button and start and end times when a comparison fails.
void PrintTo(const LightSpan &span, std::ostream *os)
{
    *os << "{button " << span.button << ", " << span.start << " to " << span.end << "}";
}

namespace {

// The qint64 extremes check that clamping of buttons and notes does not overflow.
constexpr qint64 smallest = std::numeric_limits<qint64>::min();
constexpr qint64 largest = std::numeric_limits<qint64>::max();

// Cue number n carries the id n, so results can be named by the cues' positions.
LightCue cue(uint n, double time, qint64 button)
{
    // Only data1 carries n; numbers() reads it back from there.
    return LightCue{QUuid(n, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0), time, button};
}

struct CueAt {
    double time;
    qint64 button;
};

// Numbers the cues from 0 in the order given, so the first CueAt becomes cue 0.
QList<LightCue> cues(std::initializer_list<CueAt> given)
{
    QList<LightCue> list;
    for (const CueAt &at : given)
        list.append(cue(uint(list.size()), at.time, at.button));
    return list;
}

// Copies into a std::vector so gtest can compare and print the spans.
std::vector<LightSpan> spans(const QList<LightSpan> &list)
{
    return {list.begin(), list.end()};
}

// Recovers each cue's list position from data1 of its id, keeping the result's order.
std::vector<uint> numbers(const QList<LightCue> &list)
{
    std::vector<uint> result;
    for (const LightCue &c : list)
        result.push_back(c.id.data1);
    return result;
}

// Sets the first `buttons` entries to one note, so those buttons drive one light; `buttons` must
// not exceed sixteen.
QList<qint64> notesSharing(qint64 note, int buttons)
{
    QList<qint64> notes = LightButtons::defaultNotes();
    for (int i = 0; i < buttons; ++i)
        notes[i] = note;
    return notes;
}

} // namespace

TEST(LightButtons, DefaultsAreSixteenNamesAndNotesSixtyOn)
{
    EXPECT_EQ(LightButtons::count, 16);
    ASSERT_EQ(LightButtons::defaultNames().size(), 16);
    ASSERT_EQ(LightButtons::defaultNotes().size(), 16);
    EXPECT_EQ(LightButtons::defaultNames().first(), QStringLiteral("Light 1"));
    EXPECT_EQ(LightButtons::defaultNames().at(9), QStringLiteral("Light 10"));
    EXPECT_EQ(LightButtons::defaultNames().last(), QStringLiteral("Light 16"));
    // Button b maps to note 59 + b, so button 1 gives 60 and button 16 gives 75.
    for (int b = 1; b <= 16; ++b) {
        EXPECT_EQ(LightButtons::defaultNotes().at(b - 1), 59 + b);
        EXPECT_EQ(LightButtons::noteFor(b), 59 + b);
    }
}

TEST(LightButtons, NoteOfAButtonClampsTheButton)
{
    // Buttons below 1 act as button 1 (note 60) and buttons above 16 act as button 16 (note 75),
    // the qint64 extremes included.
    const std::pair<qint64, int> table[] = {{smallest, 60}, {-5, 60}, {0, 60}, {1, 60},
                                            {9, 68},        {16, 75}, {17, 75}, {largest, 75}};
    for (const auto &[button, note] : table)
        EXPECT_EQ(LightButtons::noteFor(button), note) << "button " << button;
}

TEST(LightButtons, NoteNames)
{
    // C falls on each multiple of twelve, and the octave is note / 12 - 1. So 69 is 5 * 12 + 9,
    // which is A in octave 4. Notes above 127 still get a name: 255 is 21 * 12 + 3, which is D# in
    // octave 20.
    const std::pair<int, const char *> table[] = {{0, "C-1"},   {1, "C#-1"}, {11, "B-1"},  {12, "C0"},
                                                  {60, "C4"},   {61, "C#4"}, {69, "A4"},   {70, "A#4"},
                                                  {75, "D#5"},  {127, "G9"}, {128, "G#9"}, {255, "D#20"}};
    for (const auto &[note, name] : table)
        EXPECT_EQ(LightButtons::noteName(quint8(note)).toStdString(), name) << "note " << note;
}

TEST(LightButtons, NormalisedNamesAreSixteenLong)
{
    const QStringList defaults = LightButtons::defaultNames();
    // Absent and empty lists both become the sixteen defaults.
    EXPECT_EQ(LightButtons::normalized(std::nullopt), defaults);
    EXPECT_EQ(LightButtons::normalized(QStringList{}), defaults);

    // A short list keeps its own entries, an empty name included, and takes defaults for the rest.
    QStringList expected = defaults;
    expected[0] = QStringLiteral("Strobe");
    expected[1] = QString();
    EXPECT_EQ(LightButtons::normalized(QStringList{QStringLiteral("Strobe"), QString()}), expected);

    QStringList twenty;
    for (int i = 0; i < 20; ++i)
        twenty.append(QStringLiteral("Cue %1").arg(i));
    // A longer list is cut to its first sixteen names.
    EXPECT_EQ(LightButtons::normalized(twenty), twenty.mid(0, 16));

    const QStringList sixteen = twenty.mid(4, 16);
    EXPECT_EQ(LightButtons::normalized(sixteen), sixteen);
}

TEST(LightButtons, NormalisedNotesAreSixteenLongAndClamped)
{
    const QList<qint64> defaults = LightButtons::defaultNotes();
    EXPECT_EQ(LightButtons::normalizedNotes(std::nullopt), defaults);
    EXPECT_EQ(LightButtons::normalizedNotes(QList<qint64>{}), defaults);

    // Notes outside 0..127 clamp to the nearer end: 200 becomes 127 and -5 becomes 0.
    QList<qint64> expected = defaults;
    expected[0] = 127;
    expected[1] = 0;
    EXPECT_EQ(LightButtons::normalizedNotes(QList<qint64>{200, -5}), expected);

    QList<qint64> twenty;
    for (qint64 i = 0; i < 20; ++i)
        twenty.append(i * 10);
    // Twenty notes 0, 10, ..., 190 are cut to 0..150, and 130, 140 and 150 clamp to 127.
    QList<qint64> cut = twenty.mid(0, 16);
    for (qint64 &note : cut)
        note = std::min<qint64>(note, 127);
    EXPECT_EQ(LightButtons::normalizedNotes(twenty), cut);

    EXPECT_EQ(LightButtons::normalizedNotes(QList<qint64>{smallest, largest}).mid(0, 2), (QList<qint64>{0, 127}));
}

TEST(LightButtons, NoteValueOfAButton)
{
    QList<qint64> notes = LightButtons::defaultNotes();
    // Entries 300 and -4 check that the looked-up note is clamped into 0..127.
    notes[0] = 36;
    notes[4] = 300;
    notes[5] = -4;
    notes[15] = 100;
    struct Case {
        qint64 button;
        QList<qint64> notes;
        int note;
    };
    // The button clamps into 1..16 before indexing. A button past the end of a short list takes
    // its default note: button 2 of {40, 41} gives 41, but button 3 gives the default 62.
    const Case table[] = {
        {1, notes, 36},           {0, notes, 36},        {smallest, notes, 36},
        {16, notes, 100},         {99, notes, 100},      {largest, notes, 100},
        {5, notes, 127},          {6, notes, 0},        {3, {}, 62},
        {0, {}, 60},              {99, {}, 75},          {2, {40, 41}, 41},
        {3, {40, 41}, 62},        {16, {40, 41}, 75},
    };
    for (const Case &c : table)
        EXPECT_EQ(LightButtons::noteValueFor(c.button, c.notes), c.note) << "button " << c.button << " of " << c.notes.size();
}

// name labels the generated test; spans holds the expected {button, start, end} triples in output
// order.
struct SpanCase {
    const char *name;
    QList<LightCue> cues;
    double duration;
    QList<qint64> notes;
    std::vector<LightSpan> spans;
};

class LightSpansTest : public ::testing::TestWithParam<SpanCase> {};

TEST_P(LightSpansTest, CuesToggleTheLightOfTheirNote)
{
    const SpanCase &c = GetParam();
    // Spans are compared in order, so the order of the output matters as much as its content.
    EXPECT_EQ(spans(LightButtons::onSpans(c.cues, c.duration, c.notes)), c.spans);
}

// Each cue toggles the light of its button's note, and cues sharing a note act on one light. A
// span keeps the button of the cue that opened it. A light still on lasts to the duration, or ends
// at its start when that start lies beyond it: in OnBeyondTheEnd, start 4 with duration 3 gives
// {3, 4, 4}.
INSTANTIATE_TEST_SUITE_P(Table, LightSpansTest, ::testing::Values(
    SpanCase{"NoCues", {}, 10, LightButtons::defaultNotes(), {}},
    SpanCase{"OnThenOff", cues({{2, 1}, {5, 1}}), 10, LightButtons::defaultNotes(), {{1, 2, 5}}},
    SpanCase{"LeftOnToTheEnd", cues({{4, 3}}), 10, LightButtons::defaultNotes(), {{3, 4, 10}}},
    SpanCase{"OnBeyondTheEnd", cues({{4, 3}}), 3, LightButtons::defaultNotes(), {{3, 4, 4}}},
    SpanCase{"OnExactlyAtTheEnd", cues({{3, 3}}), 3, LightButtons::defaultNotes(), {{3, 3, 3}}},
    SpanCase{"SharedNoteSharesALight", cues({{2, 1}, {6, 2}}), 10, notesSharing(60, 2), {{1, 2, 6}}},
    SpanCase{"SameMomentTwiceIsEmpty", cues({{7, 4}, {7, 4}}), 10, LightButtons::defaultNotes(), {{4, 7, 7}}},
    SpanCase{"OutOfTimeOrder", cues({{9, 1}, {5, 2}, {2, 1}, {8, 2}, {6, 1}}), 10, LightButtons::defaultNotes(),
             {{1, 2, 6}, {2, 5, 8}, {1, 9, 10}}},
    // Equal times keep their list order: the first cue switches the shared light on.
    SpanCase{"EqualTimesKeepListOrder", cues({{2, 2}, {2, 1}, {4, 1}}), 10, notesSharing(60, 2),
             {{2, 2, 2}, {1, 4, 10}}},
    SpanCase{"EqualTimesKeepListOrderReversed", cues({{2, 1}, {2, 2}, {4, 1}}), 10, notesSharing(60, 2),
             {{1, 2, 2}, {1, 4, 10}}},
    // Equal starts: spans closed by cues, in the order of their closing cues, then lights left on.
    SpanCase{"EqualStartsClosedFirst", cues({{1, 1}, {1, 2}, {1, 3}, {3, 2}, {5, 1}}), 10,
             LightButtons::defaultNotes(), {{2, 1, 3}, {1, 1, 5}, {3, 1, 10}}},
    // The button is kept as stored; only the note lookup clamps it.
    SpanCase{"ButtonKeptUnclamped", cues({{1, 0}, {3, 1}, {4, 40}, {6, 16}}), 10, LightButtons::defaultNotes(),
             {{0, 1, 3}, {40, 4, 6}}},
    SpanCase{"ShortNotesListUsesDefaults", cues({{1, 3}, {2, 3}}), 10, {}, {{3, 1, 2}}},
    SpanCase{"ClampedNotesMeet", cues({{1, 1}, {2, 2}}), 10, QList<qint64>{300, 127}, {{1, 1, 2}}}),
    [](const ::testing::TestParamInfo<SpanCase> &param) { return std::string(param.param.name); });

TEST(LightButtons, SpansDoNotDependOnTheOrderOfDistinctTimes)
{
    // Only cues at equal times may depend on list order, so shuffling cues at distinct times must
    // give the same spans.
    const QList<LightCue> ordered = cues({{1, 1}, {2, 2}, {3, 1}, {4, 5}, {5, 2}, {6, 5}, {7, 1}});
    QList<LightCue> shuffled = {ordered[4], ordered[0], ordered[6], ordered[2], ordered[5], ordered[1], ordered[3]};
    EXPECT_EQ(spans(LightButtons::onSpans(shuffled, 8, {})), spans(LightButtons::onSpans(ordered, 8, {})));
}

TEST(LightButtons, NaNTimesDoNotBreakTheSort)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Two NaN-timed cues sit among timed ones. Three spans are expected, the first being button 1
    // from 1 to 3; where the NaN cues land is not checked.
    const QList<LightSpan> result = LightButtons::onSpans(cues({{3, 1}, {nan, 2}, {1, 1}, {nan, 3}}), 10, {});
    ASSERT_EQ(result.size(), 3);
    EXPECT_EQ(result[0], LightSpan(1, 1, 3));
}

struct DueCase {
    const char *name;
    QList<LightCue> cues;
    double from;
    double to;
    double offset;
    std::vector<uint> due; // positions in the cue list
};

class DueCuesTest : public ::testing::TestWithParam<DueCase> {};

TEST_P(DueCuesTest, KeepsCuesInsideTheWindow)
{
    const DueCase &c = GetParam();
    EXPECT_EQ(numbers(LightButtons::due(c.cues, c.from, c.to, c.offset)), c.due);
}

// A cue is due when from < time + offset <= to, and results are sorted by time with ties in list
// order. In SortedByTimeStable the window (5, 10] gives 6, 6, 7, 8, which is cues {1, 3, 2, 0}. In
// NegativeOffsetFiresEarlier, 10 - 0.5 = 9.5 lies in (9.4, 9.56], but 10.2 - 0.5 = 9.7 does not.
INSTANTIATE_TEST_SUITE_P(Table, DueCuesTest, ::testing::Values(
    DueCase{"Nothing", {}, 0, 10, 0, {}},
    DueCase{"EmptyWindow", cues({{5, 1}}), 5, 5, 0, {}},
    DueCase{"FromIsExcludedToIncluded", cues({{2, 1}, {3, 1}, {2.5, 1}, {4, 1}}), 2, 3, 0, {2, 1}},
    DueCase{"SortedByTimeStable", cues({{8, 1}, {6, 2}, {7, 3}, {6, 4}, {11, 5}}), 5, 10, 0, {1, 3, 2, 0}},
    DueCase{"NegativeOffsetFiresEarlier", cues({{10, 1}, {10.2, 1}}), 9.4, 9.56, -0.5, {0}},
    DueCase{"PositiveOffsetFiresLater", cues({{1, 1}, {2, 1}}), 1, 1.5, 0.25, {0}},
    DueCase{"OffsetMovesTheEdges", cues({{1, 1}, {2, 1}}), 1.5, 2.5, 0.5, {1}},
    DueCase{"WatermarkBelowZero", cues({{0, 1}, {0.05, 2}}), -0.001, 0.06, 0, {0, 1}}),
    [](const ::testing::TestParamInfo<DueCase> &param) { return std::string(param.param.name); });
