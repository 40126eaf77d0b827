// The session document: the JSON form of one Session, shared by the session folder and the
// exchange file. Writing is byte-exact (sorted keys, "\/", upper-case UUIDs, pretty-printed
// UTF-8); reading is strict and fails the whole document on the first bad field.
#pragma once

#include "Result.h"
#include "Session.h"

#include <QByteArray>

namespace SessionJson {

// Fails for a non-finite volume or cue time, and for a session that the reader would refuse
// for one of the SessionLimits (saying which); then nothing is produced.
Result<QByteArray> write(const Session &session);

// The error names the first bad field by its path ("assignments[2].scaling: unknown value"). A
// document beyond the SessionLimits is refused with the limit's own words
// (SessionLimits::isFileRefusal), before it is decoded, and a text or a value that passes a
// limit stops the parse before it is built.
Result<Session> read(const QByteArray &document);

} // namespace SessionJson
