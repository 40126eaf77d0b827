// What the views need of a video whose player keeps no pipeline: its duration, how large its
// picture is shown, why it cannot play, and a small still picture. Learnt once per file by a
// short-lived decoding pipeline on a worker thread; a few files at a time, so that opening a
// long playlist never decodes all of it at once.
#pragma once

#include <QImage>
#include <QSize>
#include <QString>

#include <functional>

class QObject;

namespace MediaInspector {

struct Facts {
    QString error;    // "File not found" or "This format can’t be played"; empty when it can play
    double duration = 0; // seconds; 0 when not finite or unknown
    QSize presentationSize;
    QImage still; // the first picture, within the box asked for; may be null
    // The file did not open within the inspection's limit (a busy machine): nothing is known of
    // it yet, and nothing is said against it.
    bool late = false;

    bool ok() const { return error.isEmpty() && !late; }
};

// Inspects the local file at `path`, giving it `limitMs` to open (Facts::late after that);
// `done` runs on the main thread, and not at all when `context` has gone by then.
void inspect(const QString &path, QSize stillBox, int limitMs, QObject *context,
             std::function<void(const Facts &)> done);

// Drops the inspections not yet begun and waits for those under way (their pipelines stopped and
// freed). For the end of the process: MediaRuntime::shutdown().
void finishAll();

} // namespace MediaInspector
