#include "QuitWatchdog.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace QuitWatchdog {

void arm(std::chrono::milliseconds limit)
{
    static std::atomic_bool armed{false};
    if (armed.exchange(true))
        return;
    // Detached: it must not hold up the exit it guards, and it never touches anything that the
    // teardown frees.
    std::thread([limit] {
        std::this_thread::sleep_for(limit);
        std::fputs("Vantelo: quitting took too long after the session was saved; ending now\n", stderr);
        std::fflush(nullptr);
        std::_Exit(0);
    }).detach();
}

} // namespace QuitWatchdog
