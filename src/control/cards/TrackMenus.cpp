/*
 * Builds the entry lists that the track card's QML draws, from the list of outputs, the optional
 * resolved output and the optional saved screen. A default Entry, whose text is empty, serves as
 * the divider. Outputs are matched by their id(), which is also an entry's tag, so chooseMonitor
 * can turn a picker tag back into the entry the picker showed.
 */
#include "TrackMenus.h"

#include <algorithm>

namespace TrackMenus {

namespace {

QString monitorTitle(const OutputTarget &target)
{
    return target.shortTitle + QStringLiteral(" \u2014 ") + target.detail;
}

// Empty text makes isDivider() true and leaves the action as none.
Entry divider()
{
    return {};
}

} // namespace

CardMode cardMode(bool isPlaylist, bool simpleMode)
{
    if (isPlaylist)
        return CardMode::playlist;
    return simpleMode ? CardMode::simpleShow : CardMode::advancedShow;
}

QList<Entry> contextMenu(CardMode mode, const QList<OutputTarget> &targets)
{
    switch (mode) {
    case CardMode::simpleShow:
        // Simple show has no context menu, so QML receives an empty list.
        return {};
    case CardMode::playlist:
        return {{QStringLiteral("Remove from Playlist\u2026"), Action::confirmRemove}};
    case CardMode::advancedShow:
        break;
    }
    QList<Entry> entries{{QStringLiteral("Don\u2019t Show"), Action::unassign}};
    for (const OutputTarget &target : targets)
        entries.append({QStringLiteral("Show on ") + target.shortTitle, Action::assign, target});
    entries.append(divider());
    entries.append({QStringLiteral("Show in File Manager"), Action::reveal});
    entries.append({QStringLiteral("Remove from Session"), Action::remove});
    return entries;
}

QList<Entry> monitorPicker(const QList<OutputTarget> &targets, const std::optional<OutputTarget> &resolved,
                           const std::optional<ScreenKey> &target)
{
    QList<Entry> entries{{QStringLiteral("Don\u2019t Show"), Action::unassign, std::nullopt, QStringLiteral("none")}};
    // The "not connected" line appears only when a saved screen exists but no output resolves for
    // it; its tag "waiting" equals monitorSelection's value in that state.
    if (target && !resolved)
        entries.append({target->name + QStringLiteral(" \u2014 not connected"), Action::none, std::nullopt,
                        QStringLiteral("waiting")});
    entries.append(divider());
    for (const OutputTarget &output : targets)
        entries.append({monitorTitle(output), Action::assign, output, output.id()});
    return entries;
}

QString monitorSelection(const std::optional<OutputTarget> &resolved, const std::optional<ScreenKey> &target)
{
    if (resolved)
        return resolved->id();
    return target ? QStringLiteral("waiting") : QStringLiteral("none");
}

Entry chooseMonitor(const QString &tag, const QList<OutputTarget> &targets)
{
    if (tag == QLatin1String("none"))
        return {QStringLiteral("Don\u2019t Show"), Action::unassign};
    // The first output whose id equals the tag wins; "waiting" or an unknown id finds none and
    // yields an empty entry with Action::none.
    const auto found = std::find_if(targets.begin(), targets.end(),
                                    [&tag](const OutputTarget &target) { return target.id() == tag; });
    if (found == targets.end())
        return {};
    return {monitorTitle(*found), Action::assign, *found, tag};
}

QList<Entry> extraMonitorMenu(const QList<OutputTarget> &targets, const std::optional<OutputTarget> &resolved,
                              const QList<OutputTarget> &extraResolved)
{
    QList<Entry> entries{{QStringLiteral("Show on All Monitors"), Action::showOnAll}, divider(),
                         {QStringLiteral("Also show on:"), Action::none}};
    for (const OutputTarget &output : targets) {
        // The resolved output is skipped, because the video already shows there as its main
        // output.
        if (resolved && resolved->id() == output.id())
            continue;
        // Example: outputs A, B and C, with A resolved and C in extraResolved, give B unchecked
        // and C checked.
        const bool shown = std::any_of(extraResolved.begin(), extraResolved.end(),
                                       [&output](const OutputTarget &extra) { return extra.id() == output.id(); });
        Entry entry{monitorTitle(output), Action::toggleExtra, output, output.id()};
        entry.checked = shown;
        entries.append(entry);
    }
    return entries;
}

} // namespace TrackMenus
