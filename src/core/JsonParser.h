// A strict JSON reader (RFC 8259, UTF-8): one value with nothing but whitespace around it,
// no comments, no trailing commas, no NaN, and strings that are valid Unicode. Numbers keep
// their literal text; see JsonValue.
#pragma once

#include "JsonValue.h"
#include "Result.h"

#include <QByteArray>

namespace JsonParser {

// Nesting deeper than this is refused rather than risking the stack on a hostile file.
inline constexpr int maxDepth = 256;

// How much of a document the parser builds at most; a negative bound is no bound. A document
// beyond one fails as soon as the parser meets the string or the value that passes it, before it
// is built, so that the memory a parse takes is bounded too (a tree costs some hundred bytes a
// value, whatever the few bytes that spelled it).
struct Bounds {
    qsizetype maxStringBytes = -1; // the UTF-8 bytes of one string (keys included)
    qsizetype maxValues = -1;      // values in the whole document, containers included
};

// What made a parse fail: a fault of the text, or one of the Bounds.
enum class Failure { syntax, stringTooLong, tooManyValues };

// The error says what was wrong and where ("line 3, column 7: expected a value"); `failure`,
// when given, learns what kind of failure it was.
Result<JsonValue> parse(const QByteArray &text, Bounds bounds = {}, Failure *failure = nullptr);

} // namespace JsonParser
