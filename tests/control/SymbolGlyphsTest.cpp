// The icon table: sorted and unique, every glyph present in the compiled-in font, and every
// symbol name that the control window's QML uses mapped.
#include "SymbolGlyphs.h"

#include <QDirIterator>
#include <QFile>
#include <QGuiApplication>
#include <QRawFont>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

namespace {

QGuiApplication &guiApplication()
{
    static QGuiApplication *app = [] {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "symbol-glyphs-test";
        static char *argv[] = {name, nullptr};
        return new QGuiApplication(argc, argv); // kept for the whole test process
    }();
    return *app;
}

// The symbol names in one QML file: every quoted dotted name in lower case ("play.fill"), and
// every quoted text given to a property named `symbol` or ending in `Symbol`, also across the
// continuation lines of a conditional.
QSet<QString> symbolsUsedIn(const QString &path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text)) << path.toStdString();
    static const QRegularExpression quoted(QStringLiteral("\"([^\"\\\\]*)\""));
    static const QRegularExpression dotted(QStringLiteral("^[a-z][a-z0-9]*(\\.[a-z0-9]+)+$"));
    static const QRegularExpression symbolProperty(QStringLiteral("\\b(symbol|\\w+Symbol)\\s*[:=]"));
    static const QRegularExpression continuation(QStringLiteral("^\\s*[?:]"));
    static const QRegularExpression nextKey(QStringLiteral(",\\s*\\w+\\s*:"));

    QSet<QString> names;
    bool inSymbolExpression = false;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        if (line.trimmed().startsWith(QLatin1String("//")))
            continue;
        // The symbol's expression: after the property's name, up to the next key of an object
        // literal written on the same line.
        QString expression;
        if (const auto property = symbolProperty.match(line); property.hasMatch()) {
            inSymbolExpression = true;
            expression = line.mid(property.capturedEnd());
        } else if (continuation.match(line).hasMatch()) {
            expression = inSymbolExpression ? line : QString();
        } else {
            inSymbolExpression = false;
        }
        if (const auto key = nextKey.match(expression); key.hasMatch())
            expression.truncate(key.capturedStart());
        for (auto it = quoted.globalMatch(line); it.hasNext();) {
            const QString text = it.next().captured(1);
            if (dotted.match(text).hasMatch())
                names.insert(text);
        }
        for (auto it = quoted.globalMatch(expression); it.hasNext();) {
            if (const QString text = it.next().captured(1); !text.isEmpty())
                names.insert(text);
        }
    }
    return names;
}

TEST(SymbolGlyphsTest, TableIsSortedWithoutDuplicates)
{
    const auto &table = SymbolGlyphs::table();
    ASSERT_FALSE(table.isEmpty());
    for (qsizetype i = 1; i < table.size(); ++i)
        EXPECT_LT(QString::fromLatin1(table[i - 1].symbol), QString::fromLatin1(table[i].symbol))
            << "keep one symbol per line, sorted: " << table[i].symbol;
}

TEST(SymbolGlyphsTest, EveryGlyphIsInTheFont)
{
    guiApplication();
    QFile font(QString::fromLatin1(SymbolGlyphs::fontResource));
    ASSERT_TRUE(font.open(QIODevice::ReadOnly)) << "the icon font is compiled in";
    const QRawFont raw(font.readAll(), 24);
    ASSERT_TRUE(raw.isValid());
    for (const auto &entry : SymbolGlyphs::table())
        EXPECT_TRUE(raw.supportsCharacter(QChar(entry.glyph))) << entry.symbol;
    EXPECT_FALSE(SymbolGlyphs::fontFamily().isEmpty());
}

TEST(SymbolGlyphsTest, GlyphLooksUpNamesExactly)
{
    EXPECT_EQ(SymbolGlyphs::glyph(QStringLiteral("play.fill")), QString(QChar(0xe037)));
    EXPECT_EQ(SymbolGlyphs::glyph(QStringLiteral("plus")), QString(QChar(0xe145)));
    EXPECT_TRUE(SymbolGlyphs::glyph(QStringLiteral("Play.fill")).isEmpty());
    EXPECT_TRUE(SymbolGlyphs::glyph(QStringLiteral("play")).isEmpty());
    EXPECT_TRUE(SymbolGlyphs::glyph(QString()).isEmpty());
}

TEST(SymbolGlyphsTest, EverySymbolTheControlWindowUsesIsMapped)
{
    int files = 0;
    QSet<QString> used;
    for (QDirIterator it(QStringLiteral(VANTELO_CONTROL_QML_DIR), {QStringLiteral("*.qml")}, QDir::Files,
                         QDirIterator::Subdirectories);
         it.hasNext();) {
        used += symbolsUsedIn(it.next());
        ++files;
    }
    EXPECT_GT(files, 10);
    EXPECT_TRUE(used.contains(QStringLiteral("play.fill"))) << "the scan finds the transport's symbols";
    EXPECT_TRUE(used.contains(QStringLiteral("plus"))) << "the scan finds single-word symbols";
    for (const QString &name : used)
        EXPECT_FALSE(SymbolGlyphs::glyph(name).isEmpty()) << "not in SymbolGlyphs.cpp: " << name.toStdString();
}

} // namespace
