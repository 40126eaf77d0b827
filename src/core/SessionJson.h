// The session document: the JSON form of one Session, shared by the session folder and the
// exchange file. Writing is byte-exact (sorted keys, "\/", upper-case UUIDs, pretty-printed
// UTF-8); reading is strict and fails the whole document on the first bad field.
#pragma once

#include "Result.h"
#include "Session.h"

#include <QByteArray>

namespace SessionJson {

// Fails only for a non-finite volume or cue time; then nothing is produced.
Result<QByteArray> write(const Session &session);

// The error names the first bad field by its path ("assignments[2].scaling: unknown value").
Result<Session> read(const QByteArray &document);
// The same, failing as soon as any string of the document is longer than `maxStringBytes` in
// UTF-8; the error then begins with stringTooLongError.
Result<Session> read(const QByteArray &document, qsizetype maxStringBytes);
inline constexpr char stringTooLongError[] = "text too long: ";

} // namespace SessionJson
