// The Lights panel's texts and the stepping of its two steppers (the light offset and a
// button's note). A stepper shows whatever value is stored, even one outside its range or with
// a fraction; only a step writes, and a step lands within the range.
#pragma once

#include "SessionLimits.h"

#include <QString>
#include <QtGlobal>

namespace LightPanelFormat {

// The UTF-16 units a button's name field holds. A text field cuts what is typed or pasted
// past its length without a word; one unit more than the session's bound on a text (in UTF-8
// bytes, at least one per unit) means that a name the field cuts is one the engine refuses,
// and the engine says so.
constexpr int nameFieldLength = int(SessionLimits::maxTextBytes) + 1;

// The characters the offset label's number may take: "-99999999", or "-1.8e+308".
constexpr int offsetDigitsRoom = 9;

// "Offset 125 ms": the offset with its fraction dropped (toward zero); "Offset 0 ms" for a
// value that is not a finite number; a value whose whole digits pass `offsetDigitsRoom`
// in powers of ten, to two digits ("Offset 1e+300 ms", "Offset -1.2e+10 ms").
QString offsetLabel(double milliseconds);

// The value after one step of `delta` from `value`, kept within lowest…highest.
double stepped(double value, double delta, double lowest, double highest);
// Whether a step of `delta` would move `value` at all: up only below `highest`, down only above
// `lowest`.
bool canStep(double value, double delta, double lowest, double highest);

// "1" … "9" for buttons 1 to 9, "0" for button 10, "·" for the buttons without a key.
QString keyLabel(int button);
// "Key 1 · MIDI note 60 (C4)"; buttons without a key start at "MIDI note ".
QString buttonTooltip(int button, qint64 note);
// "60 C4": the note and its name, as the names editor shows it.
QString noteLabel(qint64 note);

} // namespace LightPanelFormat
