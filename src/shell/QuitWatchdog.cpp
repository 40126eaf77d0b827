#include "QuitWatchdog.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <utility>

namespace QuitWatchdog {

void arm(std::chrono::milliseconds limit, std::string line)
{
    static std::atomic_bool armed{false};
    if (armed.exchange(true))
        return;
    // Detached: it must not hold up the exit it guards, and it never touches anything that the
    // teardown frees (the line is its own copy).
    std::thread([limit, line = std::move(line)] {
        std::this_thread::sleep_for(limit);
        std::fputs(line.c_str(), stderr);
        std::fflush(nullptr);
        std::_Exit(0);
    }).detach();
}

} // namespace QuitWatchdog
