#include "MediaInspector.h"

#include "GrabPipeline.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QThreadPool>

namespace MediaInspector {

namespace {

const QString cannotPlay = QStringLiteral("This format can\u2019t be played");
const QString fileNotFound = QStringLiteral("File not found");

QThreadPool &pool()
{
    // Each inspection decodes one picture; two at a time bound the memory that a playlist of
    // a hundred 1080p videos needs while it opens.
    static QThreadPool shared;
    static const bool sized = [] {
        shared.setMaxThreadCount(2);
        shared.setExpiryTimeout(5000);
        return true;
    }();
    Q_UNUSED(sized);
    return shared;
}

Facts inspectNow(const QString &path, QSize stillBox, int limitMs)
{
    Facts facts;
    QString error;
    std::unique_ptr<GrabPipeline> pipeline = GrabPipeline::open(path, stillBox, {}, &error, limitMs);
    if (!pipeline) {
        // The player's own words: a file that is gone, or one it cannot play.
        if (error == GrabPipeline::timedOutError())
            facts.late = true;
        else
            facts.error = error == fileNotFound ? fileNotFound : cannotPlay;
        return facts;
    }
    facts.duration = pipeline->duration();
    facts.presentationSize = pipeline->presentationSize();
    // The picture the pipeline prerolled on is the first one, already within the box: no second
    // decode of a (possibly 4K or 8K) frame.
    facts.still = pipeline->firstPicture().image;
    if (facts.still.isNull())
        facts.still = pipeline->keyFrame(0, GrabPipeline::Side::before, {}).image;
    return facts;
}

} // namespace

void inspect(const QString &path, QSize stillBox, int limitMs, QObject *context,
             std::function<void(const Facts &)> done)
{
    pool().start([path, stillBox, limitMs, receiver = QPointer<QObject>(context), done = std::move(done)] {
        if (!receiver)
            return; // gone while waiting for a worker
        Facts facts = inspectNow(path, stillBox, limitMs);
        QObject *application = QCoreApplication::instance();
        if (!application)
            return;
        QMetaObject::invokeMethod(application, [receiver, done, facts = std::move(facts)] {
            if (receiver)
                done(facts);
        }, Qt::QueuedConnection);
    });
}

void finishAll()
{
    pool().clear();
    pool().waitForDone();
}

} // namespace MediaInspector
