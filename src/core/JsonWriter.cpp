/*
 * Turns a JsonValue tree into pretty-printed UTF-8 bytes. write starts writeValue at depth 0.
 * writeValue switches on the value's type, recurses into array elements and object members at
 * depth + 1, and uses writeString for both string values and object keys. indent puts each
 * element, member and closing bracket on a new line. Object members go out through a sorted list
 * of pointers, so the tree itself is never reordered, and no newline follows the last bracket.
 */
#include "JsonWriter.h"

#include <algorithm>
#include <vector>

namespace JsonWriter {

namespace {

void writeString(QByteArray &out, const QString &text)
{
    static constexpr char hexDigits[] = "0123456789abcdef";
    out += '"';
    const QByteArray utf8 = text.toUtf8();
    // The loop walks UTF-8 bytes, not characters, so only single-byte ASCII controls and
    // punctuation can match a case; every byte of a multi-byte character is 0x80 or above.
    for (const char c : utf8) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '/': out += "\\/"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                out += "\\u00";
                out += hexDigits[(c >> 4) & 0xf];
                out += hexDigits[c & 0xf];
            } else {
                out += c; // bytes of non-ASCII characters pass through as UTF-8
            }
        }
    }
    out += '"';
}

void indent(QByteArray &out, int depth)
{
    out += '\n';
    // Two spaces per level: depth 3 gives a newline and six spaces.
    out.append(2 * depth, ' ');
}

void writeValue(QByteArray &out, const JsonValue &value, int depth)
{
    switch (value.type) {
    case JsonValue::Type::null:
        out += "null";
        return;
    case JsonValue::Type::boolean:
        out += value.boolean ? "true" : "false";
        return;
    case JsonValue::Type::number:
        out += value.number;
        return;
    case JsonValue::Type::string:
        writeString(out, value.string);
        return;
    case JsonValue::Type::array:
        // Empty containers stay on one line, with no inner newline.
        if (value.elements.empty()) {
            out += "[]";
            return;
        }
        out += '[';
        for (std::size_t i = 0; i < value.elements.size(); ++i) {
            if (i > 0)
                out += ',';
            indent(out, depth + 1);
            writeValue(out, value.elements[i], depth + 1);
        }
        indent(out, depth);
        out += ']';
        return;
    case JsonValue::Type::object: {
        if (value.members.empty()) {
            out += "{}";
            return;
        }
        std::vector<const JsonMember *> sorted;
        sorted.reserve(value.members.size());
        for (const auto &member : value.members)
            sorted.push_back(&member);
        // Stable, so members with equal keys keep their insertion order; keys compare as QString,
        // by UTF-16 code units.
        std::stable_sort(sorted.begin(), sorted.end(),
                         [](const auto *a, const auto *b) { return a->key < b->key; });
        out += '{';
        for (std::size_t i = 0; i < sorted.size(); ++i) {
            if (i > 0)
                out += ',';
            indent(out, depth + 1);
            writeString(out, sorted[i]->key);
            out += " : ";
            writeValue(out, sorted[i]->value, depth + 1);
        }
        indent(out, depth);
        out += '}';
        return;
    }
    }
}

} // namespace

QByteArray write(const JsonValue &value)
{
    QByteArray out;
    writeValue(out, value, 0);
    return out;
}

} // namespace JsonWriter
