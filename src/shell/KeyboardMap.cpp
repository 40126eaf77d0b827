/*
 * Turns a key press into an engine action in three steps. physicalKey names the key by its place,
 * from the X key code or, without one, from the Qt key. decide applies ordered rules against the
 * text, sheet and engine context. perform calls the engine for the decision. The zoom steps here
 * are the same ones the menu uses.
 */
#include "KeyboardMap.h"

#include "PlayerEngine.h"

#include <QHash>

#include <algorithm>

namespace KeyboardMap {

namespace {

// X key codes of the keys in the map: the Linux input codes plus 8.
Key fromScanCode(quint32 code)
{
    static const QHash<quint32, Key> keys{
        {10, Key::digit1}, {11, Key::digit2}, {12, Key::digit3}, {13, Key::digit4},
        {14, Key::digit5}, {15, Key::digit6}, {16, Key::digit7}, {17, Key::digit8},
        {18, Key::digit9}, {19, Key::digit0}, {20, Key::minus}, {21, Key::equal},
        {82, Key::keypadMinus}, {86, Key::keypadPlus},
        {56, Key::b}, {57, Key::n}, {33, Key::p}, {52, Key::z},
        {65, Key::space}, {9, Key::escape}, {113, Key::left}, {114, Key::right},
    };
    return keys.value(code, Key::other);
}

Key fromQtKey(int qtKey, bool keypad)
{
    if (keypad) {
        switch (qtKey) {
        case Qt::Key_Plus: return Key::keypadPlus;
        case Qt::Key_Minus: return Key::keypadMinus;
        default: return Key::other;            // the keypad digits are not light keys
        }
    }
    switch (qtKey) {
    // The shifted symbols of the US layout map back to their digit keys, so Shift+1 arriving as
    // "!" still counts as digit1.
    case Qt::Key_1: case Qt::Key_Exclam: return Key::digit1;
    case Qt::Key_2: case Qt::Key_At: return Key::digit2;
    case Qt::Key_3: case Qt::Key_NumberSign: return Key::digit3;
    case Qt::Key_4: case Qt::Key_Dollar: return Key::digit4;
    case Qt::Key_5: case Qt::Key_Percent: return Key::digit5;
    case Qt::Key_6: case Qt::Key_AsciiCircum: return Key::digit6;
    case Qt::Key_7: case Qt::Key_Ampersand: return Key::digit7;
    case Qt::Key_8: case Qt::Key_Asterisk: return Key::digit8;
    case Qt::Key_9: case Qt::Key_ParenLeft: return Key::digit9;
    case Qt::Key_0: case Qt::Key_ParenRight: return Key::digit0;
    // Plus without the keypad flag is taken as Shift on the main-row equal key.
    case Qt::Key_Equal: case Qt::Key_Plus: return Key::equal;
    case Qt::Key_Minus: case Qt::Key_Underscore: return Key::minus;
    case Qt::Key_B: return Key::b;
    case Qt::Key_N: return Key::n;
    case Qt::Key_P: return Key::p;
    case Qt::Key_Z: return Key::z;
    case Qt::Key_Space: return Key::space;
    case Qt::Key_Escape: return Key::escape;
    case Qt::Key_Left: return Key::left;
    case Qt::Key_Right: return Key::right;
    default: return Key::other;
    }
}

// digit1 to digit9 follow one another in the enum, so digit5 gives 5 − 1 + 1 = 5. digit0 comes
// after digit9 and stands for light 10.
int lightOf(Key key)
{
    if (key == Key::digit0)
        return 10;
    return int(key) - int(Key::digit1) + 1;
}

} // namespace

Key physicalKey(quint32 nativeScanCode, int qtKey, bool keypad)
{
    // A nonzero code decides alone. A code missing from the table gives Key::other, with no
    // fallback to the Qt key.
    if (nativeScanCode != 0)
        return fromScanCode(nativeScanCode);
    return fromQtKey(qtKey, keypad);
}

Decision decide(const KeyPress &press, const KeyContext &context)
{
    // Cue undo wins over the menus, but not over typing that can still be undone.
    if (press.command && press.key == Key::z && !context.textHasUndo)
        return {press.shift ? Action::redoCues : Action::undoCues, 0};
    // Every other Ctrl or Meta combination passes on to the menus and controls, whatever the key.
    if (press.command || press.control)
        return {};
    // While a field is being edited, plain keys are typing: only Escape outside a sheet is taken.
    if (context.textFocused) {
        // In a sheet Escape is the sheet's Cancel, field or not: one press closes it.
        if (press.key == Key::escape && !context.sheetOpen)
            return {Action::endEditing, 0};
        return {};
    }
    // With a sheet open and no field focused, the map takes nothing and the sheet gets the keys.
    if (context.sheetOpen)
        return {};

    switch (press.key) {
    case Key::b:
        return {Action::toggleBlackout, 0};
    case Key::digit1: case Key::digit2: case Key::digit3: case Key::digit4: case Key::digit5:
    case Key::digit6: case Key::digit7: case Key::digit8: case Key::digit9: case Key::digit0:
        return {Action::lightKey, double(lightOf(press.key))};
    case Key::equal:
    case Key::keypadPlus:
        return {Action::zoomIn, 0};
    case Key::minus:
    case Key::keypadMinus:
        return {Action::zoomOut, 0};
    case Key::p:
        return context.isPlaylist ? Decision{Action::previousItem, 0} : Decision{};
    case Key::n:
        return context.isPlaylist ? Decision{Action::nextItem, 0} : Decision{};
    case Key::space:
        return {Action::togglePlay, 0};
    case Key::escape:
        // Escape releases the screens only when they are live and the main screen is among them;
        // otherwise it passes on.
        return context.screensLive && context.usesMainScreen ? Decision{Action::releaseScreens, 0} : Decision{};
    case Key::left:
        // Shift makes the step 30 seconds instead of 5.
        return {Action::seekBy, press.shift ? -30.0 : -5.0};
    case Key::right:
        return {Action::seekBy, press.shift ? 30.0 : 5.0};
    // z without Ctrl has no rule, so it passes on.
    case Key::z:
    case Key::other:
        break;
    }
    return {};
}

void perform(const Decision &decision, PlayerEngine &engine)
{
    switch (decision.action) {
    case Action::passOn:
    case Action::endEditing:
        break;
    case Action::undoCues: engine.undoCues(); break;
    case Action::redoCues: engine.redoCues(); break;
    case Action::toggleBlackout: engine.setBlackout(!engine.blackout()); break;
    // amount carries the light number as a whole double, so the cast gives it back exactly: 10.0
    // becomes 10.
    case Action::lightKey: engine.lightKey(int(decision.amount)); break;
    case Action::zoomIn: engine.setTimelineZoom(zoomedIn(engine.timelineZoom())); break;
    case Action::zoomOut: engine.setTimelineZoom(zoomedOut(engine.timelineZoom())); break;
    case Action::previousItem: engine.previousItem(); break;
    case Action::nextItem: engine.nextItem(); break;
    case Action::togglePlay: engine.togglePlay(); break;
    case Action::releaseScreens: engine.setScreensLive(false); break;
    // Not clamped here: the engine keeps the playhead within the show.
    case Action::seekBy: engine.seekTo(engine.currentTime() + decision.amount); break;
    }
}

// For example, 24 zooms in to 30 rather than 36, and zoomedOut(1.2) gives 1 rather than 0.8.
double zoomedIn(double zoom)
{
    return std::min(zoom * 1.5, 30.0);
}

double zoomedOut(double zoom)
{
    return std::max(zoom / 1.5, 1.0);
}

} // namespace KeyboardMap
