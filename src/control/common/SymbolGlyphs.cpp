/*
 * Maps symbol names to glyphs of the icon font compiled into the resources, and registers that
 * font. The name table is a constant list kept sorted by name and searched by binary search. On
 * the first fontFamily() call the font is added to the application's font database, and its family
 * name is kept for every later call.
 */
#include "SymbolGlyphs.h"

#include <QFontDatabase>
#include <QStringList>

#include <algorithm>
#include <cstring>

namespace SymbolGlyphs {

namespace {

// One symbol per line, sorted by name; the comment names the Material icon.
const QList<Entry> entries = {
    {"arrow.clockwise", 0xe5d5},                        // refresh
    {"arrow.uturn.left", 0xe166},                       // undo
    {"aspectratio", 0xe85b},                            // aspect_ratio
    {"backward.end.fill", 0xe045},                      // skip_previous
    {"backward.fill", 0xe020},                          // fast_rewind
    {"checkmark", 0xe5ca},                              // check
    {"checkmark.circle.fill", 0xe86c},                  // check_circle
    {"chevron.down", 0xe5cf},                           // expand_more
    {"circle", 0xe836},                                 // radio_button_unchecked
    {"display", 0xef5b},                                // monitor
    {"display.2", 0xe30c},                              // desktop_windows
    {"display.trianglebadge.exclamationmark", 0xe99d},  // desktop_access_disabled
    {"doc.badge.plus", 0xe89c},                         // note_add
    {"dot.radiowaves.left.and.right", 0xe51e},          // sensors
    {"exclamationmark.triangle.fill", 0xe002},          // warning
    {"film", 0xe02c},                                   // movie
    {"film.stack", 0xe04a},                             // video_library
    {"flag", 0xe153},                                   // flag
    {"forward.fill", 0xe01f},                           // fast_forward
    {"gobackward.5", 0xe05b},                           // replay_5
    {"goforward.5", 0xe058},                            // forward_5
    {"iphone", 0xe32c},                                 // smartphone
    {"iphone.radiowaves.left.and.right", 0xe0dd},       // phonelink_ring
    {"lightbulb", 0xe90f},                              // lightbulb_outline
    {"lightbulb.2", 0xea24},                            // emoji_objects
    {"list.bullet", 0xe241},                            // format_list_bulleted
    {"list.number", 0xe242},                            // format_list_numbered
    {"macwindow", 0xe069},                              // web_asset
    {"macwindow.on.rectangle", 0xe3e0},                 // filter_none
    {"minus", 0xe15b},                                  // remove
    {"minus.magnifyingglass", 0xe900},                  // zoom_out
    {"moon", 0xe3a8},                                   // brightness_3
    {"moon.fill", 0xe51c},                              // dark_mode
    {"number.square", 0xe400},                          // looks_one
    {"pause.fill", 0xe034},                             // pause
    {"pencil", 0xe3c9},                                 // edit
    {"pianokeys", 0xe521},                              // piano
    {"play.circle.fill", 0xe038},                       // play_circle_filled
    {"play.fill", 0xe037},                              // play_arrow
    {"play.rectangle.on.rectangle", 0xf06a},            // smart_display
    {"plus", 0xe145},                                   // add
    {"plus.circle", 0xe148},                            // add_circle_outline
    {"plus.magnifyingglass", 0xe8ff},                   // zoom_in
    {"plus.rectangle.on.rectangle", 0xe02e},            // library_add
    {"record.circle", 0xe837},                          // radio_button_checked
    {"rectangle.3.group", 0xe871},                      // dashboard
    {"rectangle.on.rectangle.slash", 0xe0e9},           // cancel_presentation
    {"rectangle.stack.badge.plus", 0xe03c},             // queue
    {"rectangle.stack.fill", 0xe53b},                   // layers
    {"repeat", 0xe040},                                 // repeat
    {"slider.horizontal.3", 0xe429},                    // tune
    {"sparkles", 0xe65f},                               // auto_awesome
    {"speaker.slash.fill", 0xe04f},                     // volume_off
    {"speaker.wave.2.fill", 0xe050},                    // volume_up
    {"square.and.arrow.down", 0xe171},                  // save_alt
    {"square.and.arrow.down.on.square", 0xe168},        // move_to_inbox
    {"square.and.arrow.up", 0xe6b8},                    // ios_share
    {"square.grid.2x2", 0xe9b0},                        // grid_view
    {"stop.fill", 0xe047},                              // stop
    {"trash", 0xe92e},                                  // delete_outline
    {"tray", 0xe156},                                   // inbox
    {"xmark.rectangle", 0xf230},                        // disabled_by_default
};

// Comparator for std::lower_bound, ordering by QString's comparison of UTF-16 units, which for
// these ASCII names is byte order; the table must stay sorted that way, or lookups miss entries
// that are present.
bool before(const Entry &entry, const QString &symbol)
{
    return QString::fromLatin1(entry.symbol) < symbol;
}

} // namespace

// The same list that glyph() searches, in its sorted order.
const QList<Entry> &table()
{
    return entries;
}

QString glyph(const QString &symbol)
{
    // lower_bound returns the first entry whose name is not less than the symbol, which is where
    // the name would sit even when it is absent.
    const auto found = std::lower_bound(entries.begin(), entries.end(), symbol, before);
    // Hence the exact check: "play" lands on "play.circle.fill", which differs, so it yields an
    // empty string, as does a name past the last entry.
    if (found == entries.end() || QString::fromLatin1(found->symbol) != symbol)
        return {};
    // A char16_t is one UTF-16 unit, so the text is always exactly one QChar.
    return QString(QChar(found->glyph));
}

QString fontFamily()
{
    // A function-local static: the lambda runs on the first call only, and later calls return its
    // result, so a font that failed to load is not tried again and the name stays empty.
    static const QString family = [] {
        // addApplicationFont returns -1 when the resource cannot be loaded, and no families are
        // listed for that id.
        const int id = QFontDatabase::addApplicationFont(QString::fromLatin1(fontResource));
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        // A font may list several families; the first one is used.
        return families.isEmpty() ? QString() : families.first();
    }();
    return family;
}

} // namespace SymbolGlyphs
