// Turns the port names RtMidi reports into the names users know: the port's own name, without
// the owning client ("client:port") and, on ALSA, without the trailing "client:port" numbers.
#pragma once

#include "MidiSystem.h"

#include <QString>

namespace MidiPortName {

QString displayName(MidiSystem system, const QString &systemName);

} // namespace MidiPortName
