// A JSON tree for the session document. Numbers keep their literal text, so that a reader
// decides how to take them (64-bit integers stay exact, 1.5 in an integer field is caught)
// and a writer decides how they are spelled.
#pragma once

#include <QByteArray>
#include <QString>
#include <QLatin1StringView>
#include <QtGlobal>

#include <utility>
#include <vector>

struct JsonMember;

struct JsonValue {
    enum class Type { null, boolean, number, string, array, object };

    Type type = Type::null;
    bool boolean = false;
    QByteArray number; // literal text: "-12", "0.5", "1e+21"
    QString string;
    std::vector<JsonValue> elements;
    // Document order, repeated keys kept. A member type of its own rather than std::pair, which
    // needs JsonValue complete where it is named here (clang with libstdc++ refuses it).
    std::vector<JsonMember> members;

    static JsonValue fromBool(bool value);
    static JsonValue fromInteger(qint64 value);
    // Shortest text that reads back as the same value; the caller ensures it is finite.
    static JsonValue fromDouble(double value);
    static JsonValue fromFloat(float value);
    static JsonValue fromString(QString value);
    static JsonValue array();
    static JsonValue object();

    bool isNull() const { return type == Type::null; }

    // The last member of that name, as a repeated key takes the later value; nullptr when absent.
    const JsonValue *member(QLatin1StringView key) const;

    // Defined below JsonMember: they move JsonValues, which needs every member type complete.
    void append(JsonValue value);
    void insert(QString key, JsonValue value);
};

struct JsonMember {
    QString key;
    JsonValue value;
};

inline void JsonValue::append(JsonValue value)
{
    elements.push_back(std::move(value));
}

inline void JsonValue::insert(QString key, JsonValue value)
{
    members.push_back(JsonMember{std::move(key), std::move(value)});
}
