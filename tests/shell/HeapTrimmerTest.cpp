// The allocator's free memory goes back to the system: blocks made on another thread and freed,
// held in that thread's arena below one block still in use, leave the process resident until
// the trimmer runs.
#include "HeapTrimmer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

namespace {

qint64 residentKb()
{
    QFile file(QStringLiteral("/proc/self/status"));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

} // namespace

TEST(HeapTrimmerTest, GivesFreedBlocksOfAnotherThreadsArenaBackToTheSystem)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer's allocator holds freed blocks itself, out of the trimmer's reach";
#endif
    int argc = 1;
    char name[] = "HeapTrimmerTest";
    char *argv[] = {name, nullptr};
    QCoreApplication application(argc, argv);

    // 96 MB in blocks small enough to come from the arena, touched so that they are resident,
    // and one block made last that stays, so the arena cannot shrink from its top by itself.
    constexpr int blockBytes = 64 * 1024;
    constexpr int blocks = 96 * 16;
    std::vector<void *> made(blocks);
    void *kept = nullptr;
    std::thread maker([&] {
        for (void *&block : made) {
            block = std::malloc(blockBytes);
            std::memset(block, 1, blockBytes);
        }
        kept = std::malloc(blockBytes);
    });
    maker.join();
    for (void *block : made)
        std::free(block);
    const qint64 before = residentKb();

    HeapTrimmer trimmer(20);
    const QDeadlineTimer deadline(30000);
    qint64 now = before;
    while (!deadline.hasExpired() && before - now < 64 * 1024) {
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        now = residentKb();
    }
    std::free(kept);
    EXPECT_GE(before - now, 64 * 1024) << "waited 30 s for the freed 96 MB to leave the resident size (from "
                                        << before << " kB, now " << now << " kB)";
}
