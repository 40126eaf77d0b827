/*
 * Builds JsonValues of each type, turning given numbers into literal text, and finds object
 * members by name.
 */
#include "JsonValue.h"

#include <charconv>

namespace {

template <typename Number> QByteArray shortestText(Number value)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return QByteArray(buffer, result.ptr - buffer);
}

} // namespace

JsonValue JsonValue::fromBool(bool value)
{
    JsonValue json;
    json.type = Type::boolean;
    json.boolean = value;
    return json;
}

JsonValue JsonValue::fromInteger(qint64 value)
{
    JsonValue json;
    json.type = Type::number;
    // Plain decimal digits, such as "-12".
    json.number = QByteArray::number(value);
    return json;
}

JsonValue JsonValue::fromDouble(double value)
{
    JsonValue json;
    json.type = Type::number;
    json.number = shortestText(value);
    return json;
}

JsonValue JsonValue::fromFloat(float value)
{
    JsonValue json;
    json.type = Type::number;
    json.number = shortestText(value);
    return json;
}

JsonValue JsonValue::fromString(QString value)
{
    JsonValue json;
    json.type = Type::string;
    json.string = std::move(value);
    return json;
}

JsonValue JsonValue::array()
{
    JsonValue json;
    json.type = Type::array;
    return json;
}

JsonValue JsonValue::object()
{
    JsonValue json;
    json.type = Type::object;
    return json;
}

const JsonValue *JsonValue::member(QLatin1StringView key) const
{
    // Walking from the back, the first match is the last in document order; each lookup scans
    // linearly.
    for (auto it = members.rbegin(); it != members.rend(); ++it) {
        if (it->key == key)
            return &it->value;
    }
    return nullptr;
}
