// Bounds on session documents, far above any real show (a show has a video per monitor and a few
// hundred light cues, a long playlist a few hundred videos). Every reader of session files (the
// session list, opening, import) refuses a document beyond them, and the writer (saving, export)
// refuses to make one, so that a saved session is never one the program then refuses to list or
// open. Within them, listing or opening any file stays within a time and memory that were
// measured (bench/session_files, README).
#pragma once

#include "Session.h"

#include <QString>
#include <QtGlobal>

namespace SessionLimits {

// The bytes of a session file or exchange file, as written (pretty-printed).
inline constexpr qint64 maxFileBytes = 64LL * 1024 * 1024;
// The UTF-8 bytes of any one text (a name, a path: a path is at most a few kilobytes).
inline constexpr qsizetype maxTextBytes = 64 * 1024;
// The JSON values of one document, containers included: what the reader builds before it
// decodes, some hundred bytes each however few bytes spell them.
inline constexpr qsizetype maxValues = 250'000;
inline constexpr qsizetype maxAssignments = 5'000;
inline constexpr qsizetype maxCues = 20'000;
// A session whose name is longer is left out of the list (its file name could not exist anyway).
inline constexpr qsizetype maxListedNameLength = 1'024;
// The longest file name of the file systems the session folder lives on (NAME_MAX).
inline constexpr qsizetype maxFileNameBytes = 255;

// Who a refusal speaks of: a file being read ("it holds more than 20,000 light cues") or a
// session being written ("the session holds more than 20,000 light cues").
enum class Subject { file, session };

// The refusals, worded as a clause that follows "Couldn’t list “X.json”: ", "Couldn’t open …: "
// or "Couldn’t save: ".
QString tooManyBytes(Subject subject);
QString textTooLong(Subject subject);
QString tooManyValues(Subject subject);
QString tooManyAssignments(Subject subject);
QString tooManyCues(Subject subject);

// The refusals of an edit that would pass a bound, told in the status line when the edit is
// made, so that saving never meets a bound the operator could have been told of sooner.
QString cuesFull();           // "This session holds 20,000 light cues, the most it can keep"
QString videosFull();         // "This session holds 5,000 videos, the most it can keep"
QString textTooLongToKeep();  // "This text is longer than 64 KB, the most a session can keep"

// Whether one text is within the bound on a text (its UTF-8 bytes).
bool textFits(const QString &text);

// Whether the regular file at `path` is larger than a session file may be.
bool isFileTooLarge(const QString &path);

// Whether an error of the session reader is one of the refusals above (of Subject::file) rather
// than a fault of the file's content.
bool isFileRefusal(const QString &error);

} // namespace SessionLimits
