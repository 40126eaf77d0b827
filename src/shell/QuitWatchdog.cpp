#include "QuitWatchdog.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <thread>
#include <utility>

#include <dirent.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace QuitWatchdog {

namespace {

// Nanoseconds that the process's threads, all but `except`, have spent on a processor or waiting
// in its run queue: the time they wanted the processor. A thread that waits for a lock, a join or
// a reply adds nothing. Nothing when the kernel does not tell (no scheduler statistics).
std::optional<unsigned long long> timeWanted(long except)
{
    const std::unique_ptr<DIR, int (*)(DIR *)> tasks(::opendir("/proc/self/task"), &::closedir);
    if (!tasks)
        return std::nullopt;
    unsigned long long total = 0;
    bool read = false;
    while (const dirent *entry = ::readdir(tasks.get())) {
        const long task = std::strtol(entry->d_name, nullptr, 10);
        if (task <= 0 || task == except)
            continue;
        char path[64];
        std::snprintf(path, sizeof path, "/proc/self/task/%ld/schedstat", task);
        const std::unique_ptr<std::FILE, int (*)(std::FILE *)> file(std::fopen(path, "re"), &std::fclose);
        if (!file)
            continue; // a thread that has just ended
        unsigned long long running = 0;
        unsigned long long waiting = 0;
        if (std::fscanf(file.get(), "%llu %llu", &running, &waiting) == 2) {
            total += running + waiting;
            read = true;
        }
    }
    if (!read)
        return std::nullopt;
    return total;
}

[[noreturn]] void end(const std::string &line)
{
    std::fputs(line.c_str(), stderr);
    std::fflush(nullptr);
    std::_Exit(0);
}

} // namespace

void arm(std::chrono::milliseconds stallLimit, std::chrono::milliseconds hardLimit, std::string line)
{
    static std::atomic_bool armed{false};
    if (armed.exchange(true))
        return;
    // Detached: it must not hold up the exit it guards, and it never touches anything that the
    // teardown frees (the line is its own copy).
    std::thread([stallLimit, hardLimit, line = std::move(line)] {
        using Clock = std::chrono::steady_clock;
        const long self = ::syscall(SYS_gettid);
        const auto interval = std::max(stallLimit / 8, std::chrono::milliseconds(10));
        const Clock::time_point start = Clock::now();
        Clock::time_point lastBusy = start;
        Clock::time_point lastLook = start;
        std::optional<unsigned long long> wanted = timeWanted(self);
        for (;;) {
            std::this_thread::sleep_for(interval);
            const Clock::time_point now = Clock::now();
            const std::optional<unsigned long long> nowWanted = timeWanted(self);
            // A thread that runs or waits for the processor through half the time looked at
            // is working, however late the machine lets it.
            const auto half = std::chrono::duration_cast<std::chrono::nanoseconds>(now - lastLook) / 2;
            if (wanted && nowWanted && *nowWanted >= *wanted + static_cast<unsigned long long>(half.count()))
                lastBusy = now;
            wanted = nowWanted;
            lastLook = now;
            if (now - lastBusy >= stallLimit || now - start >= hardLimit)
                end(line);
        }
    }).detach();
}

} // namespace QuitWatchdog
