/*
 * Builds the remote's answers. Everything that touches the engine or the snapshot goes through the
 * main-thread hop. When the hop gives no result because it was closed, state and commands fall
 * back to the noState document and sessions to noSessions.
 */
#include "EngineBodies.h"

#include "MainThreadHop.h"
#include "PlayerEngine.h"
#include "PreviewFrames.h"
#include "RemoteCommands.h"
#include "RemoteDocuments.h"
#include "StateSnapshot.h"

QByteArray EngineBodies::state()
{
    // A current snapshot is answered without waiting for the main thread at all.
    if (std::optional<QByteArray> current = m_snapshot.current())
        return *current;
    return m_hop.run<QByteArray>([engine = m_engine, snapshot = &m_snapshot] { return snapshot->refresh(engine.data()); })
        .value_or(RemoteDocuments::noState());
}

QByteArray EngineBodies::command(const QHash<QString, QString> &parameters)
{
    return m_hop
        .run<QByteArray>([engine = m_engine, snapshot = &m_snapshot, parameters] {
            // Refreshing after the command makes the answer show the state the command produced.
            RemoteCommands::perform(engine.data(), parameters);
            return snapshot->refresh(engine.data());
        })
        .value_or(RemoteDocuments::noState());
}

QByteArray EngineBodies::sessions()
{
    return m_hop.run<QByteArray>([engine = m_engine] { return RemoteDocuments::sessions(engine.data()); })
        .value_or(RemoteDocuments::noSessions());
}

std::optional<QByteArray> EngineBodies::frame(double seconds)
{
    const std::optional<QString> video =
        m_hop.run<QString>([engine = m_engine] { return PreviewFrames::videoOf(engine.data()); });
    // A closed hop or an empty video path gives no frame. Only the path crosses threads; the JPEG
    // is made on this thread.
    if (!video || video->isEmpty())
        return std::nullopt;
    return PreviewFrames::jpeg(m_frames, *video, seconds);
}
