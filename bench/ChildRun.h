#pragma once
// A benchmark's runs of its own program as child processes, so that each
// run's wall time and peak memory (maximum resident set) are its own.
#include <string>
#include <vector>

struct ChildRun {
    double seconds = 0;
    double peakMB = 0;
    int status = -1;  // exit code, 128 + signal, or kOverTime
};
constexpr int kOverTime = -2;

// Runs this program again with args. A child still running after
// timeoutSeconds (when above 0) is ended and reported as kOverTime.
ChildRun RunChild(const std::vector<std::string>& args, double timeoutSeconds = 0);

// The best of up to `runs` runs: the shortest wall time (the one least
// disturbed by the rest of the machine) and the highest peak memory. The
// runs end at the first whose status succeeded() refuses; its status is
// the result's.
ChildRun BestOf(int runs, const std::vector<std::string>& args, bool (*succeeded)(int status),
                double timeoutSeconds = 0);
