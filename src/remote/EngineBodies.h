// The remote's answers from the running engine: the state from the main thread's snapshot when
// it is current, other documents and commands on the main thread through the hop, preview
// frames decoded on the server thread. Holds the engine weakly; used on the server thread.
#pragma once

#include "RemoteBodies.h"

#include <QPointer>

class FrameGrabber;
class MainThreadHop;
class PlayerEngine;
class StateSnapshot;

class EngineBodies final : public RemoteBodies {
public:
    EngineBodies(MainThreadHop &hop, FrameGrabber &frames, StateSnapshot &snapshot)
        : m_hop(hop), m_frames(frames), m_snapshot(snapshot)
    {
    }

    void setEngine(const QPointer<PlayerEngine> &engine) { m_engine = engine; }

    QByteArray state() override;
    QByteArray command(const QHash<QString, QString> &parameters) override;
    QByteArray sessions() override;
    std::optional<QByteArray> frame(double seconds) override;

private:
    MainThreadHop &m_hop;
    FrameGrabber &m_frames;
    StateSnapshot &m_snapshot; // lives on the main thread
    QPointer<PlayerEngine> m_engine; // dereferenced on the main thread only
};
