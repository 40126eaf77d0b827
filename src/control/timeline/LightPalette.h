// The colours of the sixteen light buttons on the timeline: markers and lane bars.
#pragma once

#include <QColor>
#include <QtGlobal>

namespace LightPalette {

// A button number kept within 1…16, as the timeline draws it.
qint64 keptButton(qint64 button);
// The colour of light button `button`, kept within 1…16 first.
QColor color(qint64 button);

} // namespace LightPalette
