// The JSON documents of the remote's interface, built from the engine on the main thread:
// the state that the page polls and every command returns, the session list with the two
// demos, and the light groups the page shows as switches and buttons. Compact UTF-8.
#pragma once

#include <QByteArray>
#include <QJsonArray>

class PlayerEngine;

namespace RemoteDocuments {

// The state's 13 members; noState() without an engine.
QByteArray state(const PlayerEngine *engine);
// The state in two parts, as the time changes ten times a second while a show plays and the
// rest seldom: all members but "time", and that document with the time added.
QByteArray stateWithoutTime(const PlayerEngine &engine);
QByteArray withTime(const QByteArray &withoutTime, double currentTime);
// The session list: the demos first, then the saved sessions; noSessions() without an engine.
QByteArray sessions(const PlayerEngine *engine);
// One entry per group of used buttons that share a MIDI note, ordered by their lowest button.
QJsonArray lightGroups(const PlayerEngine &engine);

// The failure bodies.
inline QByteArray noState() { return QByteArrayLiteral("{}"); }
inline QByteArray noSessions() { return QByteArrayLiteral("[]"); }

} // namespace RemoteDocuments
