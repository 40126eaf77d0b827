/*
 * Checks that the whole text is well-formed UTF-8, then reads it with a recursive-descent Parser
 * that moves one byte cursor and builds the JsonValue tree as it goes. Every fault of grammar,
 * depth or Bounds throws a ParseError with a byte offset. That error unwinds any depth of
 * recursion to parse(), which alone turns the offset into a line and column. Numbers keep the
 * exact slice of text that spelled them.
 */
#include "JsonParser.h"

namespace JsonParser {

namespace {

// Thrown from any depth; offset is a byte index into the text.
struct ParseError {
    qsizetype offset;
    QString reason;
    Failure kind = Failure::syntax;
};

class Parser {
public:
    // Keeps a reference to the text, so the text must outlive the parser, as it does within
    // parse().
    Parser(const QByteArray &text, Bounds bounds) : m_text(text), m_pos(0), m_bounds(bounds) {}

    JsonValue document()
    {
        // A leading UTF-8 byte order mark is skipped rather than taken for stray text before the
        // value.
        if (m_text.startsWith("\xEF\xBB\xBF"))
            m_pos = 3;
        skipWhitespace();
        JsonValue value = parseValue(0);
        skipWhitespace();
        // Only whitespace may follow the value: "1 2" fails here, at the 2.
        if (m_pos < m_text.size())
            fail(QStringLiteral("unexpected text after the end of the document"));
        return value;
    }

    QString position(qsizetype offset) const
    {
        int line = 1;
        int column = 1;
        for (qsizetype i = 0; i < offset && i < m_text.size(); ++i) {
            if (m_text[i] == '\n') {
                ++line;
                column = 1;
            } else if ((static_cast<unsigned char>(m_text[i]) & 0xC0) != 0x80) {
                ++column; // count characters, not the continuation bytes of UTF-8
            }
        }
        return QStringLiteral("line %1, column %2").arg(line).arg(column);
    }

private:
    // The first overload blames the current byte; the second blames an earlier one, such as the
    // start of a word or string.
    [[noreturn]] void fail(QString reason) const { throw ParseError{m_pos, std::move(reason)}; }
    [[noreturn]] void fail(QString reason, qsizetype at) const { throw ParseError{at, std::move(reason)}; }

    bool atEnd() const { return m_pos >= m_text.size(); }
    // At the end peek yields a NUL byte, which matches no expected character, so every check fails
    // cleanly instead of reading past the text.
    char peek() const { return atEnd() ? '\0' : m_text[m_pos]; }

    void skipWhitespace()
    {
        while (!atEnd()) {
            const char c = m_text[m_pos];
            if (c != ' ' && c != '\t' && c != '\n' && c != '\r')
                return;
            ++m_pos;
        }
    }

    void expect(char c, const char *what)
    {
        if (peek() != c)
            fail(QStringLiteral("expected ") + QString::fromUtf8(what));
        ++m_pos;
    }

    void expectWord(const char *word)
    {
        // A misspelt word such as "tru" is reported at its first letter.
        const qsizetype start = m_pos;
        for (const char *p = word; *p; ++p) {
            if (peek() != *p)
                fail(QStringLiteral("expected a value"), start);
            ++m_pos;
        }
    }

    JsonValue parseValue(int depth)
    {
        // The counter moves only when a bound is set, and counts containers too: with maxValues 3,
        // "[1,2,3]" holds four values and fails at the 3.
        if (m_bounds.maxValues >= 0 && ++m_values > m_bounds.maxValues) {
            throw ParseError{m_pos, QStringLiteral("more than %1 values").arg(m_bounds.maxValues),
                             Failure::tooManyValues};
        }
        switch (peek()) {
        case '{': return parseObject(depth + 1);
        case '[': return parseArray(depth + 1);
        case '"': return JsonValue::fromString(parseString());
        case 't': expectWord("true"); return JsonValue::fromBool(true);
        case 'f': expectWord("false"); return JsonValue::fromBool(false);
        case 'n': expectWord("null"); return JsonValue();
        default:
            if (peek() == '-' || (peek() >= '0' && peek() <= '9'))
                return parseNumber();
            fail(atEnd() ? QStringLiteral("unexpected end of the document")
                         : QStringLiteral("expected a value"));
        }
    }

    void enter(int depth) const
    {
        // Top-level containers are at depth 1, so with maxDepth 256 the 257th nested opening
        // bracket fails here.
        if (depth > maxDepth)
            fail(QStringLiteral("nested more than %1 levels deep").arg(maxDepth));
    }

    JsonValue parseObject(int depth)
    {
        enter(depth);
        JsonValue object = JsonValue::object();
        ++m_pos; // '{'
        skipWhitespace();
        // The empty object is settled before the loop, so inside it a key is required after every
        // comma and {"a":1,} fails at the closing brace.
        if (peek() == '}') {
            ++m_pos;
            return object;
        }
        for (;;) {
            skipWhitespace();
            if (peek() != '"')
                fail(QStringLiteral("expected a key in quotation marks"));
            QString key = parseString();
            skipWhitespace();
            expect(':', "“:” after a key");
            skipWhitespace();
            // The member's own containers add the next level, so depth is passed on unchanged.
            JsonValue value = parseValue(depth);
            object.insert(std::move(key), std::move(value));
            skipWhitespace();
            if (peek() == ',') {
                ++m_pos;
                continue;
            }
            expect('}', "“,” or “}” in an object");
            return object;
        }
    }

    JsonValue parseArray(int depth)
    {
        enter(depth);
        JsonValue array = JsonValue::array();
        ++m_pos; // '['
        skipWhitespace();
        if (peek() == ']') {
            ++m_pos;
            return array;
        }
        for (;;) {
            skipWhitespace();
            array.append(parseValue(depth));
            skipWhitespace();
            if (peek() == ',') {
                ++m_pos;
                continue;
            }
            expect(']', "“,” or “]” in an array");
            return array;
        }
    }

    bool digitAhead() const { return peek() >= '0' && peek() <= '9'; }

    void skipDigits()
    {
        while (digitAhead())
            ++m_pos;
    }

    // JSON grammar: an optional minus, a lone 0 or a run of digits, then an optional fraction and
    // exponent, each needing a digit; "01", "1." and "-" are refused.
    JsonValue parseNumber()
    {
        const qsizetype start = m_pos;
        if (peek() == '-')
            ++m_pos;
        if (peek() == '0') {
            ++m_pos;
            if (digitAhead())
                fail(QStringLiteral("a number must not start with 0"), start);
        } else if (digitAhead()) {
            skipDigits();
        } else {
            fail(QStringLiteral("expected a digit"));
        }
        if (peek() == '.') {
            ++m_pos;
            if (!digitAhead())
                fail(QStringLiteral("expected a digit after the decimal point"));
            skipDigits();
        }
        if (peek() == 'e' || peek() == 'E') {
            ++m_pos;
            if (peek() == '+' || peek() == '-')
                ++m_pos;
            if (!digitAhead())
                fail(QStringLiteral("expected a digit in the exponent"));
            skipDigits();
        }
        // Built field by field because every factory formats a converted number, while here the
        // literal text is kept.
        JsonValue number;
        number.type = JsonValue::Type::number;
        number.number = m_text.mid(start, m_pos - start);
        return number;
    }

    int hexDigit()
    {
        const char c = peek();
        int value = -1;
        if (c >= '0' && c <= '9')
            value = c - '0';
        else if (c >= 'a' && c <= 'f')
            value = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            value = c - 'A' + 10;
        if (value < 0)
            fail(QStringLiteral("expected four hexadecimal digits after \\u"));
        ++m_pos;
        return value;
    }

    char32_t hexQuad()
    {
        char32_t value = 0;
        for (int i = 0; i < 4; ++i)
            value = (value << 4) | static_cast<char32_t>(hexDigit());
        return value;
    }

    // Encodes one code point as one to four UTF-8 bytes; U+00E9 becomes 0xC3 0xA9, that is 0xC0 |
    // (0xE9 >> 6) and 0x80 | (0xE9 & 0x3F).
    static void appendUtf8(QByteArray &out, char32_t c)
    {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }

    char32_t escapedCharacter()
    {
        const qsizetype start = m_pos - 2; // the backslash and the 'u'
        const char32_t first = hexQuad();
        if (first >= 0xDC00 && first <= 0xDFFF)
            fail(QStringLiteral("a \\u escape holds a low surrogate without a high one"), start);
        if (first < 0xD800 || first > 0xDBFF)
            return first;
        if (peek() != '\\' || m_pos + 1 >= m_text.size() || m_text[m_pos + 1] != 'u')
            fail(QStringLiteral("a \\u escape holds a high surrogate without a low one"), start);
        m_pos += 2;
        const char32_t second = hexQuad();
        if (second < 0xDC00 || second > 0xDFFF)
            fail(QStringLiteral("a \\u escape holds a high surrogate without a low one"), start);
        return 0x10000 + ((first - 0xD800) << 10) + (second - 0xDC00);
    }

    QString parseString()
    {
        const qsizetype start = m_pos;
        ++m_pos; // opening quotation mark
        QByteArray utf8;
        for (;;) {
            // A run of plain characters is taken at once.
            const qsizetype run = m_pos;
            while (!atEnd() && isPlain(m_text[m_pos]))
                ++m_pos;
            utf8.append(m_text.constData() + run, m_pos - run);
            // Checked on every turn of the loop, so bytes added by an escape are counted at the
            // next turn, before the closing quotation mark is accepted.
            if (m_bounds.maxStringBytes >= 0 && utf8.size() > m_bounds.maxStringBytes) {
                throw ParseError{start, QStringLiteral("a string is longer than %1 bytes").arg(m_bounds.maxStringBytes),
                                 Failure::stringTooLong};
            }
            if (atEnd())
                fail(QStringLiteral("a string is not closed"), start);
            const char c = m_text[m_pos];
            if (c == '"') {
                ++m_pos;
                break;
            }
            // A raw byte below 0x20, such as a literal newline, is refused; the only byte left to
            // reach the escape switch is a backslash.
            if (static_cast<unsigned char>(c) < 0x20)
                fail(QStringLiteral("a control character must be escaped in a string"));
            ++m_pos;
            const char escape = peek();
            ++m_pos;
            switch (escape) {
            case '"': utf8 += '"'; break;
            case '\\': utf8 += '\\'; break;
            case '/': utf8 += '/'; break;
            case 'b': utf8 += '\b'; break;
            case 'f': utf8 += '\f'; break;
            case 'n': utf8 += '\n'; break;
            case 'r': utf8 += '\r'; break;
            case 't': utf8 += '\t'; break;
            case 'u': appendUtf8(utf8, escapedCharacter()); break;
            default: fail(QStringLiteral("unknown escape in a string"), m_pos - 2);
            }
        }
        // The whole text was checked to be UTF-8 before parsing, so this loses nothing.
        return QString::fromUtf8(utf8);
    }

    static bool isPlain(char c) { return c != '"' && c != '\\' && static_cast<unsigned char>(c) >= 0x20; }

    const QByteArray &m_text;
    qsizetype m_pos;
    Bounds m_bounds;
    qsizetype m_values = 0;
};

// Offset of the first byte that does not belong to well-formed UTF-8, or -1.
qsizetype firstInvalidUtf8(const QByteArray &text)
{
    const auto *bytes = reinterpret_cast<const unsigned char *>(text.constData());
    const qsizetype size = text.size();
    qsizetype i = 0;
    while (i < size) {
        const unsigned char lead = bytes[i];
        if (lead < 0x80) {
            ++i;
            continue;
        }
        // The lead byte's high bits give the sequence length and its payload bits; minimum is the
        // smallest code point that length may encode.
        int length = 0;
        char32_t c = 0;
        char32_t minimum = 0;
        if ((lead & 0xE0) == 0xC0) {
            length = 2, c = lead & 0x1F, minimum = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3, c = lead & 0x0F, minimum = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4, c = lead & 0x07, minimum = 0x10000;
        } else {
            return i;
        }
        if (i + length > size)
            return i;
        for (int k = 1; k < length; ++k) {
            if ((bytes[i + k] & 0xC0) != 0x80)
                return i;
            c = (c << 6) | (bytes[i + k] & 0x3F);
        }
        // Refuses overlong forms, values beyond U+10FFFF and surrogates: C0 80 decodes to 0, below
        // the 0x80 minimum, and ED A0 80 decodes to 0xD800.
        if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            return i;
        i += length;
    }
    return -1;
}

} // namespace

Result<JsonValue> parse(const QByteArray &text, Bounds bounds, Failure *failure)
{
    // The parser exists before the check so that its position() can place an invalid byte.
    Parser parser(text, bounds);
    if (failure)
        *failure = Failure::syntax;
    // Validating first is what lets parseString decode its bytes without loss.
    const qsizetype invalid = firstInvalidUtf8(text);
    if (invalid >= 0) {
        return Error{QStringLiteral("not valid JSON: %1: the text is not UTF-8")
                         .arg(parser.position(invalid))};
    }
    try {
        return parser.document();
    } catch (const ParseError &error) {
        if (failure)
            *failure = error.kind;
        return Error{QStringLiteral("not valid JSON: %1: %2")
                         .arg(parser.position(error.offset), error.reason)};
    }
}

} // namespace JsonParser
