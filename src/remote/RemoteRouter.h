// The single place that decides the status, type and body of every answer: the page, the
// access check with its lock-out, and the interface under "/api/". Used on the server thread.
#pragma once

#include "AccessGuard.h"
#include "HttpAnswer.h"

#include <QByteArray>

class RemoteBodies;

class RemoteRouter {
public:
    // `page`: the remote page's bytes, served at "/" and "/index.html".
    RemoteRouter(QByteArray page, RemoteBodies &bodies, AccessGuard::Clock clock = AccessGuard::monotonicMilliseconds);

    HttpAnswer route(const QByteArray &target);
    AccessGuard &guard() { return m_guard; }

private:
    HttpAnswer api(const QString &path, const QHash<QString, QString> &parameters);

    QByteArray m_page;
    RemoteBodies &m_bodies;
    AccessGuard m_guard;
};
