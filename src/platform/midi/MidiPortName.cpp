#include "MidiPortName.h"

#include <QRegularExpression>

namespace MidiPortName {

QString displayName(MidiSystem system, const QString &systemName)
{
    QString name = systemName;
    if (system == MidiSystem::alsa) {
        // RtMidi writes ALSA ports as "client:port 20:0".
        static const QRegularExpression numbers(QStringLiteral(" \\d+:\\d+$"));
        name.remove(numbers);
    }
    // Port names may hold colons of their own ("MIDI 1: Out"); client names rarely do, so the
    // first colon ends the client.
    const qsizetype colon = name.indexOf(QLatin1Char(':'));
    if (colon >= 0)
        name.remove(0, colon + 1);
    return name;
}

} // namespace MidiPortName
