// The single-instance guard across real processes.
#include <gtest/gtest.h>
#include <csignal>
#include <fcntl.h>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "support/TempDir.h"

namespace {

// One probe process holding the guard; closing its input ends it.
class Probe {
public:
    explicit Probe(const std::string& lockPath) {
        int in[2], out[2];
        if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::dup2(in[0], 0);
            ::dup2(out[1], 1);
            ::close(in[1]);
            ::close(out[0]);
            ::setenv("VESKARO_INSTANCE_LOCK", lockPath.c_str(), 1);
            ::execl(INSTANCE_PROBE_PATH, INSTANCE_PROBE_PATH, static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(in[0]);
        ::close(out[1]);
        m_input = in[1];
        m_output = out[0];
    }
    ~Probe() { End(); }

    // The code the probe's guard recorded.
    unsigned long Code() {
        std::string line;
        char c;
        while (::read(m_output, &c, 1) == 1 && c != '\n') line += c;
        return std::strtoul(line.c_str(), nullptr, 10);
    }
    void End() {
        if (m_pid <= 0) return;
        ::close(m_input);
        ::close(m_output);
        ::waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }
    void Crash() {
        ::kill(m_pid, SIGKILL);
        End();
    }

private:
    pid_t m_pid = -1;
    int m_input = -1;
    int m_output = -1;
};

}  // namespace

TEST(SingleInstanceGuard, FirstCreatesLaterStartsSeeAlreadyExists) {
    testsupport::TempDir dir;
    std::string lock = dir / "instance.lock";
    Probe first(lock);
    EXPECT_EQ(first.Code(), 0u);
    Probe second(lock);
    EXPECT_EQ(second.Code(), 183u);
    // The second holds the guard while its notice is open: a third start is
    // refused even after the first has ended.
    first.End();
    Probe third(lock);
    EXPECT_EQ(third.Code(), 183u);
    third.End();
    second.End();
    Probe fresh(lock);
    EXPECT_EQ(fresh.Code(), 0u) << "the lock is free once every holder has ended";
}

TEST(SingleInstanceGuard, CrashedHolderFreesTheLock) {
    testsupport::TempDir dir;
    std::string lock = dir / "instance.lock";
    Probe first(lock);
    ASSERT_EQ(first.Code(), 0u);
    first.Crash();
    Probe next(lock);
    EXPECT_EQ(next.Code(), 0u);
}

TEST(SingleInstanceGuard, UnusableLockFileLetsTheProgramStart) {
    testsupport::TempDir dir;
    Probe probe(dir / "missing-folder/instance.lock");
    EXPECT_EQ(probe.Code(), static_cast<unsigned long>(ENOENT));
}
