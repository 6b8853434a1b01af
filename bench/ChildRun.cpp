/*
 * Starts this program again through /proc/self/exe with the given arguments and waits for it. Wall
 * time comes from a steady clock and peak memory from the child's resource usage. BestOf repeats
 * such runs and merges them.
 */
#include "ChildRun.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace {

std::string SelfPath() {
    char self[4096];
    // readlink writes no terminating zero, so the string is built from the returned length; a
    // failed read gives an empty path.
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
    return length > 0 ? std::string(self, static_cast<std::size_t>(length)) : std::string();
}

}  // namespace

ChildRun RunChild(const std::vector<std::string>& args, double timeoutSeconds) {
    ChildRun run;
    const std::string self = SelfPath();
    const auto start = std::chrono::steady_clock::now();
    const auto elapsed = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };
    const pid_t pid = ::fork();
    if (pid < 0) return run;
    // In the child, execv needs an argv that starts with the program path and ends in a null
    // entry; if execv fails, the child ends with 127.
    if (pid == 0) {
        std::vector<char*> argv{const_cast<char*>(self.c_str())};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(self.c_str(), argv.data());
        ::_exit(127);
    }
    int status = 0;
    struct rusage usage {};
    bool over = false;
    if (timeoutSeconds > 0) {
        // With a limit, this polls every 5 ms without blocking. After SIGKILL it keeps polling
        // until the child is reaped, so status and usage are filled in.
        while (::wait4(pid, &status, WNOHANG, &usage) != pid) {
            if (!over && elapsed() > timeoutSeconds) {
                ::kill(pid, SIGKILL);
                over = true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    } else {
        ::wait4(pid, &status, 0, &usage);
    }
    run.seconds = elapsed();
    // ru_maxrss is in kilobytes on Linux, so dividing by 1024 gives MB.
    run.peakMB = static_cast<double>(usage.ru_maxrss) / 1024.0;
    // For example, a child killed by signal 9 within the time limit gives 137.
    run.status = over ? kOverTime : WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return run;
}

ChildRun BestOf(int runs, const std::vector<std::string>& args, bool (*succeeded)(int status),
                double timeoutSeconds) {
    ChildRun best = RunChild(args, timeoutSeconds);
    // A later refused run still has its time and memory merged before the loop stops.
    for (int i = 1; i < runs && succeeded(best.status); ++i) {
        const ChildRun run = RunChild(args, timeoutSeconds);
        best.seconds = std::min(best.seconds, run.seconds);
        best.peakMB = std::max(best.peakMB, run.peakMB);
        if (!succeeded(run.status)) best.status = run.status;
    }
    return best;
}
