// Worker threads for the calibration scans.
#include "parallel_rows.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// The machine is shared with other work; more threads than this gain little.
const unsigned kMaxThreads = 8;

unsigned threadCount(int count)
{
    unsigned n = std::thread::hardware_concurrency();
    if (n == 0) n = 1;
    n = std::min(n, kMaxThreads);
    return std::min<unsigned>(n, (unsigned)std::max(count, 1));
}

} // namespace

void calibParallelFor(int count, const std::function<void(int)> &task)
{
    std::atomic<int> next(0);
    auto worker = [&]() {
        for (int i = next++; i < count; i = next++) task(i);
    };
    std::vector<std::thread> threads;
    const unsigned n = threadCount(count);
    try {
        for (unsigned t = 1; t < n; t++) threads.emplace_back(worker);
    } catch (...) {
        // Fewer threads than wished: the ones started and this one share the work.
    }
    worker();
    for (std::thread &t : threads) t.join();
}

void calibExit()
{
    static std::mutex once;
    once.lock(); // never released: the process ends
    std::exit(1);
}
