// File names, the message page and the two embedded resources written into
// the work folder.
#include <gtest/gtest.h>

#include <QFile>
#include <csignal>
#include <sys/resource.h>

#include "app/application/CVeskaroApp.h"
#include "app/workfolder/WorkFolderNames.h"
#include "platform/core/ByteFile.h"
#include "platform/core/Paths.h"
#include "workfolder_env.h"

using namespace platform;
using workfoldertest::ReadAll;
using workfoldertest::WorkBaseEnv;

namespace {

// Empty when the resource cannot be opened; the tests read that as a missing resource.
std::string ResourceBytes(const char* name) {
    QFile file(QString::fromLatin1(name));
    if (!file.open(QIODevice::ReadOnly)) return {};
    QByteArray bytes = file.readAll();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

// Makes writes beyond limit bytes fail (EFBIG) for this process, even as root.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t limit) {
        // SIGXFSZ is ignored, so a write past the limit fails with EFBIG instead of ending the
        // process; the old handler is kept for the destructor.
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &m_old);
        rlimit lowered = m_old;
        // Only the soft limit is lowered and the hard limit stays, so the destructor can raise it
        // back.
        lowered.rlim_cur = limit;
        ::setrlimit(RLIMIT_FSIZE, &lowered);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }

private:
    rlimit m_old{};
    void (*m_oldHandler)(int);
};

}  // namespace

TEST(WorkFolderFiles, FileNameOfPathIsTheTextAfterTheLastSlash) {
    // A path with no slash gives an empty name, as does one that ends in a slash.
    const struct {
        const char* path;
        const char* name;
    } cases[] = {
        {"/docs/report.docx", "report.docx"},
        {"report.docx", ""},
        {"/docs/", ""},
        {"", ""},
        {"/a.b/c d.docx", "c d.docx"},
    };
    CVeskaroApp app;
    for (const auto& c : cases) EXPECT_EQ(app.FileNameOfPath(c.path), c.name) << c.path;
}

TEST(WorkFolderFiles, MessagePageIsUtf16LittleEndianWithoutMark) {
    WorkBaseEnv env;
    CVeskaroApp app;
    std::string path = app.WriteMessagePage("abc");
    EXPECT_EQ(path, env.WorkFolder() + "tmpWord.htm");
    // UTF-16 little endian without a byte order mark: each ASCII letter becomes the letter and a
    // zero byte, so three letters give 6 bytes.
    EXPECT_EQ(ReadAll(path), std::string("a\0b\0c\0", 6));

    // Rewritten each time: a shorter text leaves no tail of the earlier one.
    EXPECT_EQ(app.WriteMessagePage("\xC3\xA9"), path);  // U+00E9 in UTF-8
    // U+00E9 is written as E9 00.
    EXPECT_EQ(ReadAll(path), std::string("\xE9\0", 2));
    EXPECT_EQ(app.WriteMessagePage(""), path);
    EXPECT_EQ(ReadAll(path), "");
}

TEST(WorkFolderFiles, ResourcesAreWrittenByteForByteAndReplaceEarlierFiles) {
    WorkBaseEnv env;
    CVeskaroApp app;
    std::string busy = ResourceBytes(app::kBusyPageResource);
    ASSERT_FALSE(busy.empty());
    ASSERT_TRUE(core::MakeDirectories(env.WorkFolder()));
    // An earlier file 500 bytes longer than the page, so a write that does not truncate would
    // leave a tail of x's.
    ASSERT_TRUE(core::WriteWholeFile(env.WorkFolder() + "temp.mht", std::string(busy.size() + 500, 'x')));

    std::string path;
    // 1 on success, with the written file's path placed in path.
    EXPECT_EQ(app.WriteBusyPage(path), 1);
    EXPECT_EQ(path, env.WorkFolder() + "temp.mht");
    EXPECT_EQ(ReadAll(path), busy);

    // The template package is embedded once its generator has produced it;
    // until then the writer reports the missing resource.
    std::string sample = ResourceBytes(app::kTemplateResource);
    // Preset so the test can see a failed writer clear it.
    path = "unchanged";
    if (sample.empty()) {
        EXPECT_EQ(app.WriteTemplateDocx(path), 0);
        EXPECT_EQ(path, "");
        EXPECT_FALSE(core::PathExists(env.WorkFolder() + "Sample.docx"));
    } else {
        EXPECT_EQ(app.WriteTemplateDocx(path), 1);
        EXPECT_EQ(path, env.WorkFolder() + "Sample.docx");
        EXPECT_EQ(ReadAll(path), sample);
    }
}

TEST(WorkFolderFiles, AFailedWriteLeavesNoFileAndAnEmptyPath) {
    WorkBaseEnv env;
    CVeskaroApp app;
    // The work folder is made before the limit is set, so only the page writes run into it.
    ASSERT_FALSE(app.GetTempWorkFolder().empty());
    {
        FileSizeLimit limit(1000);
        std::string path = "unchanged";
        // The busy page holds the picture of over 1000 bytes, and 2000 letters become 4000 bytes
        // of UTF-16, so both writes pass the limit and must fail.
        EXPECT_EQ(app.WriteBusyPage(path), 0);
        EXPECT_EQ(path, "");
        EXPECT_EQ(app.WriteMessagePage(std::string(2000, 'm')), "");
    }
    // Neither failed write leaves a partial file behind.
    EXPECT_FALSE(core::PathExists(env.WorkFolder() + "temp.mht"));
    EXPECT_FALSE(core::PathExists(env.WorkFolder() + "tmpWord.htm"));

    // A folder in the file's place cannot be replaced.
    ASSERT_TRUE(core::MakeDirectory(env.WorkFolder() + "temp.mht"));
    std::string path = "unchanged";
    // A folder standing where the file goes makes the write fail and clears path.
    EXPECT_EQ(app.WriteBusyPage(path), 0);
    EXPECT_EQ(path, "");
}
