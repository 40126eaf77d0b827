/*
 * Exposes one contiguous run of the engine's time-sorted cues as list rows. Every change of
 * engine, cues or window goes through refresh(), which finds the run's bounds and then resets the
 * model or edits rows at its edges. Rows hold no copies: data() reads the engine's list at the
 * run's offset on every call.
 */
#include "CueListModel.h"

#include "PlayerEngine.h"

#include <QVariantMap>

#include <algorithm>

namespace {

constexpr int cueRole = Qt::UserRole + 1;

} // namespace

CueListModel::CueListModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

QObject *CueListModel::engine() const
{
    return m_engine.data();
}

void CueListModel::setEngine(QObject *engine)
{
    // Anything that is not a PlayerEngine casts to null and clears the engine, which empties the
    // rows.
    auto *next = qobject_cast<PlayerEngine *>(engine);
    if (next == m_engine)
        return;
    // Drops every connection from the old engine to this model, including the cuesChanged lambda.
    if (m_engine)
        disconnect(m_engine, nullptr, this, nullptr);
    m_engine = next;
    if (m_engine)
        connect(m_engine, &PlayerEngine::cuesChanged, this, [this] { refresh(true); });
    refresh(true);
    emit engineChanged();
}

// Each setter returns early on an unchanged value, so neither a refresh nor rangeChanged follows.
void CueListModel::setWindowed(bool windowed)
{
    if (windowed == m_windowed)
        return;
    m_windowed = windowed;
    refresh(false);
    emit rangeChanged();
}

void CueListModel::setFromTime(double seconds)
{
    if (seconds == m_fromTime)
        return;
    m_fromTime = seconds;
    refresh(false);
    emit rangeChanged();
}

void CueListModel::setToTime(double seconds)
{
    if (seconds == m_toTime)
        return;
    m_toTime = seconds;
    refresh(false);
    emit rangeChanged();
}

void CueListModel::setFirstPlace(int place)
{
    if (place == m_firstPlace)
        return;
    m_firstPlace = place;
    refresh(false);
    emit rangeChanged();
}

void CueListModel::setPlaceLimit(int limit)
{
    if (limit == m_placeLimit)
        return;
    m_placeLimit = limit;
    refresh(false);
    emit rangeChanged();
}

int CueListModel::total() const
{
    return m_engine ? int(m_engine->cues().size()) : 0;
}

int CueListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant CueListModel::data(const QModelIndex &index, int role) const
{
    if (role != cueRole || !m_engine || index.row() < 0 || index.row() >= count())
        return {};
    // Rows count from the window's start, so row r is the engine's cue at m_first + r.
    const LightCue &cue = m_engine->cues().at(m_first + index.row());
    return QVariantMap{{QStringLiteral("id"), cue.id.toString(QUuid::WithoutBraces).toUpper()},
                       {QStringLiteral("time"), cue.time},
                       {QStringLiteral("button"), cue.button}};
}

QHash<int, QByteArray> CueListModel::roleNames() const
{
    return {{cueRole, QByteArrayLiteral("cue")}};
}

int CueListModel::rowOf(const QString &id) const
{
    if (!m_engine)
        return -1;
    const QUuid wanted(id);
    const QList<LightCue> &cues = m_engine->cues();
    // Only the shown rows are searched, so a cue that the engine has outside the window gives -1.
    for (qsizetype i = m_first; i < m_last; ++i) {
        if (cues.at(i).id == wanted)
            return int(i - m_first);
    }
    return -1;
}

// The engine keeps its cues sorted by time, so a window is one run of them. A change of the
// cues themselves resets the rows; a moved window keeps the rows both windows share.
void CueListModel::refresh(bool cuesChanged)
{
    qsizetype first = 0;
    qsizetype last = 0;
    if (m_engine) {
        const QList<LightCue> &cues = m_engine->cues();
        last = cues.size();
        if (m_windowed) {
            const auto byTime = [](const LightCue &cue, double t) { return cue.time < t; };
            // With times 1, 2, 2, 5, fromTime 2 and toTime 4, lower_bound gives first 1 and
            // upper_bound gives last 3, so both ends are inclusive and the rows are the two cues
            // at 2; the max keeps the run empty, not reversed, when toTime is below fromTime.
            first = std::lower_bound(cues.begin(), cues.end(), m_fromTime, byTime) - cues.begin();
            const auto afterTime = [](double t, const LightCue &cue) { return t < cue.time; };
            last = std::max(first, qsizetype(std::upper_bound(cues.begin(), cues.end(), m_toTime, afterTime) - cues.begin()));
        }
        if (m_placeLimit >= 0) {
            // firstPlace counts in the engine's whole list and is clamped into the current run:
            // with a run of [3, 10), firstPlace 1 and placeLimit 2 give places 3 and 4.
            first = std::clamp(qsizetype(m_firstPlace), first, last);
            last = std::min(last, first + m_placeLimit);
        }
    }
    const int before = count();
    const qsizetype beforeFirst = m_first;
    const int beforeTotal = m_shownTotal;
    m_shownTotal = total();
    // Edge edits only work for windows that share cues; disjoint windows and changed cues reset
    // the model instead.
    if (cuesChanged || last <= m_first || first >= m_last) {
        beginResetModel();
        m_first = first;
        m_last = last;
        endResetModel();
    } else {
        // Same cues, overlapping windows: drop and add at the edges only.
        if (first > m_first) {
            // Removals come before insertions, and each step's row numbers are taken against
            // m_first as the step before left it: going from [2, 8) to [4, 10), rows 0-1 go and
            // m_first becomes 4, then rows 4-5 come in.
            beginRemoveRows({}, 0, int(first - m_first) - 1);
            m_first = first;
            endRemoveRows();
        }
        if (last < m_last) {
            beginRemoveRows({}, int(last - m_first), int(m_last - m_first) - 1);
            m_last = last;
            endRemoveRows();
        }
        if (first < m_first) {
            beginInsertRows({}, 0, int(m_first - first) - 1);
            m_first = first;
            endInsertRows();
        }
        if (last > m_last) {
            beginInsertRows({}, int(m_last - m_first), int(last - m_first) - 1);
            m_last = last;
            endInsertRows();
        }
    }
    // count and offset share countChanged, so a window that slides without changing size still
    // signals.
    if (count() != before || m_first != beforeFirst || cuesChanged)
        emit countChanged();
    if (m_shownTotal != beforeTotal)
        emit totalChanged();
}
