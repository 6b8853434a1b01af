// The real program, started as a user starts it (offscreen) and played by
// the page driver plugin: it ends with exit status 0 both ways, by Close
// answered Yes on the start page and by the second instance's notice, and
// writes nothing into the user's home but its own cache folder.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <map>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "app/texts/AppTexts.h"
#include "app/texts/SaveTexts.h"
#include "platform/core/ByteFile.h"
#include "platform/core/Paths.h"
#include "support/TempDir.h"
#include "support/ZipBuilder.h"

namespace core = platform::core;

namespace {

using Env = std::map<std::string, std::string>;

// One run of the program with the environment given (added to this
// process's own, an empty value removing a variable).
class Program {
public:
    explicit Program(const Env& changes) {
        std::map<std::string, std::string> env;
        for (char** entry = environ; *entry; ++entry) {
            const std::string text = *entry;
            const auto equals = text.find('=');
            if (equals != std::string::npos) env[text.substr(0, equals)] = text.substr(equals + 1);
        }
        for (const auto& [name, value] : changes) {
            if (value.empty()) env.erase(name);
            else env[name] = value;
        }
        std::vector<std::string> lines;
        for (const auto& [name, value] : env) lines.push_back(name + "=" + value);
        std::vector<char*> envp;
        for (std::string& line : lines) envp.push_back(line.data());
        envp.push_back(nullptr);
        m_pid = ::fork();
        if (m_pid == 0) {
            ::execle(PROGRAM_PATH, PROGRAM_PATH, static_cast<char*>(nullptr), envp.data());
            ::_exit(127);
        }
    }
    ~Program() {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
    }

    // The wait status once the program has ended; a program still running
    // after a generous while is killed (a hang, not a measure of speed).
    int Wait() {
        int status = 0;
        for (int i = 0; i < 6000; ++i) {
            if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_pid = -1;
                return status;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        ADD_FAILURE() << "the program did not end";
        return -1;
    }

private:
    pid_t m_pid = -1;
};

std::string ReadAll(const std::string& path) {
    std::string text;
    core::ReadWholeFile(path, text);
    return text;
}

// Waits until the file holds line; false after a generous while.
bool WaitForLine(const std::string& path, const std::string& line) {
    for (int i = 0; i < 6000; ++i) {
        if (ReadAll(path).find(line + "\n") != std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

std::string Describe(int status) {
    if (WIFEXITED(status)) return "exit status " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) return "signal " + std::to_string(WTERMSIG(status));
    return "status " + std::to_string(status);
}

// Every file and folder below folder, relative to it.
void ListTree(const std::string& folder, const std::string& prefix, std::vector<std::string>& out) {
    std::vector<core::DirEntry> entries;
    if (!core::ListDirectory(folder, entries)) return;
    for (const core::DirEntry& entry : entries) {
        out.push_back(prefix + entry.name);
        if (entry.type == core::EntryType::Directory)
            ListTree(core::JoinPath(folder, entry.name), prefix + entry.name + "/", out);
    }
}

// The environment of a run in dir: a home, temporary folder and lock of
// its own, offscreen, with the page driver loaded.
Env RunEnvironment(const testsupport::TempDir& dir) {
    EXPECT_TRUE(core::MakeDirectory(dir / "home", 0700));
    EXPECT_TRUE(core::MakeDirectory(dir / "tmp", 0700));
    EXPECT_TRUE(core::MakeDirectory(dir / "runtime", 0700));
    return {
        {"HOME", dir / "home"},
        {"XDG_CACHE_HOME", ""},
        {"XDG_CONFIG_HOME", ""},
        {"XDG_RUNTIME_DIR", dir / "runtime"},
        {"TMPDIR", dir / "tmp"},
        {"VESKARO_INSTANCE_LOCK", dir / "instance.lock"},
        {"QT_QPA_PLATFORM", "offscreen"},
        {"QT_PLUGIN_PATH", PAGE_DRIVER_PLUGIN_PATH},
        {"QT_QPA_GENERIC_PLUGINS", "pagedriver"},
    };
}

}  // namespace

TEST(Program, EndsWithStatusZeroByCloseAndBySecondInstanceAndKeepsNothingInHome) {
    testsupport::TempDir dir;
    const Env common = RunEnvironment(dir);

    // The first instance opens the file dialog (cancelled), then closes
    // with Yes, once the second has come and gone.
    Env first = common;
    first["PAGE_DRIVER_PRESS"] = "1009,2";
    first["PAGE_DRIVER_GO"] = dir / "go";
    first["PAGE_DRIVER_LOG"] = dir / "first.log";
    Program firstRun(first);
    ASSERT_TRUE(WaitForLine(dir / "first.log", "ready")) << ReadAll(dir / "first.log");

    Env second = common;
    second["PAGE_DRIVER_LOG"] = dir / "second.log";
    Program secondRun(second);
    const int secondStatus = secondRun.Wait();
    EXPECT_EQ(Describe(secondStatus), "exit status 0");
    EXPECT_EQ(ReadAll(dir / "second.log"), "box Another instance of application is already running\n");

    ASSERT_TRUE(core::WriteWholeFile(dir / "go", ""));
    const int firstStatus = firstRun.Wait();
    EXPECT_EQ(Describe(firstStatus), "exit status 0");
    EXPECT_EQ(ReadAll(dir / "first.log"),
              "ready\npress 1009\nfile dialog\npress 2\nbox Do you want to close the application?\n");

    // Nothing of Qt's own (such as the file dialog's history) is kept in the
    // user's configuration; the home holds at most the cache folder (the
    // program's own folder, and the font library's cache of its own).
    std::vector<std::string> home;
    ListTree(dir / "home", "", home);
    for (const std::string& path : home) {
        const bool allowed = path == ".cache" || path.rfind(".cache/docx-recovery", 0) == 0 ||
                             path.rfind(".cache/fontconfig", 0) == 0;
        EXPECT_TRUE(allowed) << path;
    }
    std::vector<std::string> tmp;
    ListTree(dir / "tmp", "", tmp);
    EXPECT_TRUE(tmp.empty()) << tmp.front();
}

TEST(Program, EndsWithStatusZeroWhenClosedFromALaterPage) {
    testsupport::TempDir dir;
    Env run = RunEnvironment(dir);
    // Several files, Next to the recovery-mode page, Close there.
    run["PAGE_DRIVER_PRESS"] = "1001,1008,2";
    run["PAGE_DRIVER_LOG"] = dir / "run.log";
    Program program(run);
    EXPECT_EQ(Describe(program.Wait()), "exit status 0");
    EXPECT_EQ(ReadAll(dir / "run.log"), "press 1001\npress 1008\npress 2\nbox Do you want to close the application?\n");
}

// A lock that cannot be taken (its path is a folder) does not let a second
// instance run unguarded beside the first: it says so and ends with a
// non-zero status, and the first one's save goes through.
TEST(Program, UnusableLockRefusesTheStartAndTheRunningSaveCompletes) {
    testsupport::TempDir dir;
    const Env common = RunEnvironment(dir);
    ASSERT_TRUE(core::MakeDirectory(dir / "in"));
    ASSERT_TRUE(core::MakeDirectory(dir / "out"));
    testsupport::ZipBuilder zip;
    zip.Add("word/document.xml",
            "<?xml version=\"1.0\"?><w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/"
            "2006/main\"><w:body><w:p><w:r><w:t>Saved words</w:t></w:r></w:p></w:body></w:document>");
    ASSERT_TRUE(core::WriteWholeFile(dir / "in/Report.docx", zip.Build()));

    // One file, Standard mode, its preview, then the save into "out".
    Env first = common;
    first["PAGE_DRIVER_PRESS"] = "1004=" + (dir / "in/Report.docx") + ",1008,1008,1008,1003=" + (dir / "out") + ",1000";
    first["PAGE_DRIVER_GO"] = dir / "go";
    first["PAGE_DRIVER_LOG"] = dir / "first.log";
    Program firstRun(first);
    ASSERT_TRUE(WaitForLine(dir / "first.log", "ready")) << ReadAll(dir / "first.log");

    ASSERT_TRUE(core::MakeDirectory(dir / "lock-folder"));
    Env second = common;
    second["VESKARO_INSTANCE_LOCK"] = dir / "lock-folder";
    second["PAGE_DRIVER_LOG"] = dir / "second.log";
    Program secondRun(second);
    EXPECT_EQ(Describe(secondRun.Wait()), "exit status 1");
    EXPECT_EQ(ReadAll(dir / "second.log"), std::string("box ") + app::kNoInstanceLockText + "\n");

    ASSERT_TRUE(core::WriteWholeFile(dir / "go", ""));
    ASSERT_TRUE(WaitForLine(dir / "first.log", std::string("box ") + app::save::kSingleSaveDoneText))
        << ReadAll(dir / "first.log");
    std::vector<std::string> saved;
    ListTree(dir / "out", "", saved);
    ASSERT_EQ(saved.size(), 3u);  // the output folder, its page and its empty images folder
    EXPECT_NE(ReadAll(dir / "out/" + saved[0] + "/output.html").find("Saved words"), std::string::npos);
}
