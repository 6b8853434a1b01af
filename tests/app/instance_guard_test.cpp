// The single-instance guard across real processes.
#include <gtest/gtest.h>
#include <csignal>
#include <fcntl.h>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/application/CSingleInstanceGuard.h"
#include "support/TempDir.h"

namespace {

// One probe process holding the guard; closing its input ends it.
class Probe {
public:
    explicit Probe(const std::string& lockPath) : Probe(Env{{"VESKARO_INSTANCE_LOCK", lockPath}}) {}
    // A probe with these variables set (an empty value unsets one).
    using Env = std::vector<std::pair<std::string, std::string>>;
    explicit Probe(const Env& env) {
        int in[2], out[2];
        if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::dup2(in[0], 0);
            ::dup2(out[1], 1);
            ::close(in[1]);
            ::close(out[0]);
            for (const auto& [name, value] : env) {
                if (value.empty()) ::unsetenv(name.c_str());
                else ::setenv(name.c_str(), value.c_str(), 1);
            }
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

// A lock that cannot be taken reports why, never 0 (the program then
// refuses to start rather than run unguarded).
TEST(SingleInstanceGuard, UnusableLockReportsItsCause) {
    testsupport::TempDir dir;
    Probe missing(dir / "missing-folder/instance.lock");
    EXPECT_EQ(missing.Code(), static_cast<unsigned long>(ENOENT));
    ASSERT_EQ(::mkdir((dir / "folder").c_str(), 0700), 0);
    Probe folder(dir / "folder");
    EXPECT_EQ(folder.Code(), static_cast<unsigned long>(EISDIR));
    ASSERT_EQ(::symlink((dir / "elsewhere").c_str(), (dir / "link").c_str()), 0);
    Probe link(dir / "link");
    EXPECT_EQ(link.Code(), static_cast<unsigned long>(ELOOP));
}

// The lock is the user's own: in the runtime folder when it is private to
// the user, else in the program's private cache folder.
TEST(SingleInstanceGuard, LockLivesInTheUsersPrivateFolder) {
    testsupport::TempDir dir;
    ASSERT_EQ(::mkdir((dir / "runtime").c_str(), 0700), 0);
    ASSERT_EQ(::mkdir((dir / "shared").c_str(), 0700), 0);
    ASSERT_EQ(::chmod((dir / "shared").c_str(), 0777), 0);
    ::unsetenv("VESKARO_INSTANCE_LOCK");
    ::setenv("XDG_CACHE_HOME", (dir / "cache").c_str(), 1);
    const std::string cacheLock = dir / "cache/docx-recovery/docx-recovery.lock";
    const struct {
        const char* runtime;  // nullptr: unset
        std::string expected;
    } cases[] = {
        {"runtime", dir / "runtime/docx-recovery.lock"},
        {"shared", cacheLock},   // others may write there
        {"missing", cacheLock},
        {nullptr, cacheLock},
    };
    for (const auto& c : cases) {
        if (c.runtime) ::setenv("XDG_RUNTIME_DIR", (dir / c.runtime).c_str(), 1);
        else ::unsetenv("XDG_RUNTIME_DIR");
        EXPECT_EQ(InstanceLockPath(), c.expected) << (c.runtime ? c.runtime : "unset");
    }
    ::unsetenv("XDG_RUNTIME_DIR");
    ::unsetenv("XDG_CACHE_HOME");
}

// Two sessions of one user that name different runtime folders (or none)
// share the work folder, so only one of them runs.
TEST(SingleInstanceGuard, SessionsThatShareTheWorkFolderAreOneInstance) {
    testsupport::TempDir dir;
    for (const char* folder : {"run1", "run2"}) ASSERT_EQ(::mkdir((dir / folder).c_str(), 0700), 0);
    const std::string cache = dir / "cache";
    const auto session = [&](const std::string& runtime) {
        return Probe::Env{{"VESKARO_INSTANCE_LOCK", ""}, {"XDG_CACHE_HOME", cache}, {"XDG_RUNTIME_DIR", runtime}};
    };
    Probe first(session(dir / "run1"));
    EXPECT_EQ(first.Code(), 0u);
    Probe second(session(dir / "run2"));
    EXPECT_EQ(second.Code(), 183u);
    Probe third(session(""));
    EXPECT_EQ(third.Code(), 183u);
    second.End();
    third.End();
    // Another user's (here: another cache folder's) instance is not held up.
    Probe other(Probe::Env{{"VESKARO_INSTANCE_LOCK", ""}, {"XDG_CACHE_HOME", dir / "other-cache"},
                           {"XDG_RUNTIME_DIR", dir / "run2"}});
    EXPECT_EQ(other.Code(), 0u);
}
