// The engine's light cues: recording from the light keys, firing lights, editing cues with
// undo, the ready-made button sets, and firing the cues that fall due while a show plays.
#include "PlayerEngine.h"

#include "Clock.h"
#include "CueFiringTimer.h"
#include "LightButtons.h"
#include "MediaPlayer.h"
#include "MidiPort.h"
#include "TimeFormat.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr qsizetype undoLimit = 200;
constexpr double flashSeconds = 0.4;
// Cues this far ahead of the master fire in the same wake, in time order.
constexpr double lookAhead = 0.06;
// A boundary at 0 would never be crossed by a start from 0.
constexpr double earliestBoundary = 0.05;
constexpr quint8 lightChannel = 1;

// Ascending time; equal times keep their order, so a new cue stands after older ones.
QList<LightCue> sortedByTime(QList<LightCue> cues)
{
    std::stable_sort(cues.begin(), cues.end(), [](const LightCue &a, const LightCue &b) {
        if (std::isnan(a.time))
            return false;
        return std::isnan(b.time) || a.time < b.time;
    });
    return cues;
}

qint64 keptButton(qint64 button)
{
    return std::clamp<qint64>(button, 1, LightButtons::count);
}

// The name of a kept button; a names list cut short falls back on the default names.
QString buttonName(const QStringList &names, qint64 kept)
{
    return kept <= names.size() ? names.at(kept - 1) : LightButtons::defaultNames().at(kept - 1);
}

struct PresetTable {
    QStringList names;
    QList<qint64> notes;
    bool sendNoteOff;
};

PresetTable presetTable(PlayerEngine::LightPreset preset)
{
    PresetTable table;
    switch (preset) {
    case PlayerEngine::LightPreset::onOffPairs:
        for (int n = 1; n <= 8; ++n) {
            table.names << QStringLiteral("Light %1 ON").arg(n) << QStringLiteral("Light %1 OFF").arg(n);
            table.notes << 59 + n << 59 + n;
        }
        table.sendNoteOff = false;
        break;
    case PlayerEngine::LightPreset::toggles:
        for (int n = 1; n <= 16; ++n) {
            table.names << QStringLiteral("Light %1").arg(n);
            table.notes << 59 + n;
        }
        table.sendNoteOff = false;
        break;
    case PlayerEngine::LightPreset::triggers:
        for (int n = 1; n <= 16; ++n) {
            table.names << QStringLiteral("Cue %1").arg(n);
            table.notes << 59 + n;
        }
        table.sendNoteOff = true;
        break;
    }
    return table;
}

} // namespace

// ---- Recording and firing ---------------------------------------------------------------

void PlayerEngine::lightKey(int button)
{
    if (m_recordCues) {
        const qint64 kept = keptButton(button);
        double t = m_currentTime;
        if (MediaPlayer *player = master()) {
            const double now = player->currentTime();
            if (std::isfinite(now))
                t = std::max(now, 0.0);
        }
        recordUndo();
        LightCue cue{QUuid::createUuid(), t, kept};
        QList<LightCue> cues = m_cues;
        cues.append(cue);
        setCues(sortedByTime(cues));
        // The light fires by hand below; while playing, the cue must not fire again when it falls
        // due. Only this cue is held back: raising the watermark instead would also silence the
        // cues still waiting behind a positive light offset.
        if (m_isPlaying) {
            if (m_lastCueCheck < m_watermarkSeen)
                m_firedByHand.clear(); // a start since the last firing: those were of the old pass
            m_watermarkSeen = m_lastCueCheck;
            m_firedByHand.append(cue.id);
        }
        setMessage(QStringLiteral("Cue ") + TimeFormat::precise(t) + QStringLiteral(" → ")
                   + buttonName(m_lightButtons, kept));
    }
    fireLight(button);
}

void PlayerEngine::addCueAtPlayhead(int button)
{
    const qint64 kept = keptButton(button);
    recordUndo();
    QList<LightCue> cues = m_cues;
    cues.append(LightCue{QUuid::createUuid(), m_currentTime, kept});
    setCues(sortedByTime(cues));
    setMessage(QStringLiteral("Cue ") + TimeFormat::precise(m_currentTime) + QStringLiteral(" → ")
               + buttonName(m_lightButtons, kept));
}

void PlayerEngine::fireLight(int button)
{
    const quint8 note = LightButtons::noteValueFor(button, m_lightNotes);
    QMap<qint64, bool> states = m_lightNoteOn;
    states[note] = !states.value(note, false);
    setLightNoteOn(states);
    if (MidiPort *port = m_services.midi)
        port->press(note, lightChannel, m_midiSendNoteOff);
    setLastFired(button);
    later(flashSeconds, [this, button] {
        if (m_lastFired == button)
            setLastFired(std::nullopt);
    });
}

// ---- Editing ----------------------------------------------------------------------------

void PlayerEngine::nudgeCue(const QUuid &id, double delta)
{
    const auto found = std::find_if(m_cues.begin(), m_cues.end(), [&](const LightCue &cue) { return cue.id == id; });
    if (found == m_cues.end())
        return;
    moveCue(id, found->time + delta);
}

void PlayerEngine::moveCue(const QUuid &id, double time)
{
    QList<LightCue> cues = m_cues;
    const auto found = std::find_if(cues.begin(), cues.end(), [&](const LightCue &cue) { return cue.id == id; });
    if (found == cues.end())
        return;
    recordUndo();
    found->time = TimeFormat::clamp(time, m_duration);
    setCues(sortedByTime(cues));
}

void PlayerEngine::setCueButton(const QUuid &id, int button)
{
    QList<LightCue> cues = m_cues;
    const auto found = std::find_if(cues.begin(), cues.end(), [&](const LightCue &cue) { return cue.id == id; });
    if (found == cues.end())
        return;
    recordUndo();
    found->button = button;
    setCues(cues);
}

void PlayerEngine::deleteCue(const QUuid &id)
{
    recordUndo();
    QList<LightCue> cues = m_cues;
    cues.removeIf([&](const LightCue &cue) { return cue.id == id; });
    setCues(cues);
}

void PlayerEngine::clearCues()
{
    recordUndo();
    setCues({});
}

// ---- Undo -------------------------------------------------------------------------------

void PlayerEngine::recordUndo()
{
    m_undoStack.append(m_cues);
    if (m_undoStack.size() > undoLimit)
        m_undoStack.removeFirst();
    m_redoStack.clear();
    setUndoFlags();
}

void PlayerEngine::undoCues()
{
    if (m_undoStack.isEmpty())
        return;
    const QList<LightCue> restored = m_undoStack.takeLast();
    m_redoStack.append(m_cues);
    setCues(restored);
    setUndoFlags();
    setMessage(QStringLiteral("Undo — light cues restored"));
}

void PlayerEngine::redoCues()
{
    if (m_redoStack.isEmpty())
        return;
    const QList<LightCue> restored = m_redoStack.takeLast();
    m_undoStack.append(m_cues);
    setCues(restored);
    setUndoFlags();
    setMessage(QStringLiteral("Redo"));
}

void PlayerEngine::resetUndo()
{
    m_undoStack.clear();
    m_redoStack.clear();
    setUndoFlags();
}

void PlayerEngine::setUndoFlags()
{
    const bool canUndo = !m_undoStack.isEmpty();
    const bool canRedo = !m_redoStack.isEmpty();
    if (m_canUndoCues != canUndo) {
        m_canUndoCues = canUndo;
        emit canUndoCuesChanged();
    }
    if (m_canRedoCues != canRedo) {
        m_canRedoCues = canRedo;
        emit canRedoCuesChanged();
    }
}

// ---- Presets ----------------------------------------------------------------------------

void PlayerEngine::applyLightPreset(LightPreset preset)
{
    const PresetTable table = presetTable(preset);
    setMidiSendNoteOff(table.sendNoteOff);
    setLightButtons(table.names);
    setLightNotes(table.notes);
    setMessage(QStringLiteral("Light preset applied — now Learn the buttons in your lighting app"));
}

QString PlayerEngine::lightPresetTitle(LightPreset preset)
{
    switch (preset) {
    case LightPreset::onOffPairs:
        return QStringLiteral("ShowXpress — 8 lights, ON + OFF pairs");
    case LightPreset::toggles:
        return QStringLiteral("ShowXpress — 16 toggle buttons");
    case LightPreset::triggers:
        return QStringLiteral("LightKey — 16 triggers (Note On + Off)");
    }
    return {};
}

// ---- Firing while playing ---------------------------------------------------------------

void PlayerEngine::scheduleCues()
{
    if (!m_cueFiring) {
        using Sample = CueFiringTimer::Sample;
        auto probe = [this]() -> Sample {
            if (!m_isPlaying || m_isPlaylist || !m_boundaryPlayer)
                return {Sample::State::stopped, 0};
            if (m_busy || !m_boundaryPlayer->isPlaying())
                return {Sample::State::starting, 0};
            return {Sample::State::running, m_boundaryPlayer->currentTime()};
        };
        // The master time at which the first cue above the watermark falls due.
        auto nextBoundary = [this]() -> std::optional<double> {
            const double offset = m_lightOffsetMs / 1000;
            std::optional<double> next;
            for (const LightCue &cue : m_cues) {
                const double at = cue.time + offset;
                if (!std::isfinite(at) || at <= m_lastCueCheck)
                    continue;
                const double wake = std::max(at, earliestBoundary);
                if (!next || wake < *next)
                    next = wake;
            }
            return next;
        };
        m_cueFiring = new CueFiringTimer(*m_services.clock, probe, nextBoundary, [this] { fireDueCues(); }, this);
        connect(this, &PlayerEngine::isPlayingChanged, this, [this] {
            if (!m_isPlaying)
                m_firedByHand.clear(); // the next start begins a new pass
            if (m_boundaryPlayer)
                m_cueFiring->restart();
            else
                m_cueFiring->stop();
        });
    }

    m_cueFiring->stop();
    m_boundaryPlayer = nullptr;
    if (m_isPlaylist || m_cues.isEmpty())
        return;
    MediaPlayer *player = master();
    if (!player)
        return;
    m_boundaryPlayer = player;
    if (m_isPlaying)
        m_cueFiring->restart();
}

void PlayerEngine::fireDueCues()
{
    if (!m_isPlaying)
        return;
    MediaPlayer *player = master();
    if (!player)
        return;
    const double now = player->currentTime();
    if (!std::isfinite(now))
        return;
    // Only a start or a seek lowers the watermark: a new pass, in which cues recorded by hand
    // fire like all others.
    if (m_lastCueCheck < m_watermarkSeen)
        m_firedByHand.clear();
    m_watermarkSeen = m_lastCueCheck;

    const double offset = m_lightOffsetMs / 1000;
    const double to = now + lookAhead;
    const QList<LightCue> due = LightButtons::due(m_cues, m_lastCueCheck, to, offset);
    for (const LightCue &cue : due) {
        if (m_firedByHand.removeOne(cue.id))
            continue;
        fireLight(int(std::clamp<qint64>(cue.button, std::numeric_limits<int>::min(), std::numeric_limits<int>::max())));
    }
    m_lastCueCheck = std::max(m_lastCueCheck, to);
    m_watermarkSeen = m_lastCueCheck;
}

void PlayerEngine::reportMidiState()
{
    MidiPort *port = m_services.midi;
    if (!port || !port->isReady())
        setMessage(QStringLiteral("MIDI couldn’t start · lights won’t reach the lighting program"));
}
