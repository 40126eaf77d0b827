// The program itself playing a show while closing clients ask its remote for the state: the
// program (or an older build) on a fresh profile with the remote switched on, two videos of the
// clip in preview windows, playing and live, on a virtual X display of the benchmark's own, so
// that its main thread is as busy as in a show; the state, then the page, which reaches no
// engine (the server's own cost), each under the same load.
#pragma once

#include "ClosingClients.h"

#include <QString>

#include <optional>

namespace PlayingShow {

// The state's figures; none, with the reason printed, when the show could not be measured (port
// 8090 taken, the program not playing).
std::optional<ClosingLoad> measure(const QString &program, const QString &clip, int connections, double seconds);

} // namespace PlayingShow
