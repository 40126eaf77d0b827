// The row of thumbnails under the light-cue timeline: 120 pictures evenly spread over one
// video, made in the background and published one by one as they arrive.
#pragma once

#include <QImage>
#include <QList>
#include <QObject>
#include <QUrl>

class FrameSource;

class Filmstrip : public QObject {
    Q_OBJECT
    // One slot per thumbnail in time order; a null image until its picture has arrived. Empty
    // when there is no strip.
    Q_PROPERTY(QList<QImage> frames READ frames NOTIFY framesChanged)
    // A load always publishes `frames`, so its signal also tells of a new duration and video.
    Q_PROPERTY(double duration READ duration NOTIFY framesChanged)
    Q_PROPERTY(QUrl url READ url NOTIFY framesChanged)
    Q_PROPERTY(int count READ count CONSTANT)

public:
    static constexpr int thumbnailCount = 120;
    static constexpr int maxWidth = 192;
    static constexpr int maxHeight = 108;

    // `source` makes the pictures; it must outlive the strip.
    explicit Filmstrip(FrameSource *source, QObject *parent = nullptr);
    ~Filmstrip() override;

    const QList<QImage> &frames() const { return m_frames; }
    double duration() const { return m_duration; }
    QUrl url() const { return m_url; }
    int count() const { return thumbnailCount; }

    // Starts a strip of the local video at `url` (an empty URL: no video) whose duration is
    // `duration` seconds, unless the strip of that video exists already. Main thread.
    void load(const QUrl &url, double duration);

    // The middle of slot `index` of a video lasting `duration` seconds.
    static double slotTime(int index, double duration);
    // Half a slot, at most 2 s.
    static double tolerance(double duration);

signals:
    void framesChanged();

private:
    void stopLoading();
    void receive(quint64 load, const QUrl &url, int index, const QImage &image);

    FrameSource *m_source;
    QList<QImage> m_frames;
    double m_duration = 0;
    QUrl m_url;
    quint64 m_request = 0; // the source's request of the current strip; 0 when none runs
    quint64 m_load = 0;    // counts loads, so that a late picture finds out it is stale
};
