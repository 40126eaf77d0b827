// A picture source for the thumbnail strip that records requests and delivers pictures when the
// test says so, also for requests that were cancelled, as a worker already under way might.
#pragma once

#include "FrameSource.h"

#include <QImage>
#include <QList>
#include <QString>

#include <vector>

class ScriptedFrameSource : public FrameSource {
public:
    // A thumbnail-sized picture in one colour.
    static QImage picture(Qt::GlobalColor colour = Qt::red)
    {
        QImage image(192, 108, QImage::Format_RGB32);
        image.fill(colour);
        return image;
    }

    struct Request {
        QString path;
        QList<double> times;
        GrabOptions options;
        FrameHandler onFrame;
        bool cancelled = false;
    };

    quint64 requestFrames(const QString &path, const QList<double> &times, const GrabOptions &options, QObject *,
                          FrameHandler onFrame, DoneHandler) override
    {
        requests.push_back(Request{path, times, options, std::move(onFrame)});
        return requests.size(); // numbers start at 1
    }

    void cancel(quint64 request) override { requests.at(request - 1).cancelled = true; }

    void deliver(size_t request, int index, const QImage &image = picture())
    {
        GrabbedFrame frame;
        frame.index = index;
        frame.requestedTime = requests.at(request).times.at(index);
        frame.time = frame.requestedTime;
        frame.image = image;
        if (image.isNull())
            frame.error = QStringLiteral("This format can’t be played");
        requests.at(request).onFrame(frame);
    }

    std::vector<Request> requests;
};
