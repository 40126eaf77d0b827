// The engine's light cues: recording from the light keys, firing lights, editing cues with
// undo, the ready-made button sets, and firing the cues that fall due while a show plays.
#include "PlayerEngine.h"

#include "Clock.h"
#include "Dialogs.h"
#include "LightButtons.h"
#include "MediaPlayer.h"
#include "MidiPort.h"
#include "SessionLimits.h"
#include "TimeFormat.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr qsizetype undoLimit = 200;
constexpr double flashSeconds = 0.4;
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
    // A full cue list refuses the recording, not the light: the key still fires it.
    if (m_recordCues && m_cues.size() >= SessionLimits::maxCues) {
        setMessage(SessionLimits::cuesFull());
    } else if (m_recordCues) {
        const qint64 kept = keptButton(button);
        double t = m_currentTime;
        if (MediaPlayer *player = master()) {
            const double now = player->currentTime();
            if (std::isfinite(now))
                t = std::max(now, 0.0);
        }
        recordUndo();
        LightCue cue{QUuid::createUuid(), t, kept};
        // The light fires by hand below; while playing, the cue must not fire again when it falls
        // due. Only this cue is held back: raising the watermark instead would also silence the
        // cues still waiting behind a positive light offset. Marked before the cue list changes,
        // so that the schedule handed over with it already leaves this cue out.
        if (m_isPlaying) {
            noteWatermark();
            m_firedByHand.append(cue.id);
        }
        QList<LightCue> cues = m_cues;
        cues.append(cue);
        setCues(sortedByTime(cues));
        setMessage(QStringLiteral("Cue ") + TimeFormat::precise(t) + QStringLiteral(" → ")
                   + buttonName(m_lightButtons, kept));
    }
    fireLight(button);
}

void PlayerEngine::addCueAtPlayhead(int button)
{
    if (m_cues.size() >= SessionLimits::maxCues) {
        setMessage(SessionLimits::cuesFull());
        return;
    }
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
    if (MidiPort *port = m_services.midi)
        port->press(note, lightChannel, m_midiSendNoteOff);
    showLightFired(button, note);
}

void PlayerEngine::showLightFired(int button, quint8 note)
{
    QMap<qint64, bool> states = m_lightNoteOn;
    states[note] = !states.value(note, false);
    setLightNoteOn(states);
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

void PlayerEngine::confirmLightPreset(LightPreset preset)
{
    Dialogs::Alert alert;
    alert.message = QStringLiteral("Replace button names and MIDI notes?");
    alert.informativeText = QStringLiteral(
        "All 16 light buttons get new names and notes. Cues on the timeline stay on the same button numbers.");
    alert.buttons = {QStringLiteral("Apply Preset"), QStringLiteral("Cancel")};
    if (m_services.dialogs->runAlert(alert) == 0)
        applyLightPreset(preset);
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

void PlayerEngine::setUpCueSending()
{
    // Pausing takes the schedule back; playing hands one over.
    connect(this, &PlayerEngine::isPlayingChanged, this, [this] {
        if (!m_isPlaying) {
            m_firedByHand.clear(); // the next start begins a new pass
            m_originPlayer = nullptr;
        }
        scheduleCues();
    });
    MidiPort *port = m_services.midi;
    if (!port)
        return;
    // On the MIDI output's thread: only a hop to this one. The destructor clears the handler, and
    // a hop still queued dies with the engine.
    port->setSentHandler([this, port] {
        QMetaObject::invokeMethod(this, [this, port] { applySentCues(port->takeSent()); }, Qt::QueuedConnection);
    });
}

void PlayerEngine::noteWatermark()
{
    // Only a start or a seek lowers the watermark: a new pass, in which cues recorded by hand
    // fire like all others.
    if (m_lastCueCheck < m_watermarkSeen)
        m_firedByHand.clear();
    m_watermarkSeen = m_lastCueCheck;
}

void PlayerEngine::scheduleCues()
{
    MidiPort *port = m_services.midi;
    if (!port)
        return;
    // Nothing may leave between learning what was sent and handing the next schedule over.
    applySentCues(port->cancelSchedule());
    m_cuePlan.clear();
    if (!m_isPlaying || m_busy || m_isPlaylist || m_cues.isEmpty())
        return;
    MediaPlayer *player = master();
    if (!player || !player->isPlaying())
        return;
    // The moment of each master position: exact from the start's common instant; otherwise
    // (a master set running by other means) from where it stands now.
    const double position = player->currentTime();
    if (m_originPlayer != player && !std::isfinite(position))
        return;
    const qint64 origin = m_originPlayer == player ? m_originNs : player->clockNow() - qint64(std::llround(position * 1e9));
    const double from = double(player->clockNow() - origin) / 1e9;
    const double end = player->duration() > 0 ? player->duration() : std::numeric_limits<double>::infinity();

    noteWatermark();
    std::vector<ScheduledNotes> entries;
    for (CueGroup &group : CuePlan::groups(m_cues, m_lastCueCheck, m_lightOffsetMs / 1000, from, end)) {
        PlannedGroup planned{std::move(group.cues), {}, group.watermark};
        ScheduledNotes entry;
        entry.tag = ++m_lastCueTag;
        entry.clockTimeNs = origin + qint64(std::llround(group.position * 1e9));
        entry.channel = lightChannel;
        entry.sendNoteOff = m_midiSendNoteOff;
        for (const LightCue &cue : std::as_const(planned.cues)) {
            const quint8 note = LightButtons::noteValueFor(int(std::clamp<qint64>(cue.button, 1, LightButtons::count)), m_lightNotes);
            planned.notes.append(note);
            if (!m_firedByHand.contains(cue.id))
                entry.notes.push_back(note);
        }
        m_cuePlan.insert(entry.tag, std::move(planned));
        entries.push_back(std::move(entry));
    }
    port->schedule(std::move(entries));
}

void PlayerEngine::applySentCues(const std::vector<quint64> &tags)
{
    for (quint64 tag : tags) {
        const auto found = m_cuePlan.constFind(tag);
        if (found == m_cuePlan.cend())
            continue;
        const PlannedGroup group = *found;
        m_cuePlan.erase(found);
        noteWatermark();
        for (qsizetype i = 0; i < group.cues.size(); ++i) {
            if (m_firedByHand.removeOne(group.cues[i].id))
                continue;
            showLightFired(int(std::clamp<qint64>(group.cues[i].button, std::numeric_limits<int>::min(), std::numeric_limits<int>::max())),
                           group.notes[i]);
        }
        m_lastCueCheck = std::max(m_lastCueCheck, group.watermark);
        m_watermarkSeen = m_lastCueCheck;
    }
}

bool PlayerEngine::midiReady() const
{
    return m_services.midi && m_services.midi->isReady();
}

QString PlayerEngine::midiFailureNotice()
{
    return QStringLiteral("MIDI couldn’t start · lights won’t reach the lighting program");
}
