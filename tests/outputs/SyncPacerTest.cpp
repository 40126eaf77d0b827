// The pacer on a real window of the virtual display: while the window's render thread is held
// inside a frame, the main thread keeps running and the window's update waits; the moment the
// frame ends, the newest scene is synchronised. Without the pacer the main thread would wait
// for the held frame (the watchdog ends that wait so the test fails instead of hanging).
#include "WindowTestSupport.h"

#include "SyncPacer.h"

#include <QQuickItem>
#include <QSGSimpleRectNode>
#include <QSemaphore>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

// An item whose value the render thread takes at every sync.
class SyncProbe : public QQuickItem {
public:
    SyncProbe() { setFlag(ItemHasContents); }

    void setValue(int value)
    {
        m_value = value;
        update();
    }
    int synced() const { return m_synced.load(); }

protected:
    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *) override
    {
        auto *node = old ? static_cast<QSGSimpleRectNode *>(old) : new QSGSimpleRectNode;
        node->setRect(boundingRect());
        node->setColor(QColor::fromHsv((m_value * 37) % 360, 200, 200));
        m_synced.store(m_value);
        return node;
    }

private:
    int m_value = 0;
    std::atomic<int> m_synced{-1};
};

TEST(SyncPacerTest, MainThreadRunsWhileAFrameIsInFlightAndTheNewestSceneFollows)
{
    REQUIRE_WINDOWS();
    QQuickWindow window;
    window.resize(160, 120);
    auto *probe = new SyncProbe;
    probe->setParentItem(window.contentItem());
    probe->setSize(QSizeF(160, 120));
    SyncPacer *pacer = SyncPacer::attach(&window);
    ASSERT_EQ(SyncPacer::attach(&window), pacer) << "a window has one pacer";

    // The render thread stops at the start of a frame while the gate is closed.
    std::atomic<bool> gateClosed{false};
    std::atomic<bool> parked{false};
    QSemaphore gate;
    QObject::connect(&window, &QQuickWindow::beforeRendering, &window, [&] {
        if (!gateClosed.load())
            return;
        parked.store(true);
        gate.acquire();
        parked.store(false);
    }, Qt::DirectConnection);

    window.show();
    ASSERT_TRUE(waitUntilExposed(&window));
    probe->setValue(1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return probe->synced() == 1; }, 20000)) << "waited for the first scene";

    gateClosed.store(true);
    probe->setValue(2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return parked.load(); }, 20000)) << "waited for the render thread to enter a frame";

    // A watchdog opens the gate should the main thread get stuck behind the held frame.
    std::atomic<bool> done{false};
    std::thread watchdog([&] {
        for (int i = 0; i < 600 && !done.load(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (!done.load()) {
            gateClosed.store(false);
            gate.release(1000);
        }
    });

    probe->setValue(3);
    const bool heldWhileParked = QTest::qWaitFor([&] { return pacer->heldBack() > 0 && parked.load(); }, 20000);
    probe->setValue(4);
    gateClosed.store(false);
    gate.release(1000);
    done.store(true);
    watchdog.join();

    EXPECT_TRUE(heldWhileParked) << "the update was not held back while the frame was in flight";
    EXPECT_TRUE(QTest::qWaitFor([&] { return probe->synced() == 4; }, 20000))
        << "waited for the newest scene after the frame; synced " << probe->synced();
}

} // namespace
