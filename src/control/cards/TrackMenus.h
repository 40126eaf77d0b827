// The menus of a track card, as lists of entries that the QML draws: the context menu of each
// mode, the monitor picker and the extra-monitor menu; and what choosing an entry does.
#pragma once

#include "OutputTarget.h"
#include "ScreenKey.h"

#include <QList>
#include <QString>

#include <optional>

namespace TrackMenus {

enum class CardMode { simpleShow, advancedShow, playlist };
CardMode cardMode(bool isPlaylist, bool simpleMode);

// What an entry does when chosen; `none` is a divider or a plain text line.
enum class Action {
    none,
    confirmRemove, // asks, then removes
    remove,        // removes at once
    unassign,      // no output
    assign,        // to `target`
    reveal,        // shows the file in the file manager
    showOnAll,
    toggleExtra,   // `target` as an extra output
};

struct Entry {
    QString text;           // empty for a divider
    Action action = Action::none;
    std::optional<OutputTarget> target;
    QString tag;            // the monitor picker's value of the entry
    bool checked = false;   // the extra-monitor menu's check mark

    bool isDivider() const { return text.isEmpty(); }
};

// Playlist: "Remove from Playlist…". Advanced show: "Don’t Show", "Show on …" per output, a
// divider, "Show in File Manager", "Remove from Session". Simple show: nothing.
QList<Entry> contextMenu(CardMode mode, const QList<OutputTarget> &targets);

// "Don’t Show"; the saved screen's "… — not connected" while it is absent; a divider; then
// "Screen 1 — detail" per output, tagged with its identity.
QList<Entry> monitorPicker(const QList<OutputTarget> &targets, const std::optional<OutputTarget> &resolved,
                           const std::optional<ScreenKey> &target);
// The picker's value: the resolved output's identity, "waiting" or "none".
QString monitorSelection(const std::optional<OutputTarget> &resolved, const std::optional<ScreenKey> &target);
// What writing `tag` into the picker does: unassign for "none", assign for a listed output,
// nothing (Action::none) for "waiting" and any identity no output has.
Entry chooseMonitor(const QString &tag, const QList<OutputTarget> &targets);

// "Show on All Monitors", a divider, "Also show on:", then every output but the resolved one,
// checked when it already shows the video.
QList<Entry> extraMonitorMenu(const QList<OutputTarget> &targets, const std::optional<OutputTarget> &resolved,
                              const QList<OutputTarget> &extraResolved);

} // namespace TrackMenus
