// Writes a JSON tree as the session document spells it: UTF-8 as is, every "/" escaped,
// object members in ascending order of their keys, pretty-printed with a two-space indent.
#pragma once

#include "JsonValue.h"

#include <QByteArray>

namespace JsonWriter {

QByteArray write(const JsonValue &value);

} // namespace JsonWriter
