// Closing clients against one target of a server on 127.0.0.1: each request on a connection of
// its own, as the remote page makes them, as fast as the server answers. wrk when it is installed
// (scripts/install-deps installs it), else the benchmark's own clients, so that the figures
// exist either way; the tool is named beside them.
#pragma once

#include <QString>

struct ClosingLoad {
    QString tool;   // "wrk" or "own clients"
    double requestsPerSecond = 0;
    double p50Ms = 0;
    double p99Ms = 0;
    double maxMs = 0;
    long requests = 0;
    long failures = 0; // errors, timeouts and answers other than 200
    QString failure;   // why there are no figures; empty when there are
};

namespace ClosingClients {

// `connections` clients for `seconds`; wrk's latency runs from sending the request to the end
// of the answer, the own clients' from connecting to the server's close.
ClosingLoad run(quint16 port, const QByteArray &target, int connections, double seconds);

// "… req/s  p50 …  p99 …  max … ms  failures …  (tool)".
QString line(const ClosingLoad &load);

} // namespace ClosingClients
