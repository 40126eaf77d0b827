/*
 * Converts a Session to the bytes of a session document and back, checking SessionLimits both
 * ways. write checks the assignment and cue counts on the Session, builds a JsonValue tree with
 * encode and measures its values and longest string. It then renders the tree with JsonWriter and
 * checks the byte count. read checks the byte count, lets JsonParser enforce the text and value
 * limits and checks the top-level array counts, then decodes through Fields and the decode
 * functions. Failures deep in either direction throw FieldError with a path such as
 * assignments[2].volume, which the two public functions catch and return as Error.
 */
#include "SessionJson.h"

#include "JsonNumber.h"
#include "JsonParser.h"
#include "JsonValue.h"
#include "JsonWriter.h"
#include "SessionLimits.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace SessionJson {

namespace {

// Thrown inside this file only; write() and read() turn it into their Error.
struct FieldError {
    // Already complete: the path, a colon and the problem, as built by fail.
    QString message;
};

// Example: path cues[0].time and "not a finite number" give "cues[0].time: not a finite number".
[[noreturn]] void fail(const QString &path, const char *problem)
{
    throw FieldError{path + QStringLiteral(": ") + QLatin1StringView(problem)};
}

QString memberPath(const QString &path, const char *key)
{
    // The top-level object has an empty path, so its keys stand alone: "" and loop give loop,
    // while assignments[1] and screen give assignments[1].screen.
    return path.isEmpty() ? QString::fromLatin1(key) : path + u'.' + QLatin1StringView(key);
}

QString elementPath(const QString &path, qsizetype index)
{
    // cues and 3 give cues[3].
    return path + u'[' + QString::number(index) + u']';
}

// ---- Writing

JsonValue encodeNumber(double value, const QString &path)
{
    // JSON has no NaN or infinity, so such a value stops the write with its path.
    if (!std::isfinite(value))
        fail(path, "not a finite number");
    return JsonValue::fromDouble(value);
}

// A separate overload keeps the float volume's own type for JsonValue::fromFloat instead of
// widening it to double.
JsonValue encodeNumber(float value, const QString &path)
{
    if (!std::isfinite(value))
        fail(path, "not a finite number");
    return JsonValue::fromFloat(value);
}

JsonValue encode(const ScreenKey &screen)
{
    JsonValue json = JsonValue::object();
    // Keys go in ascending order; JsonWriter sorts them again when writing.
    json.insert(QStringLiteral("displayID"), JsonValue::fromInteger(screen.displayID));
    json.insert(QStringLiteral("height"), JsonValue::fromInteger(screen.height));
    json.insert(QStringLiteral("index"), JsonValue::fromInteger(screen.index));
    json.insert(QStringLiteral("name"), JsonValue::fromString(screen.name));
    json.insert(QStringLiteral("width"), JsonValue::fromInteger(screen.width));
    return json;
}

JsonValue encode(const QList<ScreenKey> &screens)
{
    JsonValue json = JsonValue::array();
    for (const ScreenKey &screen : screens)
        json.append(encode(screen));
    return json;
}

JsonValue encode(const Assignment &assignment, const QString &path)
{
    JsonValue json = JsonValue::object();
    // Absent optional fields are left out, never written as null; the reader treats both alike.
    if (assignment.extraScreens)
        json.insert(QStringLiteral("extraScreens"), encode(*assignment.extraScreens));
    json.insert(QStringLiteral("muted"), JsonValue::fromBool(assignment.muted));
    if (assignment.scaling)
        json.insert(QStringLiteral("scaling"), JsonValue::fromString(Scaling::rawValue(*assignment.scaling)));
    if (assignment.screen)
        json.insert(QStringLiteral("screen"), encode(*assignment.screen));
    json.insert(QStringLiteral("videoPath"), JsonValue::fromString(assignment.videoPath));
    json.insert(QStringLiteral("volume"), encodeNumber(assignment.volume, memberPath(path, "volume")));
    return json;
}

JsonValue encode(const LightCue &cue, const QString &path)
{
    JsonValue json = JsonValue::object();
    json.insert(QStringLiteral("button"), JsonValue::fromInteger(cue.button));
    // Uppercase, no braces: the 36-character form decodeUuid accepts.
    json.insert(QStringLiteral("id"), JsonValue::fromString(cue.id.toString(QUuid::WithoutBraces).toUpper()));
    json.insert(QStringLiteral("time"), encodeNumber(cue.time, memberPath(path, "time")));
    return json;
}

JsonValue encode(const Session &session)
{
    JsonValue json = JsonValue::object();

    JsonValue assignments = JsonValue::array();
    for (qsizetype i = 0; i < session.assignments.size(); ++i)
        assignments.append(encode(session.assignments[i], elementPath(QStringLiteral("assignments"), i)));
    json.insert(QStringLiteral("assignments"), std::move(assignments));

    if (session.autoAdvance)
        json.insert(QStringLiteral("autoAdvance"), JsonValue::fromBool(*session.autoAdvance));
    if (session.cues) {
        JsonValue cues = JsonValue::array();
        for (qsizetype i = 0; i < session.cues->size(); ++i)
            cues.append(encode(session.cues->at(i), elementPath(QStringLiteral("cues"), i)));
        json.insert(QStringLiteral("cues"), std::move(cues));
    }
    if (session.lightButtons) {
        JsonValue names = JsonValue::array();
        // Names and notes are written as stored, not normalized to sixteen entries.
        for (const QString &name : *session.lightButtons)
            names.append(JsonValue::fromString(name));
        json.insert(QStringLiteral("lightButtons"), std::move(names));
    }
    if (session.lightNotes) {
        JsonValue notes = JsonValue::array();
        for (qint64 note : *session.lightNotes)
            notes.append(JsonValue::fromInteger(note));
        json.insert(QStringLiteral("lightNotes"), std::move(notes));
    }
    json.insert(QStringLiteral("loop"), JsonValue::fromBool(session.loop));
    json.insert(QStringLiteral("name"), JsonValue::fromString(session.name));
    if (session.playlist)
        json.insert(QStringLiteral("playlist"), JsonValue::fromBool(*session.playlist));
    if (session.playlistScreens)
        json.insert(QStringLiteral("playlistScreens"), encode(*session.playlistScreens));
    json.insert(QStringLiteral("version"), JsonValue::fromInteger(session.version));
    return json;
}

// ---- Reading

// One JSON object being decoded, with the path that error messages name it by.
class Fields {
public:
    // m_object is a reference, so the value must outlive the Fields, as it does in each decode
    // function, where the Fields stays local. The constructor throws for a non-object, so the
    // member lookups that follow always act on an object.
    Fields(const JsonValue &value, QString path) : m_object(value), m_path(std::move(path))
    {
        if (value.type != JsonValue::Type::object)
            fail(m_path, "expected an object");
    }

    QString pathOf(const char *key) const { return memberPath(m_path, key); }

    // Missing and null are both errors for a required key.
    const JsonValue &required(const char *key) const
    {
        const JsonValue *value = m_object.member(QLatin1StringView(key));
        if (!value)
            fail(pathOf(key), "missing");
        if (value->isNull())
            fail(pathOf(key), "null where a value is required");
        return *value;
    }

    // Missing and null both mean absent.
    const JsonValue *optional(const char *key) const
    {
        const JsonValue *value = m_object.member(QLatin1StringView(key));
        return value && !value->isNull() ? value : nullptr;
    }

private:
    const JsonValue &m_object;
    QString m_path;
};

QString decodeString(const JsonValue &value, const QString &path)
{
    if (value.type != JsonValue::Type::string)
        fail(path, "expected a string");
    return value.string;
}

bool decodeBool(const JsonValue &value, const QString &path)
{
    if (value.type != JsonValue::Type::boolean)
        fail(path, "expected true or false");
    return value.boolean;
}

qint64 decodeInteger(const JsonValue &value, const QString &path,
                     qint64 minimum = std::numeric_limits<qint64>::min(),
                     qint64 maximum = std::numeric_limits<qint64>::max())
{
    // The type is checked first, so a string "3" gives "expected an integer" rather than a range
    // message.
    if (value.type != JsonValue::Type::number)
        fail(path, "expected an integer");
    // The bounds are checked by JsonNumber::toInteger, and each Problem it reports becomes its own
    // message.
    const JsonNumber::Integer integer = JsonNumber::toInteger(value.number, minimum, maximum);
    switch (integer.problem) {
    case JsonNumber::Problem::none: break;
    // fail never returns, so no case falls through to the next.
    case JsonNumber::Problem::fraction: fail(path, "not a whole number");
    case JsonNumber::Problem::outOfRange: fail(path, "out of range");
    }
    return integer.value;
}

double decodeDouble(const JsonValue &value, const QString &path)
{
    if (value.type != JsonValue::Type::number)
        fail(path, "expected a number");
    const std::optional<double> number = JsonNumber::toDouble(value.number);
    if (!number)
        fail(path, "out of range");
    return *number;
}

float decodeFloat(const JsonValue &value, const QString &path)
{
    if (value.type != JsonValue::Type::number)
        fail(path, "expected a number");
    // A number that JsonNumber::toFloat can't represent fails as out of range.
    const std::optional<float> number = JsonNumber::toFloat(value.number);
    if (!number)
        fail(path, "out of range");
    return *number;
}

bool isHexDigit(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// Exactly 8-4-4-4-12 hexadecimal digits; QUuid alone would also take braces and other forms.
QUuid decodeUuid(const JsonValue &value, const QString &path)
{
    const QString text = decodeString(value, path);
    // 36 characters, with hyphens at positions 8, 13, 18 and 23 and hexadecimal digits of either
    // case everywhere else.
    if (text.size() != 36)
        fail(path, "not a UUID");
    for (qsizetype i = 0; i < text.size(); ++i) {
        const bool hyphenPlace = i == 8 || i == 13 || i == 18 || i == 23;
        if (hyphenPlace ? text[i] != u'-' : !isHexDigit(text[i]))
            fail(path, "not a UUID");
    }
    // QUuid only ever parses text already in the one form checked above.
    return QUuid::fromString(text);
}

ScalingMode decodeScaling(const JsonValue &value, const QString &path)
{
    // Case-sensitive: "Fit" fails as an unknown value.
    const std::optional<ScalingMode> mode = Scaling::fromRawValue(decodeString(value, path));
    if (!mode)
        fail(path, "unknown value");
    return *mode;
}

template <typename Decode>
auto decodeArray(const JsonValue &value, const QString &path, Decode decodeElement)
{
    if (value.type != JsonValue::Type::array)
        fail(path, "expected an array");
    // The element type is the return type of decodeElement; the call inside decltype is never
    // evaluated.
    QList<decltype(decodeElement(value, path))> list;
    list.reserve(qsizetype(value.elements.size()));
    for (std::size_t i = 0; i < value.elements.size(); ++i) {
        const JsonValue &element = value.elements[i];
        const QString at = elementPath(path, qsizetype(i));
        // Elements may never be null, unlike optional keys, where null means absent.
        if (element.isNull())
            fail(at, "null where a value is required");
        list.append(decodeElement(element, at));
    }
    return list;
}

ScreenKey decodeScreenKey(const JsonValue &value, const QString &path)
{
    const Fields fields(value, path);
    ScreenKey screen;
    // The range check keeps the cast to quint32 from wrapping; the other integers take the full
    // qint64 range.
    screen.displayID = quint32(decodeInteger(fields.required("displayID"), fields.pathOf("displayID"), 0,
                                             std::numeric_limits<quint32>::max()));
    screen.height = decodeInteger(fields.required("height"), fields.pathOf("height"));
    screen.index = decodeInteger(fields.required("index"), fields.pathOf("index"));
    screen.name = decodeString(fields.required("name"), fields.pathOf("name"));
    screen.width = decodeInteger(fields.required("width"), fields.pathOf("width"));
    return screen;
}

Assignment decodeAssignment(const JsonValue &value, const QString &path)
{
    const Fields fields(value, path);
    Assignment assignment;
    if (const JsonValue *extra = fields.optional("extraScreens"))
        assignment.extraScreens = decodeArray(*extra, fields.pathOf("extraScreens"), decodeScreenKey);
    assignment.muted = decodeBool(fields.required("muted"), fields.pathOf("muted"));
    if (const JsonValue *scaling = fields.optional("scaling"))
        assignment.scaling = decodeScaling(*scaling, fields.pathOf("scaling"));
    if (const JsonValue *screen = fields.optional("screen"))
        assignment.screen = decodeScreenKey(*screen, fields.pathOf("screen"));
    assignment.videoPath = decodeString(fields.required("videoPath"), fields.pathOf("videoPath"));
    // volume has no range check of its own here.
    assignment.volume = decodeFloat(fields.required("volume"), fields.pathOf("volume"));
    return assignment;
}

LightCue decodeCue(const JsonValue &value, const QString &path)
{
    const Fields fields(value, path);
    LightCue cue;
    // Any integer is accepted as the button; it is clamped only where used.
    cue.button = decodeInteger(fields.required("button"), fields.pathOf("button"));
    cue.id = decodeUuid(fields.required("id"), fields.pathOf("id"));
    cue.time = decodeDouble(fields.required("time"), fields.pathOf("time"));
    return cue;
}

// Keys are checked in ascending order, the order in which the writer puts them.
Session decodeSession(const JsonValue &value)
{
    const Fields fields(value, QString());
    // The first failing key in this order is the one reported; later keys are not looked at.
    auto assignments = decodeArray(fields.required("assignments"), fields.pathOf("assignments"), decodeAssignment);
    std::optional<bool> autoAdvance;
    if (const JsonValue *json = fields.optional("autoAdvance"))
        autoAdvance = decodeBool(*json, fields.pathOf("autoAdvance"));
    std::optional<QList<LightCue>> cues;
    if (const JsonValue *json = fields.optional("cues"))
        cues = decodeArray(*json, fields.pathOf("cues"), decodeCue);
    std::optional<QStringList> lightButtons;
    if (const JsonValue *json = fields.optional("lightButtons"))
        lightButtons = decodeArray(*json, fields.pathOf("lightButtons"), decodeString);
    std::optional<QList<qint64>> lightNotes;
    if (const JsonValue *json = fields.optional("lightNotes")) {
        lightNotes = decodeArray(*json, fields.pathOf("lightNotes"),
                                 [](const JsonValue &note, const QString &path) { return decodeInteger(note, path); });
    }
    const bool loop = decodeBool(fields.required("loop"), fields.pathOf("loop"));
    QString name = decodeString(fields.required("name"), fields.pathOf("name"));
    std::optional<bool> playlist;
    if (const JsonValue *json = fields.optional("playlist"))
        playlist = decodeBool(*json, fields.pathOf("playlist"));
    std::optional<QList<ScreenKey>> playlistScreens;
    if (const JsonValue *json = fields.optional("playlistScreens"))
        playlistScreens = decodeArray(*json, fields.pathOf("playlistScreens"), decodeScreenKey);
    const qint64 version = decodeInteger(fields.required("version"), fields.pathOf("version"));

    // The constructor sets version 1 and leaves the playlist fields absent, so the decoded values
    // are assigned afterwards.
    Session session(std::move(name), std::move(assignments), loop, std::move(cues), std::move(lightButtons),
                    std::move(lightNotes));
    session.version = version;
    session.playlist = playlist;
    session.playlistScreens = std::move(playlistScreens);
    session.autoAdvance = autoAdvance;
    return session;
}

// ---- Limits

struct Extent {
    qsizetype values = 0;
    qsizetype longestText = 0; // UTF-8 bytes
};

// What the reader would count in the tree once written: every value, and the longest string
// (the keys of the session's objects are short).
void measure(const JsonValue &value, Extent &extent)
{
    // Containers count too: an array of three strings counts as four values. Object keys are
    // counted neither as values nor as text.
    ++extent.values;
    if (value.type == JsonValue::Type::string)
        extent.longestText = std::max(extent.longestText, value.string.toUtf8().size());
    for (const JsonValue &element : value.elements)
        measure(element, extent);
    for (const JsonMember &member : value.members)
        measure(member.value, extent);
}

qsizetype arraySize(const JsonValue &session, const char *key)
{
    const JsonValue *array = session.member(QLatin1StringView(key));
    // A missing or non-array member counts as 0 here, leaving its type error to decodeSession.
    return array && array->type == JsonValue::Type::array ? qsizetype(array->elements.size()) : 0;
}

} // namespace

Result<QByteArray> write(const Session &session)
{
    using namespace SessionLimits;
    // Counts are checked on the Session before any tree is built.
    if (session.assignments.size() > maxAssignments)
        return Error{tooManyAssignments(Subject::session)};
    if (session.cues && session.cues->size() > maxCues)
        return Error{tooManyCues(Subject::session)};
    try {
        const JsonValue tree = encode(session);
        Extent extent;
        measure(tree, extent);
        // Text and value limits are checked on the tree before rendering, with the same limits
        // read() hands to JsonParser.
        if (extent.longestText > maxTextBytes)
            return Error{textTooLong(Subject::session)};
        if (extent.values > maxValues)
            return Error{tooManyValues(Subject::session)};
        QByteArray bytes = JsonWriter::write(tree);
        // The rendered bytes meet the same cap read() checks first, so write never produces a
        // document read() rejects for its size.
        if (bytes.size() > maxFileBytes)
            return Error{tooManyBytes(Subject::session)};
        return bytes;
    } catch (const FieldError &error) {
        return Error{error.message};
    }
}

Result<Session> read(const QByteArray &document)
{
    using namespace SessionLimits;
    // Checked before parsing, so an oversized document is never parsed.
    if (document.size() > maxFileBytes)
        return Error{tooManyBytes(Subject::file)};
    // Read only after a failed parse: the two limit failures get SessionLimits messages, a syntax
    // failure the parser's own description.
    JsonParser::Failure failure = JsonParser::Failure::syntax;
    Result<JsonValue> json = JsonParser::parse(document, {maxTextBytes, maxValues}, &failure);
    if (!json) {
        switch (failure) {
        case JsonParser::Failure::stringTooLong: return Error{textTooLong(Subject::file)};
        case JsonParser::Failure::tooManyValues: return Error{tooManyValues(Subject::file)};
        case JsonParser::Failure::syntax: break;
        }
        return Error{json.error()};
    }
    if (json->type != JsonValue::Type::object)
        return Error{QStringLiteral("not a session document: the top level is not a JSON object")};
    // Counts are checked on the raw tree, before any element is decoded.
    if (arraySize(*json, "assignments") > maxAssignments)
        return Error{tooManyAssignments(Subject::file)};
    if (arraySize(*json, "cues") > maxCues)
        return Error{tooManyCues(Subject::file)};
    try {
        // The Session converts implicitly to a successful Result.
        return decodeSession(*json);
    } catch (const FieldError &error) {
        return Error{error.message};
    }
}

} // namespace SessionJson
