// The sixteen light buttons of a show: default names and notes, the rules that make saved
// lists sixteen long, the note a button sends, note names, the spans during which lights are
// on, and the cues that fall due while playing. Button b is entry b - 1 of a list.
#pragma once

#include "LightCue.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <optional>

namespace LightButtons {

inline constexpr int count = 16;

// "Light 1" … "Light 16".
const QStringList &defaultNames();
// 60 … 75: button b defaults to note 59 + b.
const QList<qint64> &defaultNotes();

// The button's default note: clamp(button, 1, 16) + 59.
quint8 noteFor(qint64 button);

// Pitch (sharps only) and octave: 60 gives "C4", 61 "C#4", 0 "C-1", 127 "G9".
QString noteName(quint8 note);

// Exactly sixteen names: missing positions take their default names, extra entries are cut.
QStringList normalized(const std::optional<QStringList> &names);
// As normalized(), with the default notes, then every entry clamped to 0 … 127.
QList<qint64> normalizedNotes(const std::optional<QList<qint64>> &notes);

// The note a button sends: the button is clamped to 1 … 16; a list too short for it gives the
// default note, an entry is clamped to 0 … 127.
quint8 noteValueFor(qint64 button, const QList<qint64> &notes);

// Every cue toggles the light of its button's note (buttons sharing a note share one light).
// A light still on after the last cue stays on to the duration, or gives an empty span when
// switched on beyond it. Sorted by start.
QList<LightSpan> onSpans(const QList<LightCue> &cues, double duration, const QList<qint64> &notes);

// The cues whose time + offset lies in (from, to], sorted by time.
QList<LightCue> due(const QList<LightCue> &cues, double from, double to, double offset);

} // namespace LightButtons
