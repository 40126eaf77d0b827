// Synchronisation as the audience sees it: four preview windows of the real program, live and
// playing on a virtual X display of the benchmark's own, each showing a clip whose frames carry
// their own frame number as a row of black-and-white blocks. The benchmark reads the whole X
// screen again and again, decodes each window's frame number from its pixels and reports the
// spread between the windows in frames, first with the machine as it is, then with a competing
// CPU load (one spinning thread per core). Every screenshot counts, unreadable ones included.
// A second run does the same with the control window at 1600 × 1100 showing eight cards, six
// of them live (the program opens six preview windows at most), so the window's cost shows.
//
// `--counter-size 3840x2160` (or `--4k`) plays the same counter drawn at that size, so that the
// cost of a large video shows at the glass.
//
//   build/bench/bin/glass_sync [--shots 40] [--interval-ms 137] [--counter-size WxH | --4k] [--clips DIR] [--program FILE]
#include "BenchSupport.h"
#include "ChildProgram.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QRandomGenerator>
#include <QSize>
#include <QTemporaryDir>
#include <QThread>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
// After Qt's headers, like X11's own: its macros clash with Qt's names.
#include "VirtualDisplay.h"
#include "ProgramWindows.h"
#include <gst/app/gstappsrc.h>
#include <gst/gst.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

namespace {

using BenchSupport::loadAverage;
using BenchSupport::print;
using ProgramWindows::controlWindow;
using ProgramWindows::previewHeight;
using ProgramWindows::PreviewWindow;
using ProgramWindows::previewWidth;
using ProgramWindows::previewWindows;

// The counter clip: 16 full-height stripes; stripe 0 is always white (where the code starts),
// stripes 1 to 14 the frame number's bits from the highest, stripe 15 makes the count of white
// stripes odd. White is a one, grey a zero; black (letterbox) is no picture. 640 × 360 unless
// asked for another size.
constexpr QSize defaultClipSize(640, 360);
constexpr int clipFps = 30;
constexpr int clipSeconds = 60;
constexpr int stripes = 16;
constexpr int numberBits = 14;
constexpr unsigned char white = 235;
constexpr unsigned char grey = 100;
constexpr int windowCount = 4;
// The most preview windows the program opens.
constexpr int maxWindowCount = 6;

std::vector<bool> codeOf(int frame)
{
    std::vector<bool> bits(stripes, false);
    bits[0] = true;
    int ones = 1;
    for (int b = 0; b < numberBits; ++b) {
        bits[size_t(1 + b)] = (frame >> (numberBits - 1 - b)) & 1;
        ones += bits[size_t(1 + b)];
    }
    bits[stripes - 1] = ones % 2 == 0; // odd number of white stripes in all
    return bits;
}

// Makes the clip with GStreamer (appsrc → x264enc → mp4mux); false when that failed.
bool makeCounterClip(const QString &file, QSize size)
{
    const int clipWidth = size.width();
    const int clipHeight = size.height();
    gst_init(nullptr, nullptr);
    GError *error = nullptr;
    // The source blocks while the encoder is behind: a minute of 4K frames would not fit in memory.
    const QByteArray description = QStringLiteral(
        "appsrc name=src format=time block=true caps=video/x-raw,format=GRAY8,width=%1,height=%2,framerate=%3/1 "
        "! videoconvert ! video/x-raw,format=I420 ! x264enc speed-preset=ultrafast key-int-max=%3 bframes=0 "
        "! h264parse ! mp4mux ! filesink location=\"%4\"")
        .arg(clipWidth).arg(clipHeight).arg(clipFps).arg(file).toUtf8();
    GstElement *pipeline = gst_parse_launch(description.constData(), &error);
    if (!pipeline) {
        if (error)
            g_error_free(error);
        return false;
    }
    GstElement *source = gst_bin_get_by_name(GST_BIN(pipeline), "src");
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    const qint64 frameNs = 1'000'000'000 / clipFps;
    for (int frame = 0; frame < clipFps * clipSeconds; ++frame) {
        const std::vector<bool> bits = codeOf(frame);
        GstBuffer *buffer = gst_buffer_new_allocate(nullptr, clipWidth * clipHeight, nullptr);
        GstMapInfo map;
        gst_buffer_map(buffer, &map, GST_MAP_WRITE);
        for (int x = 0; x < clipWidth; ++x)
            map.data[x] = bits[size_t(x * stripes / clipWidth)] ? white : grey;
        for (int y = 1; y < clipHeight; ++y)
            std::copy(map.data, map.data + clipWidth, map.data + y * clipWidth);
        gst_buffer_unmap(buffer, &map);
        GST_BUFFER_PTS(buffer) = GstClockTime(frame * frameNs);
        GST_BUFFER_DURATION(buffer) = GstClockTime(frameNs);
        gst_app_src_push_buffer(GST_APP_SRC(source), buffer);
    }
    gst_app_src_end_of_stream(GST_APP_SRC(source));
    GstBus *bus = gst_element_get_bus(pipeline);
    GstMessage *message = gst_bus_timed_pop_filtered(bus, 600 * GST_SECOND,
                                                     GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
    const bool ok = message && GST_MESSAGE_TYPE(message) == GST_MESSAGE_EOS;
    if (message)
        gst_message_unref(message);
    gst_object_unref(bus);
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(source);
    gst_object_unref(pipeline);
    return ok;
}

int luma(XImage *image, int x, int y)
{
    const unsigned long pixel = XGetPixel(image, x, y);
    const int r = int((pixel >> 16) & 0xFF), g = int((pixel >> 8) & 0xFF), b = int(pixel & 0xFF);
    return (r * 299 + g * 587 + b * 114) / 1000;
}

// The frame number a window shows in this screenshot; none when its code does not read.
std::optional<int> readFrame(XImage *screen, const PreviewWindow &window)
{
    const int y = window.y + previewHeight / 2;
    int left = -1, right = -1;
    for (int x = window.x; x < window.x + previewWidth; ++x) {
        if (luma(screen, x, y) > 40) {
            if (left < 0)
                left = x;
            right = x;
        }
    }
    if (left < 0 || right - left < stripes * 4)
        return std::nullopt;
    const double stripe = double(right - left + 1) / stripes;
    std::vector<bool> bits;
    int ones = 0;
    for (int s = 0; s < stripes; ++s) {
        const int x = left + int((s + 0.5) * stripe);
        int sum = 0;
        for (int dy = -8; dy <= 8; dy += 4)
            sum += luma(screen, x, y + dy);
        bits.push_back(sum / 5 > (white + grey) / 2);
        ones += bits.back();
    }
    if (!bits[0] || ones % 2 == 0)
        return std::nullopt;
    int frame = 0;
    for (int b = 0; b < numberBits; ++b)
        frame = frame * 2 + int(bits[size_t(1 + b)]);
    return frame;
}

struct Shot {
    std::vector<std::optional<int>> frames;
};

// One pass of screenshots: the spread of each readable shot and how many did not read.
void report(const QString &title, const std::vector<Shot> &shots)
{
    QMap<int, int> spreads;
    int unreadable = 0;
    QStringList rows;
    for (const Shot &shot : shots) {
        QStringList numbers;
        std::optional<int> low, high;
        bool readable = true;
        for (const std::optional<int> &frame : shot.frames) {
            numbers << (frame ? QString::number(*frame) : QStringLiteral("?"));
            if (!frame) {
                readable = false;
                continue;
            }
            low = std::min(low.value_or(*frame), *frame);
            high = std::max(high.value_or(*frame), *frame);
        }
        if (readable)
            ++spreads[*high - *low];
        else
            ++unreadable;
        rows << numbers.join(QLatin1Char('/'));
    }
    const int readable = int(shots.size()) - unreadable;
    QStringList histogram;
    for (auto it = spreads.cbegin(); it != spreads.cend(); ++it)
        histogram << QStringLiteral("%1 frame%2: %3").arg(it.key()).arg(it.key() == 1 ? "" : "s").arg(it.value());
    const int zero = spreads.value(0);
    const int worst = spreads.isEmpty() ? -1 : spreads.lastKey();
    print(QStringLiteral("%1: %2 screenshots, %3 unreadable; spread %4; 0 frames in %5 %")
              .arg(title).arg(shots.size()).arg(unreadable).arg(histogram.join(QStringLiteral(", ")))
              .arg(readable > 0 ? 100.0 * zero / double(shots.size()) : 0.0, 0, 'f', 1));
    print(QStringLiteral("  frames per shot (one number per window): %1").arg(rows.join(QLatin1Char(' '))));
    const bool met = unreadable == 0 && zero * 10 >= int(shots.size()) * 9 && worst <= 1;
    print(QStringLiteral("  goal (0 frames in ≥ 90 %, never more than 1): %1, load average %2")
              .arg(met ? QStringLiteral("met") : QStringLiteral("NOT met"), loadAverage()));
}

// Windows come and go while a program starts and ends: one gone between listing it and reading
// it is no failure of the benchmark.
int ignoreXError(Display *, XErrorEvent *)
{
    return 0;
}

// One run of the program on the display: `setup.videos` copies of the clip, the first
// `setup.windows` of them in preview windows, playing; an idle and a loaded pass of screenshots.
struct Setup {
    int windows = windowCount;
    int videos = windowCount;
    QSize controlSize; // empty: as the program opens it
};

bool measure(const Setup &setup, const QString &program, const QString &clip, const QString &displayName,
             Display *display, int shotCount, int intervalMs)
{
    QTemporaryDir profile;
    QStringList videos;
    for (int i = 1; i <= setup.videos; ++i) {
        const QString copy = QDir(profile.path()).filePath(QStringLiteral("counter-%1.mp4").arg(i));
        QFile::copy(clip, copy);
        videos << copy;
    }

    // The program on a fresh profile: the preview windows, the copies fitted, playing; the
    // windows show once the screens go live.
    ChildProgram child;
    QProcessEnvironment environment = freshProfileEnvironment(displayName, profile.path());
    environment.insert(QStringLiteral("QT_MEDIA_BACKEND"), QStringLiteral("ffmpeg"));
    child.process.setProcessEnvironment(environment);
    child.process.setProgram(program);
    QStringList arguments{QStringLiteral("--preview"), QString::number(setup.windows), QStringLiteral("--videos")};
    arguments << videos << QStringLiteral("--scaling") << QStringLiteral("fit") << QStringLiteral("--play");
    child.process.setArguments(arguments);
    child.process.setStandardOutputFile(QDir(profile.path()).filePath(QStringLiteral("program.log")));
    child.process.setStandardErrorFile(QDir(profile.path()).filePath(QStringLiteral("program.log")), QIODevice::Append);
    child.process.start();

    const Screen *screen = DefaultScreenOfDisplay(display);
    const auto shoot = [&](const std::vector<PreviewWindow> &windows) {
        Shot shot;
        XImage *image = XGetImage(display, DefaultRootWindow(display), 0, 0, unsigned(WidthOfScreen(screen)),
                                  unsigned(HeightOfScreen(screen)), AllPlanes, ZPixmap);
        for (const PreviewWindow &window : windows)
            shot.frames.push_back(image ? readFrame(image, window) : std::nullopt);
        if (image)
            XDestroyImage(image);
        return shot;
    };

    // Playing: windows whose frame numbers read and move on.
    std::vector<PreviewWindow> windows;
    std::optional<int> firstFrame;
    bool playing = false;
    for (int attempt = 0; attempt < 300 && !playing; ++attempt) {
        QThread::msleep(100);
        if (child.process.state() == QProcess::NotRunning)
            break;
        windows = previewWindows(display);
        if (int(windows.size()) != setup.windows) {
            if (windows.empty() && attempt % 10 == 9)
                ProgramWindows::typeKeys(display, displayName, {QStringLiteral("ctrl+Return")});
            continue;
        }
        // Without a window manager nothing brings the preview windows above the control window.
        for (const PreviewWindow &window : windows)
            XRaiseWindow(display, window.id);
        XSync(display, False);
        const Shot shot = shoot(windows);
        if (!shot.frames[0])
            continue;
        if (!firstFrame)
            firstFrame = shot.frames[0];
        playing = *shot.frames[0] > *firstFrame + clipFps / 2;
    }
    if (!playing) {
        print(QStringLiteral("FAIL: %1 preview windows found, not playing; the program's log is %2")
                  .arg(windows.size()).arg(QDir(profile.path()).filePath(QStringLiteral("program.log"))));
        profile.setAutoRemove(false);
        return false;
    }
    QString control = QStringLiteral("the control window as it opens");
    if (!setup.controlSize.isEmpty()) {
        if (const ::Window window = controlWindow(display)) {
            XMoveResizeWindow(display, window, 0, 0, unsigned(setup.controlSize.width()),
                              unsigned(setup.controlSize.height()));
            for (const PreviewWindow &preview : windows)
                XRaiseWindow(display, preview.id);
            XSync(display, False);
            QThread::msleep(1500); // laid out and drawn at its new size
        }
        control = QStringLiteral("the control window at %1 × %2").arg(setup.controlSize.width()).arg(setup.controlSize.height());
    }
    print(QStringLiteral("glass_sync: %1 preview windows of %2 (%3 fps), %4 videos, %5, on Xvfb %6, %7 cores, load average %8")
              .arg(setup.windows).arg(QFileInfo(clip).fileName()).arg(clipFps).arg(setup.videos).arg(control)
              .arg(displayName).arg(QThread::idealThreadCount()).arg(loadAverage()));

    QRandomGenerator random(20261216);
    const auto pass = [&] {
        std::vector<Shot> shots;
        for (int i = 0; i < shotCount; ++i) {
            QThread::msleep(ulong(intervalMs / 2 + int(random.bounded(intervalMs))));
            shots.push_back(shoot(windows));
        }
        return shots;
    };
    report(QStringLiteral("idle"), pass());

    std::atomic<bool> spinning{true};
    std::vector<std::thread> load;
    for (int i = 0; i < QThread::idealThreadCount(); ++i) {
        load.emplace_back([&spinning] {
            volatile unsigned long sink = 0;
            while (spinning.load(std::memory_order_relaxed))
                sink = sink + 1;
        });
    }
    QThread::msleep(1000);
    report(QStringLiteral("loaded (%1 spinning threads)").arg(load.size()), pass());
    spinning = false;
    for (std::thread &thread : load)
        thread.join();
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({QStringLiteral("shots"), QStringLiteral("Screenshots per pass (at least 20)."), QStringLiteral("n"), QStringLiteral("40")});
    parser.addOption({QStringLiteral("interval-ms"), QStringLiteral("Mean time between screenshots."), QStringLiteral("ms"), QStringLiteral("137")});
    parser.addOption({QStringLiteral("counter-size"), QStringLiteral("The counter clip's size (made on first use)."),
                      QStringLiteral("WxH"),
                      QStringLiteral("%1x%2").arg(defaultClipSize.width()).arg(defaultClipSize.height())});
    parser.addOption({QStringLiteral("4k"), QStringLiteral("The counter clip at 3840x2160 (--counter-size 3840x2160).")});
    parser.addOption({QStringLiteral("clips"), QStringLiteral("Clip folder."), QStringLiteral("dir"), QStringLiteral(VANTELO_DEFAULT_CLIPS_DIR)});
    parser.addOption({QStringLiteral("program"), QStringLiteral("The program to measure."), QStringLiteral("file"),
                      QStringLiteral(VANTELO_PROGRAM)});
    parser.process(app);
    const QString program = parser.value(QStringLiteral("program"));
    const int shotCount = std::max(20, parser.value(QStringLiteral("shots")).toInt());
    const int intervalMs = std::max(20, parser.value(QStringLiteral("interval-ms")).toInt());

    const QStringList sizeText = (parser.isSet(QStringLiteral("4k")) ? QStringLiteral("3840x2160")
                                                                      : parser.value(QStringLiteral("counter-size")))
                                     .split(QLatin1Char('x'));
    const QSize clipSize(sizeText.value(0).toInt(), sizeText.value(1).toInt());
    // Each of the 16 stripes at least 4 pixels wide; rows of whole 4-byte words (the frames are
    // written without padding); x264 takes even heights up to 8K.
    if (sizeText.size() != 2 || clipSize.width() < stripes * 4 || clipSize.height() < 16 || clipSize.width() > 8192
        || clipSize.height() > 4352 || clipSize.width() % 4 != 0 || clipSize.height() % 2 != 0) {
        print(QStringLiteral("FAIL: --counter-size wants WIDTHxHEIGHT from 64x16 to 8192x4352, the width a multiple of 4, "
                             "the height even"));
        return 1;
    }

    // The clip, once; each run plays copies of it (the videos of a session are separate files).
    const QDir clips(parser.value(QStringLiteral("clips")));
    clips.mkpath(QStringLiteral("."));
    const QString clip = clips.filePath(
        QStringLiteral("glass-counter-%1x%2-30fps.mp4").arg(clipSize.width()).arg(clipSize.height()));
    if (!QFileInfo::exists(clip)) {
        print(QStringLiteral("making %1 ...").arg(clip));
        // Under another name until complete: a run cut short leaves no half clip under the real name.
        const QString partial = clips.filePath(QStringLiteral(".partial-%1").arg(QFileInfo(clip).fileName()));
        if (!makeCounterClip(partial, clipSize) || !QFile::rename(partial, clip)) {
            QFile::remove(partial);
            print(QStringLiteral("FAIL: could not make the counter clip"));
            return 1;
        }
    }
    // A virtual display of our own, on a number nobody uses.
    VirtualDisplay xvfb;
    if (!xvfb.start(90 + int(QCoreApplication::applicationPid() % 400), 600, QStringLiteral("1920x1200x24"))) {
        print(QStringLiteral("FAIL: Xvfb did not start on %1").arg(xvfb.name()));
        return 1;
    }
    const QString displayName = xvfb.name();
    Display *display = xvfb.display();
    XSetErrorHandler(ignoreXError);

    // As the program opens: four preview windows and the control window with their four cards.
    if (!measure({windowCount, windowCount, QSize()}, program, clip, displayName, display, shotCount, intervalMs))
        return 1;
    // The whole control window in front of the operator, 1600 × 1100, with eight cards: as many
    // preview windows as the program opens (six), so six cards move, the other two show stills.
    if (!measure({maxWindowCount, 8, QSize(1600, 1100)}, program, clip, displayName, display, shotCount, intervalMs))
        return 1;
    return 0;
}
