// One decoding pipeline on one local video file, for still pictures:
// filesrc ! decodebin ! videoscale ! videoconvert ! capsfilter ! appsink (BGRx).
// Driven by one thread at a time. Every wait has a time limit and ends early when `stopped`
// says so, so no call can hang on a broken or endless file. Its streaming threads run at a lower
// priority (BackgroundTaskPool): the players of a show come first.
#pragma once

#include "ImageOrientation.h"

#include <QImage>
#include <QList>
#include <QSize>
#include <QString>

#include <functional>
#include <memory>

class GrabPipeline {
public:
    struct Picture {
        QImage image;     // upright and within the box; null on failure
        double time = -1; // stream time in seconds
        QString error;
        bool pastEnd = false; // no frame at or after the time: the stream ended first

        bool ok() const { return !image.isNull(); }
    };
    using StopCheck = std::function<bool()>;
    using PictureHandler = std::function<void(int index, const Picture &picture)>;

    ~GrabPipeline();
    GrabPipeline(const GrabPipeline &) = delete;
    GrabPipeline &operator=(const GrabPipeline &) = delete;

    // How long open() waits for the first picture unless told otherwise.
    static constexpr int openLimitMs = 10000;

    // Opens a local regular file and prerolls its first picture, already scaled into `box` (see
    // setBox()), so that no full-size picture is ever converted, within `limitMs`. Null, with
    // `error` set to "File not found", "This format can’t be played" or the reason of the time
    // limit, when that fails.
    static std::unique_ptr<GrabPipeline> open(const QString &path, QSize box, const StopCheck &stopped, QString *error,
                                              int limitMs = openLimitMs);
    // The `error` of a wait that ran out of time: GStreamer did not answer (a busy machine).
    static QString timedOutError();

    // Seconds; 0 when the file reports none.
    double duration() const;
    // Seconds from one frame to the next; 1/30 when the file gives no frame rate.
    double frameDuration() const;
    ImageOrientation::Orientation orientation() const;
    // The picture as a player shows it: pixel aspect applied, rotation honoured; empty when the
    // decoder said nothing of its size.
    QSize presentationSize() const;
    // False after an error, a time limit or a stop in the middle of a step: throw it away.
    bool isUsable() const;
    // The size the pipeline converts its pictures at now (before rotation), from the first,
    // prerolled one on: within the box whenever the box is smaller than the video.
    QSize convertedSize() const;

    // The box pictures are scaled down to fit, as shown (after rotation); aspect kept, never
    // enlarged; empty: natural size.
    void setBox(QSize box);

    enum class Side { before, after };
    // The key frame at or before (after) `seconds`: one decoded frame, whatever the key-frame
    // distance. (The MP4 demuxer takes a seek to the nearest key frame as one to the key frame
    // before, so the caller looks on both sides itself.)
    Picture keyFrame(double seconds, Side side, const StopCheck &stopped);
    // The first picture, as open() prerolled it: nothing more is decoded. Call before any other
    // picture is taken.
    Picture firstPicture();
    // The frame shown at `seconds`: decodes from the key frame before it.
    Picture frameAt(double seconds, const StopCheck &stopped);
    // One decoding pass from the key frame before times.front() to times.back(), handing over
    // the frame shown at each of `times` (ascending) with its position in the list. Times the
    // pass did not reach get a picture with an error (`pastEnd` after the end of the stream),
    // unless stopped.
    void framesAt(const QList<double> &times, const StopCheck &stopped, const PictureHandler &deliver);

private:
    struct State;
    explicit GrabPipeline(std::unique_ptr<State> state);

    std::unique_ptr<State> d;
};
