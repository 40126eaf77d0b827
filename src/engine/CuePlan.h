// One pass of a show's cues laid out ahead of time: which cues leave together at which master
// time. It fires as a boundary at every cue would: each wake fires everything from the watermark
// to 0.06 s ahead of the master and raises the watermark to there; a cue at or before 0.05 s is
// woken at 0.05 s. Laid out whole, the pass can be handed to the MIDI output's own thread, which
// sends each group at its moment while the engine learns afterwards which groups have left.
#pragma once

#include "LightCue.h"

#include <QList>

struct CueGroup {
    double position = 0;  // master seconds at which the group leaves
    QList<LightCue> cues; // in firing order
    double watermark = 0; // the watermark once it has left
};

namespace CuePlan {

// Cues this far ahead of the master fire in the same wake, in time order.
inline constexpr double lookAhead = 0.06;
// A boundary at 0 would never be crossed by a start from 0.
inline constexpr double earliestBoundary = 0.05;

// The groups of the cues above `watermark` (cue time plus `offset`, in seconds), for a master
// that runs from `from` to `until` (its end; infinity when unknown). A group whose wake lies
// behind `from` leaves at `from`; groups beyond `until` are never reached and left out.
QList<CueGroup> groups(const QList<LightCue> &cues, double watermark, double offset, double from, double until);

} // namespace CuePlan
