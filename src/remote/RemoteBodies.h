// The engine's side of the remote's answers, as the routes reach it from the server thread.
// The implementation decides how it gets to the engine; each call gives its failure body when
// the engine cannot be reached.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include <optional>

class RemoteBodies {
public:
    virtual ~RemoteBodies() = default;

    // The state document; {} without an engine.
    virtual QByteArray state() = 0;
    // Runs the command and gives the state right after it, in one step; {} without an engine.
    virtual QByteArray command(const QHash<QString, QString> &parameters) = 0;
    // The session list; [] without an engine.
    virtual QByteArray sessions() = 0;
    // A JPEG preview of the video the remote scrubs, at `seconds`; none without a video or a
    // picture.
    virtual std::optional<QByteArray> frame(double seconds) = 0;
};
