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

// The error says what was wrong and where ("line 3, column 7: expected a value"). A string
// longer than `maxStringBytes` in UTF-8 (when not negative) fails the document as soon as the
// parser sees it, before the string is built.
Result<JsonValue> parse(const QByteArray &text, qsizetype maxStringBytes = -1);

} // namespace JsonParser
