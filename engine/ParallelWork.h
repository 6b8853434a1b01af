#pragma once
// Runs independent jobs of a large check on a few threads at once.
#include <cstddef>
#include <functional>

// The number of jobs worth making for work that splits freely: the
// processor's threads, at most four (the machine is shared with the UI and
// the file system's own work).
std::size_t ParallelJobCount();

// Calls job(i) for every i in [0, count), each on a thread of its own (job 0
// on the calling thread), and returns when all have ended. When a thread
// cannot be started, its job runs on the calling thread.
void RunInParallel(std::size_t count, const std::function<void(std::size_t)>& job);
