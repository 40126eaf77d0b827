// The state document as of the engine's last change, for the server thread: "/api/state" is
// answered from it without waiting for a main thread that may be busy drawing for a while.
//
// The main thread rebuilds the document after every change of what it shows (the changes of one
// step coalesce into one rebuild, made before other waiting events; when only the time changed,
// as ten times a second while a show plays, the time alone is put into the rest kept). From a change until that
// rebuild the document is not current, and the server builds one through the hop as before: an
// answer is never older than the engine's state when its request was read, and is always built
// between two steps of the main thread, never halfway through one.
#pragma once

#include <QByteArray>
#include <QMutex>
#include <QObject>
#include <QPointer>

#include <optional>

class PlayerEngine;
class VideoTrack;

class StateSnapshot : public QObject {
    Q_OBJECT

public:
    explicit StateSnapshot(QObject *parent = nullptr);

    // Main thread. Follows the engine's changes from now on; none stops following.
    void follow(PlayerEngine *engine);
    // Main thread: the engine's document built now, kept as current when it is the engine
    // followed.
    QByteArray refresh(PlayerEngine *engine);

    // Any thread: the document while it is current; none after a change not yet rebuilt.
    std::optional<QByteArray> current() const;

protected:
    bool event(QEvent *event) override;

private:
    void changed();
    void timeChanged();
    void followTracks();
    void store(const QByteArray &document);

    QPointer<PlayerEngine> m_engine;
    QList<QMetaObject::Connection> m_connections;
    bool m_rebuildPosted = false;
    QByteArray m_withoutTime; // the document but its time, as of the last rebuild
    bool m_restChanged = true; // more than the time changed since

    mutable QMutex m_mutex;
    QByteArray m_document; // guarded by m_mutex
    bool m_current = false; // guarded by m_mutex
};
