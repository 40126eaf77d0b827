/*
 * Turns the QVariant values that QML holds into the optional outputs and screen keys that
 * TrackCardText, TrackMenus and PlaylistRules take, calls them, and turns their results back into
 * strings, maps and lists that QML can read. A value whose meta type is not exactly OutputTarget
 * counts as no output, and a saved screen is built from a flag and a name alone. Menu entries
 * become maps with fixed keys, and a playlist click becomes an action name plus an autoplay flag.
 * No member keeps state between calls.
 */
#include "TrackCardQml.h"

#include "OutputTarget.h"
#include "PlaylistRules.h"
#include "TrackCardText.h"
#include "TrackMenus.h"

#include <algorithm>
#include <optional>

namespace {

std::optional<OutputTarget> outputOf(const QVariant &value)
{
    // The meta type must match exactly, so a map, a string or an empty QVariant gives no output
    // rather than a converted one.
    if (value.metaType() != QMetaType::fromType<OutputTarget>())
        return std::nullopt;
    return value.value<OutputTarget>();
}

QList<OutputTarget> outputsOf(const QVariantList &values)
{
    QList<OutputTarget> outputs;
    // Elements that are not OutputTarget values are dropped, so the result can be shorter than
    // `values`; the rest keep their order.
    for (const QVariant &value : values)
        if (const auto output = outputOf(value))
            outputs.append(*output);
    return outputs;
}

// Only the name of a saved screen is ever shown.
std::optional<ScreenKey> savedScreen(bool hasTarget, const QString &name)
{
    if (!hasTarget)
        return std::nullopt;
    // Only `name` is set and the other fields keep what a default ScreenKey holds, so this key
    // serves to show a name, not to match a screen.
    ScreenKey key;
    key.name = name;
    return key;
}

QString actionName(TrackMenus::Action action)
{
    using TrackMenus::Action;
    // Every enumerator has its own case; the return after the switch covers a value outside the
    // enum.
    switch (action) {
    case Action::none: return {};
    case Action::confirmRemove: return QStringLiteral("confirmRemove");
    case Action::remove: return QStringLiteral("remove");
    case Action::unassign: return QStringLiteral("unassign");
    case Action::assign: return QStringLiteral("assign");
    case Action::reveal: return QStringLiteral("reveal");
    case Action::showOnAll: return QStringLiteral("showOnAll");
    case Action::toggleExtra: return QStringLiteral("toggleExtra");
    }
    return {};
}

QVariantMap entryMap(const TrackMenus::Entry &entry)
{
    // "destructive" is true only for Action::remove, so confirmRemove, which asks first, is not
    // marked.
    return {{QStringLiteral("text"), entry.text},
            {QStringLiteral("action"), actionName(entry.action)},
            {QStringLiteral("divider"), entry.isDivider()},
            {QStringLiteral("target"), entry.target ? QVariant::fromValue(*entry.target) : QVariant()},
            {QStringLiteral("tag"), entry.tag},
            // An output's entry said short: its name alone.
            {QStringLiteral("shortText"), entry.target ? entry.target->shortTitle : entry.text},
            {QStringLiteral("checked"), entry.checked},
            {QStringLiteral("destructive"), entry.action == TrackMenus::Action::remove}};
}

QVariantList entryList(const QList<TrackMenus::Entry> &entries)
{
    QVariantList list;
    for (const TrackMenus::Entry &entry : entries)
        list.append(entryMap(entry));
    return list;
}

} // namespace

QString TrackCardQml::info(double duration, const QVariant &resolved, bool hasTarget, const QString &targetName) const
{
    return TrackCardText::info(duration, outputOf(resolved), savedScreen(hasTarget, targetName));
}

QString TrackCardQml::aspectWarning(QSize videoSize, const QVariant &resolved) const
{
    return TrackCardText::aspectWarning(videoSize, outputOf(resolved)).value_or(QString());
}

QString TrackCardQml::badge(const QVariant &resolved, int extraCount, bool live) const
{
    return TrackCardText::badge(outputOf(resolved), extraCount, live);
}

double TrackCardQml::previewAspect(const QVariant &resolved) const
{
    return TrackCardText::previewAspect(outputOf(resolved));
}

QVariantList TrackCardQml::contextMenu(bool isPlaylist, bool simpleMode, const QVariantList &targets) const
{
    return entryList(TrackMenus::contextMenu(TrackMenus::cardMode(isPlaylist, simpleMode), outputsOf(targets)));
}

QVariantList TrackCardQml::monitorPicker(const QVariantList &targets, const QVariant &resolved, bool hasTarget,
                                         const QString &targetName) const
{
    return entryList(TrackMenus::monitorPicker(outputsOf(targets), outputOf(resolved), savedScreen(hasTarget, targetName)));
}

QString TrackCardQml::monitorSelection(const QVariant &resolved, bool hasTarget) const
{
    // An empty name is passed because the selection depends only on whether a saved screen exists,
    // never on its name.
    return TrackMenus::monitorSelection(outputOf(resolved), savedScreen(hasTarget, {}));
}

QVariantMap TrackCardQml::chooseMonitor(const QString &tag, const QVariantList &targets) const
{
    return entryMap(TrackMenus::chooseMonitor(tag, outputsOf(targets)));
}

QVariantList TrackCardQml::extraMonitorMenu(const QVariantList &targets, const QVariant &resolved,
                                            const QVariantList &extraResolved) const
{
    return entryList(TrackMenus::extraMonitorMenu(outputsOf(targets), outputOf(resolved), outputsOf(extraResolved)));
}

bool TrackCardQml::playsOn(const QVariantList &playlistScreens, const QVariant &target) const
{
    const auto output = outputOf(target);
    if (!output)
        return false;
    // Each element is read as a map and rebuilt into a ScreenKey; a missing field reads as 0 or an
    // empty name. Example: {displayID: 3, name: "A", width: 1920, height: 1080, index: 0} matches
    // only an output whose key has exactly those five values.
    return std::any_of(playlistScreens.begin(), playlistScreens.end(), [&output](const QVariant &value) {
        const QVariantMap map = value.toMap();
        const ScreenKey key{map.value(QStringLiteral("displayID")).toUInt(), map.value(QStringLiteral("name")).toString(),
                            map.value(QStringLiteral("width")).toLongLong(),
                            map.value(QStringLiteral("height")).toLongLong(),
                            map.value(QStringLiteral("index")).toLongLong()};
        return key == output->key;
    });
}

bool TrackCardQml::nextEnabled(int playlistIndex, int trackCount, bool loop) const
{
    return PlaylistRules::nextEnabled(playlistIndex, trackCount, loop);
}

QVariantMap TrackCardQml::clickOnItem(bool isPlaylist, int position, int playlistIndex, bool isPlaying,
                                      bool screensLive) const
{
    using PlaylistRules::Click;
    const Click click = PlaylistRules::clickOnItem(isPlaylist, position, playlistIndex, isPlaying, screensLive);
    // Any click action other than play and playItem becomes "none".
    const QString action = click.action == Click::Action::play       ? QStringLiteral("play")
                         : click.action == Click::Action::playItem ? QStringLiteral("playItem")
                                                                     : QStringLiteral("none");
    return {{QStringLiteral("action"), action}, {QStringLiteral("autoplay"), click.autoplay}};
}
