/*
 * Spreads independent jobs over threads: ParallelJobCount picks one to four jobs from the hardware
 * thread count, and RunInParallel starts a thread for each job after the first.
 */
#include "engine/ParallelWork.h"

#include <algorithm>
#include <system_error>
#include <thread>
#include <vector>

std::size_t ParallelJobCount() {
    const unsigned threads = std::thread::hardware_concurrency();
    // hardware_concurrency gives 0 when the count is unknown; the clamp then gives one job.
    return std::clamp<std::size_t>(threads, 1, 4);
}

void RunInParallel(std::size_t count, const std::function<void(std::size_t)>& job) {
    std::vector<std::thread> threads;
    std::vector<std::size_t> inline_jobs;
    for (std::size_t i = 1; i < count; ++i) {
        try {
            threads.emplace_back(job, i);
        } catch (const std::system_error&) {
            inline_jobs.push_back(i);
        }
    }
    if (count > 0) job(0);
    for (std::size_t i : inline_jobs) job(i);
    for (std::thread& t : threads) t.join();
}
