// Shared pieces of the media tests: the Qt application they need, the generated clips and
// waiting on the event loop.
#pragma once

#include "MediaPlayer.h"
#include "MediaRuntime.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QString>
#include <QTest>

#include <gst/gst.h>
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>

namespace MediaTest {

// QVideoSink needs a GUI application; no display is used.
inline void ensureApp()
{
    if (QCoreApplication::instance())
        return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND"))
        qputenv("QT_MEDIA_BACKEND", "ffmpeg");
    static int argc = 1;
    static char name[] = "media-test";
    static char *argv[] = {name, nullptr};
    new QGuiApplication(argc, argv); // lives as long as the test process
}

inline QString clip(const QString &name)
{
    return QDir(QStringLiteral(VANTELO_CLIPS_DIR)).filePath(name);
}

// Beyond the player's own 20 s limit for opening a file, after which it says it is stalled and
// goes on waiting; CI runs on two loaded cores.
constexpr int openTimeoutMs = 25000;

template <typename Predicate> bool waitFor(Predicate predicate, int timeoutMs = openTimeoutMs)
{
    return QTest::qWaitFor(predicate, timeoutMs);
}

inline bool waitForStatus(MediaPlayer &player, int timeoutMs = openTimeoutMs)
{
    return waitFor([&] { return player.status() != MediaPlayer::Status::unknown; }, timeoutMs);
}

constexpr double frameSeconds = 1.0 / 30.0; // the clips run at 30 frames per second

// Steps in at the moment a GStreamer file source opens one path, on the thread that opens it: the
// source logs the path just before it opens the file. There the openings are counted, the file
// can go away, or the opening can be held until release() (a file on a slow disk, a machine too
// busy to get to it).
class AtFileOpening {
public:
    enum class Action { count, remove, hold };

    AtFileOpening(const QString &path, Action action) : m_path(QFile::encodeName(path)), m_action(action)
    {
        MediaRuntime::ensureInitialized();
        gst_debug_set_threshold_for_name("filesrc", GST_LEVEL_INFO);
        gst_debug_add_log_function(&onLog, this, nullptr);
    }
    ~AtFileOpening()
    {
        release();
        gst_debug_remove_log_function_by_data(this);
        gst_debug_unset_threshold_for_name("filesrc");
        std::unique_lock locked(m_lock);
        m_changed.wait(locked, [this] { return m_inside == 0; });
    }
    AtFileOpening(const AtFileOpening &) = delete;
    AtFileOpening &operator=(const AtFileOpening &) = delete;

    // How many times a file source began opening the path.
    int openings() const { return m_openings.load(); }
    // Lets held openings go on, and later ones pass.
    void release()
    {
        const std::lock_guard locked(m_lock);
        m_released = true;
        m_changed.notify_all();
    }

private:
    static void onLog(GstDebugCategory *category, GstDebugLevel, const gchar *, const gchar *, gint, GObject *,
                      GstDebugMessage *message, gpointer data)
    {
        auto *self = static_cast<AtFileOpening *>(data);
        if (g_strcmp0(gst_debug_category_get_name(category), "filesrc") != 0
            || g_strcmp0(gst_debug_message_get(message), ("opening file " + self->m_path).constData()) != 0)
            return;
        std::unique_lock locked(self->m_lock);
        ++self->m_inside;
        self->m_openings.fetch_add(1);
        if (self->m_action == Action::remove)
            QFile::remove(QFile::decodeName(self->m_path));
        else if (self->m_action == Action::hold)
            self->m_changed.wait(locked, [self] { return self->m_released; });
        --self->m_inside;
        self->m_changed.notify_all();
    }

    const QByteArray m_path;
    const Action m_action;
    std::atomic<int> m_openings{0};
    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_released = false; // guarded by m_lock
    int m_inside = 0;        // threads in onLog past the match; guarded by m_lock
};

class MediaFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ensureApp(); }
};

} // namespace MediaTest
