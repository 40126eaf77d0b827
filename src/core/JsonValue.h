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

struct JsonValue {
    enum class Type { null, boolean, number, string, array, object };

    Type type = Type::null;
    bool boolean = false;
    QByteArray number; // literal text: "-12", "0.5", "1e+21"
    QString string;
    std::vector<JsonValue> elements;
    std::vector<std::pair<QString, JsonValue>> members; // document order, repeated keys kept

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

    void append(JsonValue value) { elements.push_back(std::move(value)); }
    void insert(QString key, JsonValue value) { members.emplace_back(std::move(key), std::move(value)); }
};
