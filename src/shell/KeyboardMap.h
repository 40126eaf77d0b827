// The application-wide keyboard map: which physical key does what to the engine, decided from
// the key and the state around it, before the window and its controls see the key.
#pragma once

#include <QtGlobal>

class PlayerEngine;

namespace KeyboardMap {

// Keys by their place on the keyboard, whatever the layout prints on them.
enum class Key {
    other,
    digit1, digit2, digit3, digit4, digit5, digit6, digit7, digit8, digit9, digit0,
    equal,       // main row; with Shift it prints "+"
    minus,       // main row
    keypadPlus,
    keypadMinus,
    b, n, p, z,
    space,
    escape,
    left,
    right,
};

struct KeyPress {
    Key key = Key::other;
    bool command = false; // Ctrl: the shortcut modifier here
    bool control = false; // Meta (the Super or Windows key)
    bool shift = false;
};

struct KeyContext {
    bool textHasUndo = false; // the focused text field has typing to undo
    bool textFocused = false; // a text field has the keyboard focus (it is being edited)
    bool sheetOpen = false;   // a sheet, dialog or menu of the window has the keys
    bool isPlaylist = false;
    bool screensLive = false;
    bool usesMainScreen = false;
};

enum class Action {
    passOn, // the key goes on to the window, its controls and the menu shortcuts
    undoCues,
    redoCues,
    endEditing,
    toggleBlackout,
    lightKey, // amount: the light button, 1 to 10
    zoomIn,
    zoomOut,
    previousItem,
    nextItem,
    togglePlay,
    releaseScreens,
    seekBy, // amount: seconds, negative backwards
};

struct Decision {
    Action action = Action::passOn;
    double amount = 0;

    bool consumed() const { return action != Action::passOn; }
    friend bool operator==(const Decision &, const Decision &) = default;
};

// The key at this place. `nativeScanCode` is the X key code (evdev + 8, as on XWayland too);
// 0 when unknown, as in synthetic events, and then the Qt key decides, with the shifted
// digits of the US layout and the keypad told apart by `keypad`.
Key physicalKey(quint32 nativeScanCode, int qtKey, bool keypad);

// The map itself: the first rule that applies decides.
Decision decide(const KeyPress &press, const KeyContext &context);

// Runs a decision on the engine; endEditing and passOn are the caller's.
void perform(const Decision &decision, PlayerEngine &engine);

// The zoom steps shared with the menu: 1.5 times in or out, kept within 1 to 30.
double zoomedIn(double zoom);
double zoomedOut(double zoom);

} // namespace KeyboardMap
