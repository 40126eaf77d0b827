// The control window's icons: every system symbol name the views use, mapped to its glyph in
// the Material Icons font (Debian's fonts-material-design-icons-iconfont, Apache-2.0), which is
// compiled into the program's resources.
#pragma once

#include <QList>
#include <QString>

namespace SymbolGlyphs {

struct Entry {
    const char *symbol;
    char16_t glyph;
};

// The whole table, sorted by symbol name.
const QList<Entry> &table();

// The glyph of a symbol as one-character text; empty for a name the table does not know.
QString glyph(const QString &symbol);

// The font's family name once it is registered (registers it on the first call); empty when
// the font could not be loaded.
QString fontFamily();

// Where the font lies in the resources.
inline constexpr char fontResource[] = ":/vantelo/fonts/MaterialIcons-Regular.ttf";

} // namespace SymbolGlyphs
