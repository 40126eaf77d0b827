#include "Filmstrip.h"

#include "FrameSource.h"

#include <algorithm>
#include <cmath>

Filmstrip::Filmstrip(FrameSource *source, QObject *parent) : QObject(parent), m_source(source) {}

Filmstrip::~Filmstrip()
{
    stopLoading();
}

double Filmstrip::slotTime(int index, double duration)
{
    return (index + 0.5) * duration / thumbnailCount;
}

double Filmstrip::tolerance(double duration)
{
    return std::min(duration / thumbnailCount * 0.5, 2.0);
}

void Filmstrip::load(const QUrl &url, double duration)
{
    // The duration is not compared: the same video given with another duration keeps its strip.
    if (url == m_url && !m_frames.isEmpty())
        return;

    stopLoading();
    ++m_load;
    m_url = url;
    m_duration = duration;
    m_frames = QList<QImage>(thumbnailCount);
    emit framesChanged();

    // A duration that is not a finite positive number (the track not ready yet) makes no strip;
    // the load with the real duration that follows starts it.
    if (url.isEmpty() || !std::isfinite(duration) || duration <= 0) {
        m_frames.clear();
        emit framesChanged();
        return;
    }
    // Only local files are ever opened; anything else leaves its slots empty.
    if (!url.isLocalFile() || !m_source)
        return;

    QList<double> times;
    times.reserve(thumbnailCount);
    for (int i = 0; i < thumbnailCount; ++i)
        times.append(slotTime(i, duration));
    GrabOptions options;
    options.box = QSize(maxWidth, maxHeight);
    options.tolerance = tolerance(duration);
    const quint64 load = m_load;
    m_request = m_source->requestFrames(
        url.toLocalFile(), times, options, this,
        [this, load, url](const GrabbedFrame &frame) { receive(load, url, frame.index, frame.image); },
        [this, load] {
            if (load == m_load)
                m_request = 0;
        });
}

void Filmstrip::stopLoading()
{
    if (m_request != 0 && m_source)
        m_source->cancel(m_request);
    m_request = 0;
}

// The source delivers on this object's thread and stops once the strip is destroyed; what is
// checked here is that the picture still belongs to the strip on show. The load counter, not
// only the video, decides: a strip of A, then B, then A again must not take A's first pictures.
void Filmstrip::receive(quint64 load, const QUrl &url, int index, const QImage &image)
{
    if (load != m_load || url != m_url)
        return;
    if (index < 0 || index >= m_frames.size())
        return;
    // A failed picture leaves its slot empty; the timeline draws its placeholder there.
    m_frames[index] = image;
    emit framesChanged();
}
