/*
 * Turns the light buttons' stored names, notes and cues into what playback uses. Lists read from a
 * session go through normalizedList, which normalized and normalizedNotes share. noteValueFor maps
 * a button to the note it sends, from the normalized notes or any other list. onSpans pairs cues
 * into on intervals per note, and due picks the cues for one stretch of playback. Times are
 * ordered everywhere through earlier, so NaN times sort last.
 */
#include "LightButtons.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <vector>

namespace LightButtons {

namespace {

constexpr qint64 lowestNote = 0;
constexpr qint64 highestNote = 127;

qint64 clampedButton(qint64 button)
{
    // Button 0 or below becomes 1, anything above 16 becomes 16.
    return std::clamp<qint64>(button, 1, count);
}

// Times from outside may be NaN; sorting them last keeps the order strict and the sort sound.
bool earlier(double a, double b)
{
    if (std::isnan(a))
        return false;
    return std::isnan(b) || a < b;
}

template <typename List> List normalizedList(const std::optional<List> &given, const List &defaults)
{
    if (!given)
        return defaults;
    // mid cuts a longer list to count entries; a shorter one is padded with the defaults at the
    // missing positions, so a list of 3 keeps those 3 and takes defaults 4 to 16.
    List list = given->mid(0, count);
    for (qsizetype i = list.size(); i < count; ++i)
        list.append(defaults[i]);
    return list;
}

} // namespace

const QStringList &defaultNames()
{
    static const QStringList names = [] {
        QStringList list;
        for (int button = 1; button <= count; ++button)
            list.append(QStringLiteral("Light %1").arg(button));
        return list;
    }();
    return names;
}

const QList<qint64> &defaultNotes()
{
    static const QList<qint64> notes = [] {
        QList<qint64> list;
        for (int button = 1; button <= count; ++button)
            list.append(59 + button);
        return list;
    }();
    return notes;
}

quint8 noteFor(qint64 button)
{
    return quint8(clampedButton(button) + 59);
}

QString noteName(quint8 note)
{
    static constexpr std::array<const char *, 12> pitches{"C", "C#", "D", "D#", "E", "F",
                                                          "F#", "G", "G#", "A", "A#", "B"};
    // note / 12 - 1 is the octave: 60 gives pitch 60 % 12 = 0, "C", and octave 4.
    return QLatin1StringView(pitches[note % 12]) + QString::number(note / 12 - 1);
}

QStringList normalized(const std::optional<QStringList> &names)
{
    return normalizedList(names, defaultNames());
}

QList<qint64> normalizedNotes(const std::optional<QList<qint64>> &notes)
{
    QList<qint64> list = normalizedList(notes, defaultNotes());
    for (qint64 &note : list)
        note = std::clamp(note, lowestNote, highestNote);
    return list;
}

quint8 noteValueFor(qint64 button, const QList<qint64> &notes)
{
    const qint64 b = clampedButton(button);
    // A list of 5 entries and button 7 gives 59 + 7 = 66.
    if (notes.size() < b)
        return quint8(59 + b);
    return quint8(std::clamp(notes[b - 1], lowestNote, highestNote));
}

QList<LightSpan> onSpans(const QList<LightCue> &cues, double duration, const QList<qint64> &notes)
{
    struct Span {
        qint64 button;
        double start;
        double end;
    };
    struct Open {
        double start;
        qint64 button;
    };

    std::vector<LightCue> ordered(cues.begin(), cues.end());
    // Stable, so cues with equal times toggle in their input order.
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const LightCue &a, const LightCue &b) { return earlier(a.time, b.time); });

    std::map<quint8, Open> open; // by note, so the lights left on come out in note order
    std::vector<Span> spans;
    for (const LightCue &cue : ordered) {
        const quint8 note = noteValueFor(cue.button, notes);
        const auto entry = open.find(note);
        // A second cue on a note that is on closes its span, which keeps the button of the cue
        // that opened it.
        if (entry != open.end()) {
            spans.push_back({entry->second.button, entry->second.start, cue.time});
            open.erase(entry);
        } else {
            open.emplace(note, Open{cue.time, cue.button}); // the button as stored, unclamped
        }
    }
    for (const auto &[note, entry] : open)
        spans.push_back({entry.button, entry.start, entry.start <= duration ? duration : entry.start});

    std::stable_sort(spans.begin(), spans.end(),
                     [](const Span &a, const Span &b) { return earlier(a.start, b.start); });
    QList<LightSpan> result;
    result.reserve(qsizetype(spans.size()));
    for (const Span &span : spans)
        result.append(LightSpan(span.button, span.start, span.end));
    return result;
}

QList<LightCue> due(const QList<LightCue> &cues, double from, double to, double offset)
{
    std::vector<LightCue> kept;
    for (const LightCue &cue : cues) {
        const double t = cue.time + offset;
        // The window is open at from and closed at to, so back-to-back windows (a, b] and (b, c]
        // hand out a cue at b once; a NaN time fails both tests and is dropped.
        if (from < t && t <= to)
            kept.push_back(cue);
    }
    std::stable_sort(kept.begin(), kept.end(),
                     [](const LightCue &a, const LightCue &b) { return earlier(a.time, b.time); });
    return QList<LightCue>(kept.begin(), kept.end());
}

} // namespace LightButtons
