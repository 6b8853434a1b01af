// Output folder names: the stamp in its two forms from our own English
// table, the upper-cased generated part, and exclusive creation.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <langinfo.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>

#include "app/workers/OutputFolderName.h"
#include "platform/core/ByteFile.h"
#include "platform/core/Paths.h"
#include "support/TempDir.h"

namespace core = platform::core;

namespace {

core::LocalTime At(int year, int month, int day, int hour, int minute, int second) {
    core::LocalTime time;
    time.year = year;
    time.month = month;
    time.day = day;
    time.hour = hour;
    time.minute = minute;
    time.second = second;
    return time;
}

// LC_TIME switched to German for the scope: the machine's own de_DE.UTF-8
// when it has one, else one compiled from the locale sources (Debian package
// "locales", installed by tools/install-deps.sh) into a folder of the test.
class GermanTimeLocale {
public:
    GermanTimeLocale() {
        if (Switch()) return;
        const std::string target = m_dir / "de_DE.UTF-8";
        const char* argv[] = {"localedef", "-i", "de_DE", "-f", "UTF-8", target.c_str(), nullptr};
        pid_t pid = 0;
        if (::posix_spawnp(&pid, "localedef", nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0)
            return;
        int status = 0;
        ::waitpid(pid, &status, 0);  // exit status 1 only reports warnings
        ::setenv("LOCPATH", m_dir.path().c_str(), 1);
        m_setLocpath = true;
        Switch();
    }
    ~GermanTimeLocale() {
        std::setlocale(LC_TIME, "C");
        if (m_setLocpath) ::unsetenv("LOCPATH");
    }
    // True when the month names are German now.
    bool Active() const { return m_active; }

private:
    bool Switch() {
        m_active = std::setlocale(LC_TIME, "de_DE.UTF-8") != nullptr &&
                   std::string(::nl_langinfo(ABMON_3)) == "M\xC3\xA4r";
        return m_active;
    }
    testsupport::TempDir m_dir;
    bool m_setLocpath = false;
    bool m_active = false;
};

}  // namespace

TEST(OutputFolderName, StampsUseTheTwelveHourClockAndEnglishNames) {
    // A locale with other month names must not change them.
    GermanTimeLocale german;
    if (!german.Active()) GTEST_SKIP() << "no German locale: neither de_DE.UTF-8 nor its sources (package locales)";
    struct Case {
        core::LocalTime time;
        const char* single;
        const char* multiple;
    };
    const Case cases[] = {
        {At(2021, 3, 5, 16, 7, 9), "(Mar-05-2021)(04-07-09-PM)", "Mar-05-2021(04-07-09-PM)"},
        {At(2020, 12, 31, 0, 0, 0), "(Dec-31-2020)(12-00-00-AM)", "Dec-31-2020(12-00-00-AM)"},
        {At(2024, 1, 9, 12, 30, 59), "(Jan-09-2024)(12-30-59-PM)", "Jan-09-2024(12-30-59-PM)"},
        {At(2019, 5, 20, 11, 59, 1), "(May-20-2019)(11-59-01-AM)", "May-20-2019(11-59-01-AM)"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(app::FormatStamp(c.time, app::StampForm::SingleFile), c.single);
        EXPECT_EQ(app::FormatStamp(c.time, app::StampForm::MultipleFiles), c.multiple);
    }
}

TEST(OutputFolderName, OnlyTheGeneratedPartIsUpperCased) {
    EXPECT_EQ(app::OutputFolderPath("/home/ann/Out", "Résumé.docx", "(Mar-05-2021)"),
              "/home/ann/Out/RéSUMé.DOCX(MAR-05-2021)");
    EXPECT_EQ(app::OutputFolderPath("/home/ann/Out/", "a.docx", "x"), "/home/ann/Out/A.DOCXX");
    // A path without a file name: the stamp alone names the folder.
    EXPECT_EQ(app::OutputFolderPath("/d", "", "Mar-05-2021(04-07-09-PM)"), "/d/MAR-05-2021(04-07-09-PM)");
}

static std::string Repeat(const std::string& text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += text;
    return out;
}

// A name too long for the file system is cut before the stamp to leave
// 255 bytes with room for " (10000)", never inside a UTF-8 character.
TEST(OutputFolderName, LongNamesAreCutBeforeTheStampAtACharacterBoundary) {
    const std::string stamp = "(MAR-05-2021)(04-07-09-PM)";  // 26 bytes: 221 left for the name
    const std::string euro = "\xE2\x82\xAC";                   // 3 bytes
    const std::string emoji = "\xF0\x9F\x98\x80";             // 4 bytes
    const struct {
        std::string name;
        std::string kept;
    } cases[] = {
        {std::string(221, 'a'), std::string(221, 'A')},  // fits: unchanged
        {std::string(255, 'a'), std::string(221, 'A')},
        {"a" + Repeat(euro, 80), "A" + Repeat(euro, 73)},     // 1 + 219 bytes kept
        {"ab" + Repeat(emoji, 60), "AB" + Repeat(emoji, 54)},  // 2 + 216 bytes kept
    };
    for (const auto& c : cases) {
        const std::string path = app::OutputFolderPath("/d", c.name, stamp);
        EXPECT_EQ(path, "/d/" + c.kept + stamp) << c.name.size();
        EXPECT_LE(path.size() - 3 + std::string(" (10000)").size(), 255u);
    }
}

TEST(OutputFolderName, CreationNeverReusesAnExistingName) {
    testsupport::TempDir dir;
    const std::string base = dir / "REPORT.DOCX(X)";
    EXPECT_EQ(app::CreateOutputFolder(base), base + "/");
    EXPECT_EQ(app::CreateOutputFolder(base), base + " (2)/");
    // A file at the next name is passed over too.
    ASSERT_TRUE(core::WriteWholeFile(base + " (3)", "x"));
    EXPECT_EQ(app::CreateOutputFolder(base), base + " (4)/");
    EXPECT_TRUE(core::IsDirectory(base + " (4)"));

    ASSERT_TRUE(core::WriteWholeFile(dir / "file", "x"));
    EXPECT_EQ(app::CreateOutputFolder(dir / "missing/NAME"), "");
    EXPECT_EQ(app::CreateOutputFolder(dir / "file/NAME"), "");
    EXPECT_EQ(app::CreateOutputFolder(dir / std::string(300, 'N')), "");
}
