// The playback-time texts shown everywhere, and the limiting of a time to a video's length.
#pragma once

#include <QString>

namespace TimeFormat {

// m:ss below an hour, h:mm:ss from an hour on; whole seconds rounded down. "0:00" for
// anything not finite and positive.
QString string(double seconds);

// m:ss.t with the tenths rounded half away from zero; minutes are not carried into hours.
// "0:00.0" for anything not finite and positive.
QString precise(double seconds);

// The time limited to 0...duration; without a usable duration only negatives are lifted to 0.
// A time that is not finite gives 0.
double clamp(double seconds, double duration);

} // namespace TimeFormat
