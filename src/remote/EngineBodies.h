// The remote's answers from the running engine: documents and commands on the main thread
// through the hop, preview frames decoded on the server thread. Holds the engine weakly; used
// on the server thread.
#pragma once

#include "RemoteBodies.h"

#include <QPointer>

class FrameGrabber;
class MainThreadHop;
class PlayerEngine;

class EngineBodies final : public RemoteBodies {
public:
    EngineBodies(MainThreadHop &hop, FrameGrabber &frames) : m_hop(hop), m_frames(frames) {}

    void setEngine(const QPointer<PlayerEngine> &engine) { m_engine = engine; }

    QByteArray state() override;
    QByteArray command(const QHash<QString, QString> &parameters) override;
    QByteArray sessions() override;
    std::optional<QByteArray> frame(double seconds) override;

private:
    MainThreadHop &m_hop;
    FrameGrabber &m_frames;
    QPointer<PlayerEngine> m_engine; // dereferenced on the main thread only
};
