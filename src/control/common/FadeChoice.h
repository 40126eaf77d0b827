// The fade times the operator picks from, with their titles: the long ones of the Playback
// menu and the short ones of the transport bar's fade button.
#pragma once

#include <QList>
#include <QString>

namespace FadeChoice {

// Seconds, in the order the menus offer them.
const QList<double> &all();

// "Cut (no fade)" for 0, "1 s fade" for whole numbers, "0.5 s fade" otherwise.
QString title(double seconds);
// "0 s", "1 s", "0.5 s".
QString shortTitle(double seconds);

} // namespace FadeChoice
