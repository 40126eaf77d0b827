/*
 * Simulates the firing wakes one after another. Each round takes the earliest cue boundary above
 * the mark, groups what is due up to lookAhead past it, and raises the mark to there.
 */
#include "CuePlan.h"

#include "LightButtons.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace CuePlan {

QList<CueGroup> groups(const QList<LightCue> &cues, double watermark, double offset, double from, double until)
{
    QList<CueGroup> planned;
    double mark = watermark;
    while (true) {
        std::optional<double> wake;
        for (const LightCue &cue : cues) {
            const double at = cue.time + offset;
            if (!std::isfinite(at) || at <= mark)
                continue;
            // Example with offset 0: cues at 0.02 and 0.08 give boundaries 0.05 and 0.08. The wake
            // is 0.05 and its window runs to 0.11, which covers 0.08 too, so the next round finds
            // nothing above the mark.
            const double boundary = std::max(at, earliestBoundary);
            if (!wake || boundary < *wake)
                wake = boundary;
        }
        if (!wake)
            break;
        const double position = std::max(*wake, from);
        if (position > until)
            break;
        const double to = position + lookAhead;
        planned.append({position, LightButtons::due(cues, mark, to, offset), std::max(mark, to)});
        mark = std::max(mark, to);
    }
    return planned;
}

} // namespace CuePlan
