#include "StateSnapshot.h"

#include "PlayerEngine.h"
#include "RemoteDocuments.h"

#include <QCoreApplication>
#include <QEvent>

namespace {

const QEvent::Type rebuildEvent = QEvent::Type(QEvent::registerEventType());

} // namespace

StateSnapshot::StateSnapshot(QObject *parent) : QObject(parent) {}

void StateSnapshot::follow(PlayerEngine *engine)
{
    for (const QMetaObject::Connection &connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
    m_engine = engine;
    m_restChanged = true;
    {
        QMutexLocker lock(&m_mutex);
        m_current = false;
    }
    if (!engine)
        return;

    // Everything the state document reads (RemoteDocuments::state), and the engine's end.
    m_connections.append(connect(engine, &PlayerEngine::currentTimeChanged, this, &StateSnapshot::timeChanged));
    for (auto signal : {&PlayerEngine::sessionNameChanged, &PlayerEngine::isPlaylistChanged, &PlayerEngine::isDemoChanged,
                        &PlayerEngine::isPlayingChanged, &PlayerEngine::screensLiveChanged, &PlayerEngine::blackoutChanged,
                        &PlayerEngine::durationChanged, &PlayerEngine::cuesChanged,
                        &PlayerEngine::lightButtonsChanged, &PlayerEngine::lightNotesChanged,
                        &PlayerEngine::lightNoteOnChanged, &PlayerEngine::playlistIndexChanged,
                        &PlayerEngine::messageChanged})
        m_connections.append(connect(engine, signal, this, &StateSnapshot::changed));
    m_connections.append(connect(engine, &PlayerEngine::tracksChanged, this, [this] {
        followTracks();
        changed();
    }));
    m_connections.append(connect(engine, &QObject::destroyed, this, &StateSnapshot::changed));
    followTracks();
    refresh(engine);
}

// The tracks' own parts of the document: their monitors in "screens", their durations in "items".
void StateSnapshot::followTracks()
{
    if (!m_engine)
        return;
    for (VideoTrack *track : m_engine->tracks()) {
        for (auto signal : {&VideoTrack::durationChanged, &VideoTrack::resolvedChanged, &VideoTrack::extraResolvedChanged})
            connect(track, signal, this, &StateSnapshot::changed, Qt::UniqueConnection);
    }
}

QByteArray StateSnapshot::refresh(PlayerEngine *engine)
{
    if (!engine || engine != m_engine)
        return RemoteDocuments::state(engine);
    m_withoutTime = RemoteDocuments::stateWithoutTime(*engine);
    m_restChanged = false;
    const QByteArray document = RemoteDocuments::withTime(m_withoutTime, engine->currentTime());
    store(document);
    return document;
}

std::optional<QByteArray> StateSnapshot::current() const
{
    QMutexLocker lock(&m_mutex);
    return m_current ? std::optional<QByteArray>(m_document) : std::nullopt;
}

void StateSnapshot::changed()
{
    m_restChanged = true;
    timeChanged();
}

// Only the time changed: the rest of the document is kept and the time put into it.
void StateSnapshot::timeChanged()
{
    {
        QMutexLocker lock(&m_mutex);
        m_current = false;
    }
    if (m_rebuildPosted)
        return;
    m_rebuildPosted = true;
    // Ahead of the events already waiting (a window's drawing may hold the main thread for a
    // while), but only after the step that made the change has ended.
    QCoreApplication::postEvent(this, new QEvent(rebuildEvent), Qt::HighEventPriority);
}

bool StateSnapshot::event(QEvent *event)
{
    if (event->type() != rebuildEvent)
        return QObject::event(event);
    m_rebuildPosted = false;
    if (!m_engine)
        return true; // not current: the hop answers with the failure body
    if (m_restChanged)
        refresh(m_engine.data());
    else
        store(RemoteDocuments::withTime(m_withoutTime, m_engine->currentTime()));
    return true;
}

void StateSnapshot::store(const QByteArray &document)
{
    QMutexLocker lock(&m_mutex);
    m_document = document;
    m_current = true;
}
