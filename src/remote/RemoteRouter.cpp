/*
 * Turns a request target into an HttpAnswer. An unreadable target gets 400, the page paths get the
 * stored page, paths under /api/ pass the access guard and then go to RemoteBodies, and anything
 * else gets 404. A missing code parameter reaches the guard as nullopt, not as an empty string.
 */
#include "RemoteRouter.h"

#include "RemoteBodies.h"
#include "RemoteNumber.h"
#include "RequestTarget.h"

namespace {

HttpAnswer notFound(QByteArray body = {})
{
    return {"404 Not Found", "text/plain", std::move(body)};
}

std::optional<QString> parameter(const QHash<QString, QString> &parameters, const QString &name)
{
    const auto it = parameters.constFind(name);
    return it == parameters.constEnd() ? std::nullopt : std::optional<QString>(*it);
}

} // namespace

RemoteRouter::RemoteRouter(QByteArray page, RemoteBodies &bodies, AccessGuard::Clock clock)
    : m_page(std::move(page)), m_bodies(bodies), m_guard(std::move(clock))
{
}

HttpAnswer RemoteRouter::route(const QByteArray &target)
{
    const std::optional<RemoteRequest> request = RequestTarget::read(target);
    if (!request)
        return {"400 Bad Request", "text/plain", {}};
    if (request->path == QLatin1String("/") || request->path == QLatin1String("/index.html"))
        return {"200 OK", "text/html; charset=utf-8", m_page};
    if (request->path.startsWith(QLatin1String("/api/")))
        return api(request->path, request->parameters);
    return notFound("Not found");
}

HttpAnswer RemoteRouter::api(const QString &path, const QHash<QString, QString> &parameters)
{
    // The guard runs before the path is matched, so even an unknown /api/ path is checked against
    // the code and the lock-out.
    switch (m_guard.check(parameter(parameters, QStringLiteral("code")))) {
    case AccessGuard::Verdict::lockedOut:
        return {"429 Too Many Requests", "application/json", R"({"error":"locked"})"};
    case AccessGuard::Verdict::wrongCode:
        return {"403 Forbidden", "application/json", R"({"error":"code"})"};
    case AccessGuard::Verdict::allowed:
        break;
    }

    if (path == QLatin1String("/api/state"))
        return HttpAnswer::json(m_bodies.state());
    if (path == QLatin1String("/api/cmd"))
        return HttpAnswer::json(m_bodies.command(parameters));
    if (path == QLatin1String("/api/sessions"))
        return HttpAnswer::json(m_bodies.sessions());
    if (path == QLatin1String("/api/frame")) {
        // A missing or malformed t asks for the frame at 0 s.
        const double seconds = RemoteNumber::decimal(parameters.value(QStringLiteral("t"))).value_or(0);
        std::optional<QByteArray> jpeg = m_bodies.frame(seconds);
        // No picture gives a 404 with an empty body.
        if (!jpeg)
            return notFound();
        return {"200 OK", "image/jpeg", std::move(*jpeg)};
    }
    // Unknown API paths get an empty 404, unlike the plain-text "Not found" for paths outside
    // /api/.
    return notFound();
}
