/*
 * Builds the remote's JSON from the engine: the state and session documents as compact bytes, and
 * the light groups as an array. Every text goes through text() to replace lone surrogates, and
 * every time goes through seconds() to replace non-finite values. The state is written without its
 * time member and the time is then spliced in, so a caller can keep the seldom-changing part and
 * refresh only the time. A playlist fills items and leaves cues and lights empty; a show does the
 * reverse.
 */
#include "RemoteDocuments.h"

#include "LightButtons.h"
#include "PlayerEngine.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>

#include <algorithm>
#include <cmath>

namespace RemoteDocuments {

namespace {

// Times the engine has not worked out yet are written as 0, so the state can always be written.
QJsonValue seconds(double value)
{
    return std::isfinite(value) ? QJsonValue(value) : QJsonValue(0);
}

// Text as UTF-8 can carry it: a lone surrogate (from a file or session name that was not valid
// UTF-8) becomes U+FFFD instead of an escape the page's JSON reader would keep as garbage.
QString text(const QString &value)
{
    QString out = value;
    for (qsizetype i = 0; i < out.size(); ++i) {
        const QChar c = out.at(i);
        // A valid high-low pair is stepped over whole. A lone low surrogate, or a high one at the
        // end or before a non-low, is replaced in place, so the length never changes.
        if (c.isHighSurrogate() && i + 1 < out.size() && out.at(i + 1).isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            out[i] = QChar::ReplacementCharacter;
    }
    return out;
}

QString buttonName(const QStringList &names, qint64 button)
{
    // Buttons are numbered from 1. Clamping keeps any cue's button inside the table: 0 or a
    // negative number names button 1, and a number past count names the last one.
    const qint64 index = std::clamp<qint64>(button - 1, 0, LightButtons::count - 1);
    // A custom name list shorter than count falls back to the default names for the rest.
    return index < names.size() ? names.at(index) : LightButtons::defaultNames().at(index);
}

// The file's name without its last extension ("a.b.mp4" → "a.b"; ".mp4" stays).
QString itemName(const VideoTrack &track)
{
    const QString name = track.fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // With no dot, lastIndexOf gives -1 and the whole name is kept.
    return dot > 0 ? name.left(dot) : name;
}

QJsonArray screens(const PlayerEngine &engine)
{
    QJsonArray entries;
    auto add = [&](const OutputTarget &target) {
        entries.append(QJsonObject{{QStringLiteral("name"), text(target.shortTitle)},
                                   {QStringLiteral("detail"), text(target.key.name)}});
    };
    // Each track adds its main resolved output, if any, and then its extra outputs. Nothing is
    // merged, so a target reached from two tracks is listed twice.
    for (const VideoTrack *track : engine.tracks()) {
        if (track->resolved())
            add(*track->resolved());
        for (const OutputTarget &extra : track->extraResolved())
            add(extra);
    }
    return entries;
}

QJsonArray cues(const PlayerEngine &engine)
{
    QJsonArray entries;
    for (const LightCue &cue : engine.cues()) {
        entries.append(QJsonObject{{QStringLiteral("t"), seconds(cue.time)},
                                   {QStringLiteral("name"), text(buttonName(engine.lightButtons(), cue.button))}});
    }
    return entries;
}

QJsonArray items(const PlayerEngine &engine)
{
    QJsonArray entries;
    const QList<VideoTrack *> &tracks = engine.tracks();
    for (qsizetype i = 0; i < tracks.size(); ++i) {
        // current marks the entry whose index equals the engine's playlist index; an unknown
        // duration reads 0.
        entries.append(QJsonObject{{QStringLiteral("name"), text(itemName(*tracks[i]))},
                                   {QStringLiteral("current"), i == engine.playlistIndex()},
                                   {QStringLiteral("duration"), seconds(tracks[i]->duration())}});
    }
    return entries;
}

QByteArray compact(const QJsonDocument &document)
{
    return document.toJson(QJsonDocument::Compact);
}

// The name of a group of two or more buttons: the first one's without its "ON" ending, or all
// of them when nothing is left.
QString toggleName(const QStringList &names)
{
    QString first = names.first();
    // Only the first matching ending is removed, in this order: "Strobe ON" gives "Strobe",
    // "Fog-ON" gives "Fog", "SpotON" gives "Spot".
    for (const QLatin1String ending : {QLatin1String(" ON"), QLatin1String(" On"), QLatin1String(" on"),
                                       QLatin1String("-ON"), QLatin1String("ON")}) {
        if (first.endsWith(ending)) {
            first.chop(ending.size());
            break;
        }
    }
    auto isBlank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    qsizetype begin = 0;
    qsizetype end = first.size();
    while (begin < end && isBlank(first.at(begin)))
        ++begin;
    while (end > begin && isBlank(first.at(end - 1)))
        --end;
    first = first.mid(begin, end - begin);
    // When nothing is left, as with a first name of "ON", the group is named by all its names
    // joined, e.g. "ON / OFF".
    return first.isEmpty() ? names.join(QStringLiteral(" / ")) : first;
}

} // namespace

QJsonArray lightGroups(const PlayerEngine &engine)
{
    const QStringList &names = engine.lightButtons();
    const QStringList &defaults = LightButtons::defaultNames();

    // Used buttons are those any cue fires plus those renamed from their default. Sorting and
    // unique make each appear once, in ascending order.
    QList<qint64> used;
    for (const LightCue &cue : engine.cues())
        used.append(cue.button);
    for (int button = 1; button <= LightButtons::count; ++button) {
        if (button - 1 < names.size() && names[button - 1] != defaults[button - 1])
            used.append(button);
    }
    std::sort(used.begin(), used.end());
    used.erase(std::unique(used.begin(), used.end()), used.end());

    // Groups by note, each listing its buttons ascending; ordered by their first button.
    QList<std::pair<quint8, QList<qint64>>> groups;
    for (const qint64 button : used) {
        // Buttons that map to the same note share one group. Groups are appended in the order of
        // the sorted buttons, so each group's first button is its lowest.
        const quint8 note = LightButtons::noteValueFor(button, engine.lightNotes());
        auto group = std::find_if(groups.begin(), groups.end(), [&](const auto &g) { return g.first == note; });
        if (group == groups.end())
            groups.append({note, {button}});
        else
            group->second.append(button);
    }

    QJsonArray entries;
    for (const auto &[note, buttons] : groups) {
        QStringList groupNames;
        for (const qint64 button : buttons)
            groupNames.append(buttonName(names, button));
        // A single button is a scene button. Two or more buttons on one note become a switch whose
        // on state is the note's tracked state, false when the note is unknown.
        const bool toggle = buttons.size() >= 2;
        entries.append(QJsonObject{
            {QStringLiteral("id"), std::clamp<qint64>(buttons.first(), 1, LightButtons::count)},
            {QStringLiteral("name"), text(toggle ? toggleName(groupNames) : groupNames.first())},
            {QStringLiteral("toggle"), toggle},
            {QStringLiteral("on"), engine.lightNoteOn().value(note, false)},
            {QStringLiteral("sub"), text(toggle ? groupNames.join(QStringLiteral(" · ")) : QStringLiteral("Light scene"))},
        });
    }
    return entries;
}

QByteArray state(const PlayerEngine *engine)
{
    return engine ? withTime(stateWithoutTime(*engine), engine->currentTime()) : noState();
}

QByteArray stateWithoutTime(const PlayerEngine &engine)
{
    const bool playlist = engine.isPlaylist();
    const QString name = engine.sessionName();
    // Cues and lights are filled only for shows, and items only for playlists. The other arrays
    // stay present but empty, so every member is always sent.
    const QJsonObject document{
        {QStringLiteral("session"), text(name.isEmpty() ? QStringLiteral("Untitled") : name)},
        {QStringLiteral("playlist"), playlist},
        {QStringLiteral("demo"), engine.isDemo()},
        {QStringLiteral("playing"), engine.isPlaying()},
        {QStringLiteral("live"), engine.screensLive()},
        {QStringLiteral("blackout"), engine.blackout()},
        {QStringLiteral("duration"), seconds(engine.duration())},
        {QStringLiteral("screens"), screens(engine)},
        {QStringLiteral("cues"), playlist ? QJsonArray() : cues(engine)},
        {QStringLiteral("lights"), playlist ? QJsonArray() : lightGroups(engine)},
        {QStringLiteral("items"), playlist ? items(engine) : QJsonArray()},
        {QStringLiteral("message"), text(engine.message())},
    };
    return compact(QJsonDocument(document));
}

// The writer puts an object's members in the order of their names, and "time" comes after all
// the others: the member goes right before the closing brace, written by the same writer.
QByteArray withTime(const QByteArray &withoutTime, double currentTime)
{
    const QByteArray member = compact(QJsonDocument(QJsonObject{{QStringLiteral("time"), seconds(currentTime)}}));
    // chopped(1) drops the closing brace and sliced(1) drops the member's opening one: {"a":1} and
    // {"time":2.5} give {"a":1,"time":2.5}.
    return withoutTime.chopped(1) + ',' + member.sliced(1);
}

QByteArray sessions(const PlayerEngine *engine)
{
    if (!engine)
        return noSessions();
    auto entry = [](const QString &name, bool playlist, bool demo) {
        return QJsonObject{{QStringLiteral("name"), text(name)},
                           {QStringLiteral("playlist"), playlist},
                           {QStringLiteral("demo"), demo}};
    };
    // The two demos always come first, with demo set to true. A saved session's playlist flag
    // comes from sessionKinds and is false when the name is absent there.
    QJsonArray list{entry(QStringLiteral("Demo Show"), false, true),
                    entry(QStringLiteral("Demo Playlist"), true, true)};
    for (const QString &name : engine->sessionNames())
        list.append(entry(name, engine->sessionKinds().value(name, false), false));
    return compact(QJsonDocument(QJsonObject{{QStringLiteral("current"), text(engine->sessionName())},
                                             {QStringLiteral("sessions"), list}}));
}

} // namespace RemoteDocuments
