// The keyboard map as a table: which key, with which modifiers and in which state, does what.
#include "KeyboardMap.h"

#include <QtCore/qnamespace.h>

#include <gtest/gtest.h>

#include <ostream>

namespace {

using KeyboardMap::Action;
using KeyboardMap::Decision;
using KeyboardMap::Key;
using KeyboardMap::KeyContext;
using KeyboardMap::KeyPress;

// The name is used both as the test's name and by PrintTo, so each one must be unique and made of
// letters and digits only.
struct DecisionCase {
    const char *name;
    KeyPress press;
    KeyContext context;
    Decision expected;
};

// gtest calls PrintTo to show the parameter in failure messages; printing only the name keeps
// those messages to the row's label.
void PrintTo(const DecisionCase &c, std::ostream *out)
{
    *out << c.name;
}

// The first flag of a KeyPress is the one that command sets, the second is the one that control
// sets, and the third is Shift. The table rows call the first of these Ctrl and the second Meta.
KeyPress plain(Key key) { return {key, false, false, false}; }
KeyPress shifted(Key key) { return {key, false, false, true}; }
KeyPress command(Key key, bool shift = false) { return {key, true, false, shift}; }
KeyPress control(Key key) { return {key, false, true, false}; }

// The six flags are, in order: the field has typing to undo, a field is being edited, a sheet is
// open, a playlist is shown, a show is live, and the live output is on this computer's own screen.
// idle leaves all six false.
KeyContext idle() { return {}; }
KeyContext editing(bool hasUndo) { return {hasUndo, true, false, false, false, false}; }
KeyContext inSheet() { return {false, false, true, false, false, false}; }
KeyContext playlist() { return {false, false, false, true, false, false}; }
KeyContext live(bool onMainScreen) { return {false, false, false, false, true, onMainScreen}; }

// pass is a default-built Decision; since the test compares both action and amount, a passed key
// must leave the amount at its default too.
Decision pass() { return {}; }
// amount defaults to 0, so rows that carry no number expect an amount of 0.
Decision act(Action action, double amount = 0) { return {action, amount}; }

class KeyboardDecisionTest : public ::testing::TestWithParam<DecisionCase> {};

TEST_P(KeyboardDecisionTest, Decides)
{
    // The action is compared as an int, so a failure prints the enum's number, with no printer
    // needed for Action.
    const Decision decision = KeyboardMap::decide(GetParam().press, GetParam().context);
    EXPECT_EQ(int(decision.action), int(GetParam().expected.action));
    // The amounts in the table are small whole numbers or 0, so an exact comparison of the doubles
    // holds.
    EXPECT_EQ(decision.amount, GetParam().expected.amount);
}

// Each row is one test. The generator names it by its name field, which gtest requires to be a
// unique identifier.
INSTANTIATE_TEST_SUITE_P(Table, KeyboardDecisionTest, ::testing::Values(
    // Cue undo and redo, unless the focused text has typing to undo.
    DecisionCase{"CtrlZUndoesCues", command(Key::z), idle(), act(Action::undoCues)},
    DecisionCase{"CtrlShiftZRedoesCues", command(Key::z, true), idle(), act(Action::redoCues)},
    DecisionCase{"CtrlZInFieldWithoutTypingUndoesCues", command(Key::z), editing(false), act(Action::undoCues)},
    DecisionCase{"CtrlZInFieldWithTypingGoesToTheField", command(Key::z), editing(true), pass()},
    DecisionCase{"CtrlZInSheetUndoesCues", command(Key::z), inSheet(), act(Action::undoCues)},
    DecisionCase{"MetaZIsNotUndo", control(Key::z), idle(), pass()},
    // Ctrl and Meta leave every other key to the menus and the text.
    DecisionCase{"Ctrl1PassesOn", command(Key::digit1), idle(), pass()},
    DecisionCase{"CtrlSpacePassesOn", command(Key::space), idle(), pass()},
    DecisionCase{"CtrlLeftPassesOn", command(Key::left), idle(), pass()},
    DecisionCase{"MetaBPassesOn", control(Key::b), idle(), pass()},
    // A field being edited keeps its keys; Escape ends the editing.
    DecisionCase{"SpaceInFieldTypes", plain(Key::space), editing(false), pass()},
    DecisionCase{"DigitInFieldTypes", plain(Key::digit3), editing(true), pass()},
    DecisionCase{"EscapeInFieldEndsEditing", plain(Key::escape), editing(false), act(Action::endEditing)},
    DecisionCase{"EscapeInFieldOfLiveShowEndsEditing", plain(Key::escape),
                 KeyContext{false, true, false, false, true, true}, act(Action::endEditing)},
    DecisionCase{"EscapeInFieldOfSheetReachesTheSheet", plain(Key::escape),
                 KeyContext{false, true, true, false, false, false}, pass()},
    // An open sheet or menu keeps the keys.
    DecisionCase{"SpaceInSheetPassesOn", plain(Key::space), inSheet(), pass()},
    DecisionCase{"EscapeInSheetPassesOn", plain(Key::escape), inSheet(), pass()},
    // The map itself.
    DecisionCase{"BTogglesBlackout", plain(Key::b), idle(), act(Action::toggleBlackout)},
    DecisionCase{"OneFiresLightOne", plain(Key::digit1), idle(), act(Action::lightKey, 1)},
    DecisionCase{"ShiftOneFiresLightOne", shifted(Key::digit1), idle(), act(Action::lightKey, 1)},
    DecisionCase{"NineFiresLightNine", plain(Key::digit9), idle(), act(Action::lightKey, 9)},
    DecisionCase{"ZeroFiresLightTen", plain(Key::digit0), idle(), act(Action::lightKey, 10)},
    DecisionCase{"EqualZoomsIn", plain(Key::equal), idle(), act(Action::zoomIn)},
    DecisionCase{"ShiftEqualZoomsIn", shifted(Key::equal), idle(), act(Action::zoomIn)},
    DecisionCase{"KeypadPlusZoomsIn", plain(Key::keypadPlus), idle(), act(Action::zoomIn)},
    DecisionCase{"MinusZoomsOut", plain(Key::minus), idle(), act(Action::zoomOut)},
    DecisionCase{"KeypadMinusZoomsOut", plain(Key::keypadMinus), idle(), act(Action::zoomOut)},
    DecisionCase{"PInShowPassesOn", plain(Key::p), idle(), pass()},
    DecisionCase{"NInShowPassesOn", plain(Key::n), idle(), pass()},
    DecisionCase{"PInPlaylistStepsBack", plain(Key::p), playlist(), act(Action::previousItem)},
    DecisionCase{"NInPlaylistStepsOn", plain(Key::n), playlist(), act(Action::nextItem)},
    DecisionCase{"SpaceTogglesPlay", plain(Key::space), idle(), act(Action::togglePlay)},
    DecisionCase{"ShiftSpaceTogglesPlay", shifted(Key::space), idle(), act(Action::togglePlay)},
    DecisionCase{"EscapeNotLivePassesOn", plain(Key::escape), idle(), pass()},
    DecisionCase{"EscapeLiveOnMonitorsOnlyPassesOn", plain(Key::escape), live(false), pass()},
    DecisionCase{"EscapeLiveOnOwnScreenReleases", plain(Key::escape), live(true), act(Action::releaseScreens)},
    DecisionCase{"LeftSeeksBackFive", plain(Key::left), idle(), act(Action::seekBy, -5)},
    DecisionCase{"ShiftLeftSeeksBackThirty", shifted(Key::left), idle(), act(Action::seekBy, -30)},
    DecisionCase{"RightSeeksOnFive", plain(Key::right), idle(), act(Action::seekBy, 5)},
    DecisionCase{"ShiftRightSeeksOnThirty", shifted(Key::right), idle(), act(Action::seekBy, 30)},
    DecisionCase{"ZAlonePassesOn", plain(Key::z), idle(), pass()},
    DecisionCase{"OtherKeyPassesOn", plain(Key::other), idle(), pass()}),
    [](const auto &test) { return std::string(test.param.name); });

// scanCode 0 stands for an event that carries no scan code; keypad is the keypad flag of the
// event.
struct PhysicalCase {
    const char *name;
    quint32 scanCode;
    int qtKey;
    bool keypad;
    Key expected;
};

void PrintTo(const PhysicalCase &c, std::ostream *out)
{
    *out << c.name;
}

class PhysicalKeyTest : public ::testing::TestWithParam<PhysicalCase> {};

TEST_P(PhysicalKeyTest, FindsTheKeyByItsPlace)
{
    // Both sides are cast to int so a mismatch prints as numbers.
    EXPECT_EQ(int(KeyboardMap::physicalKey(GetParam().scanCode, GetParam().qtKey, GetParam().keypad)),
              int(GetParam().expected));
}

// The rows with a scan code pair it with some other key the layout could print, such as 52 with W,
// so the expected key shows that the scan code wins over the printed one.
INSTANTIATE_TEST_SUITE_P(Table, PhysicalKeyTest, ::testing::Values(
    // X key codes decide whatever the layout prints: "&" on a French keyboard is the 1 key,
    // and so is "!" with Shift on a US one.
    PhysicalCase{"ScanOneWithAmpersand", 10, Qt::Key_Ampersand, false, Key::digit1},
    PhysicalCase{"ScanOneWithExclam", 10, Qt::Key_Exclam, false, Key::digit1},
    PhysicalCase{"ScanZero", 19, Qt::Key_Agrave, false, Key::digit0},
    PhysicalCase{"ScanMinus", 20, Qt::Key_ParenRight, false, Key::minus},
    PhysicalCase{"ScanEqual", 21, Qt::Key_Plus, false, Key::equal},
    PhysicalCase{"ScanKeypadPlus", 86, Qt::Key_Plus, true, Key::keypadPlus},
    PhysicalCase{"ScanKeypadMinus", 82, Qt::Key_Minus, true, Key::keypadMinus},
    PhysicalCase{"ScanKeypadOneIsNoLight", 87, Qt::Key_1, true, Key::other},
    PhysicalCase{"ScanBOnAnyLayout", 56, Qt::Key_B, false, Key::b},
    PhysicalCase{"ScanZWhereTheLayoutSaysW", 52, Qt::Key_W, false, Key::z},
    PhysicalCase{"ScanSpace", 65, Qt::Key_Space, false, Key::space},
    PhysicalCase{"ScanEscape", 9, Qt::Key_Escape, false, Key::escape},
    PhysicalCase{"ScanArrows", 113, Qt::Key_Left, false, Key::left},
    PhysicalCase{"ScanRight", 114, Qt::Key_Right, false, Key::right},
    PhysicalCase{"ScanP", 33, Qt::Key_P, false, Key::p},
    PhysicalCase{"ScanN", 57, Qt::Key_N, false, Key::n},
    PhysicalCase{"ScanUnknownKey", 38, Qt::Key_A, false, Key::other},
    // Without a scan code the Qt key decides, with the US layout's shifted digits.
    PhysicalCase{"KeyOne", 0, Qt::Key_1, false, Key::digit1},
    PhysicalCase{"KeyExclamIsOne", 0, Qt::Key_Exclam, false, Key::digit1},
    PhysicalCase{"KeyParenRightIsZero", 0, Qt::Key_ParenRight, false, Key::digit0},
    PhysicalCase{"KeyAtIsTwo", 0, Qt::Key_At, false, Key::digit2},
    PhysicalCase{"KeyPlusIsEqual", 0, Qt::Key_Plus, false, Key::equal},
    PhysicalCase{"KeyUnderscoreIsMinus", 0, Qt::Key_Underscore, false, Key::minus},
    PhysicalCase{"KeypadPlus", 0, Qt::Key_Plus, true, Key::keypadPlus},
    PhysicalCase{"KeypadMinus", 0, Qt::Key_Minus, true, Key::keypadMinus},
    PhysicalCase{"KeypadDigitIsNoLight", 0, Qt::Key_5, true, Key::other},
    PhysicalCase{"KeyLetter", 0, Qt::Key_N, false, Key::n},
    PhysicalCase{"KeyOther", 0, Qt::Key_F5, false, Key::other}),
    [](const auto &test) { return std::string(test.param.name); });

// The expected values agree with steps of a factor of 1.5, kept within 1 and 30. For example, 20 ×
// 1.5 = 30, 30 stays at 30, 3 / 1.5 = 2, and 1.2 / 1.5 = 0.8 is raised to 1.
TEST(KeyboardZoom, StepsStayWithinOneToThirty)
{
    EXPECT_DOUBLE_EQ(KeyboardMap::zoomedIn(20), 30);
    EXPECT_DOUBLE_EQ(KeyboardMap::zoomedIn(30), 30);
    EXPECT_DOUBLE_EQ(KeyboardMap::zoomedIn(2), 3);
    EXPECT_DOUBLE_EQ(KeyboardMap::zoomedOut(1.2), 1);
    EXPECT_DOUBLE_EQ(KeyboardMap::zoomedOut(1), 1);
    EXPECT_DOUBLE_EQ(KeyboardMap::zoomedOut(3), 2);
}

} // namespace
