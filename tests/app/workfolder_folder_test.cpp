// The work folder's place in a private per-user folder of the user's cache, the refusal of
// planted links and foreign folders, and deletion that never follows a link.
#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>
#include <unistd.h>

#include "app/application/CVeskaroApp.h"
#include "app/workfolder/PackageFolder.h"
#include "platform/core/ByteFile.h"
#include "platform/core/Paths.h"
#include "workfolder_env.h"

using namespace platform;
using workfoldertest::ReadAll;
using workfoldertest::WorkBaseEnv;

namespace {

// lstat describes a link itself, not its target; the mask keeps the permission, set-id and sticky
// bits, so 0700 means owner-only and nothing more.
unsigned ModeOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

// A folder outside the work folder whose contents must survive every deletion.
struct Outside {
    // Holds a top-level file and one in a subfolder, so a deletion that followed a link at any
    // depth would show.
    testsupport::TempDir dir;
    Outside() {
        EXPECT_TRUE(core::WriteWholeFile(dir / "keep.txt", "keep"));
        EXPECT_TRUE(core::MakeDirectory(dir / "sub"));
        EXPECT_TRUE(core::WriteWholeFile(dir / "sub/deep.txt", "deep"));
    }
    void ExpectIntact() const {
        EXPECT_EQ(ReadAll(dir / "keep.txt"), "keep");
        EXPECT_EQ(ReadAll(dir / "sub/deep.txt"), "deep");
    }
};

// The user id that the root-only cases give planted folders to with chown.
constexpr uid_t kOtherUser = 65534;

}  // namespace

TEST(WorkFolder, LivesInTheProgramsOwnCacheFolderAndKeepsItsContents) {
    WorkBaseEnv env;
    CVeskaroApp app;
    // The first call creates the program's cache folder and the work folder; both must be
    // owner-only.
    std::string folder = app.GetTempWorkFolder();
    EXPECT_EQ(folder, env.WorkFolder());
    EXPECT_TRUE(core::IsDirectory(folder));
    EXPECT_EQ(ModeOf(env.CacheBase()), 0700u);
    EXPECT_EQ(ModeOf(core::WithoutTrailingSlash(folder)), 0700u);

    ASSERT_TRUE(core::WriteWholeFile(folder + "left.txt", "x"));
    // A later call returns the same folder and leaves the files already in it.
    EXPECT_EQ(app.GetTempWorkFolder(), folder);
    EXPECT_EQ(ReadAll(folder + "left.txt"), "x");
}

TEST(WorkFolder, CacheFolderDefaultsToDotCacheInHomeAndMayBeALink) {
    struct Case {
        const char* what;
        // Sets XDG_CACHE_HOME (or leaves it unset); returns the cache folder used.
        std::function<std::string(WorkBaseEnv&)> arrange;
    };
    const Case cases[] = {
        {"unset: $HOME/.cache, created 0700",
         [](WorkBaseEnv& env) {
             env.cacheVar.Unset();
             // With XDG_CACHE_HOME unset the cache folder is .cache in the home folder, created
             // with mode 0700.
             return env.home / ".cache";
         }},
        {"relative: ignored",
         [](WorkBaseEnv& env) {
             // A relative XDG_CACHE_HOME is treated like an unset one.
             env.cacheVar.Set("cache");
             return env.home / ".cache";
         }},
        {"a link to a private folder",
         [](WorkBaseEnv& env) {
             // A link as the cache folder is followed; the modes are then checked on the real
             // folder it points at.
             core::MakeDirectory(env.cache / "real", 0700);
             ::symlink((env.cache / "real").c_str(), (env.cache / "link").c_str());
             env.cacheVar.Set(env.cache / "link");
             return env.cache / "real";
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WorkBaseEnv env;
        const std::string cacheFolder = c.arrange(env);
        CVeskaroApp app;
        const std::string folder = app.GetTempWorkFolder();
        EXPECT_TRUE(core::IsDirectory(cacheFolder + "/docx-recovery/sRecDocxTmp"));
        EXPECT_EQ(ModeOf(cacheFolder), 0700u);
        EXPECT_EQ(ModeOf(cacheFolder + "/docx-recovery"), 0700u);
        EXPECT_NE(folder.find("/docx-recovery/sRecDocxTmp/"), std::string::npos) << folder;
        // When the cache folder works no fallback folder is made.
        EXPECT_FALSE(core::PathExists(env.FallbackBase()));
    }
}

TEST(WorkFolder, FallsBackToAPrivateFolderUnderTmpWhenNoCacheFolderIsUsable) {
    struct Case {
        const char* what;
        std::function<void(WorkBaseEnv&)> arrange;
    };
    // Each case makes the cache folder unusable: no usable home, a cache path whose parent a does
    // not exist, a cache folder opened to everyone, or a link in place of the program's folder.
    const Case cases[] = {
        {"no cache folder and no home",
         [](WorkBaseEnv& env) {
             env.cacheVar.Unset();
             env.homeVar.Unset();
         }},
        {"a relative home",
         [](WorkBaseEnv& env) {
             env.cacheVar.Unset();
             env.homeVar.Set("home/user");
         }},
        {"a home that does not exist",
         [](WorkBaseEnv& env) {
             env.cacheVar.Unset();
             env.homeVar.Set(env.home / "missing");
         }},
        {"a cache folder that cannot be made", [](WorkBaseEnv& env) { env.cacheVar.Set(env.cache / "a/b"); }},
        {"a world-writable cache folder", [](WorkBaseEnv& env) { ::chmod(env.cache.path().c_str(), 0777); }},
        {"the program's folder in the cache is a link",
         [](WorkBaseEnv& env) {
             // The program's own folder in the cache becomes a link to a folder in home; nothing
             // may be made through it.
             core::MakeDirectory(env.home / "elsewhere", 0700);
             ::symlink((env.home / "elsewhere").c_str(), env.CacheBase().c_str());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WorkBaseEnv env;
        c.arrange(env);
        CVeskaroApp app;
        // Every case falls back to a per-user folder under TMPDIR, named with the effective user
        // id, and owner-only at both levels.
        EXPECT_EQ(app.GetTempWorkFolder(), env.FallbackBase() + "/sRecDocxTmp/");
        EXPECT_EQ(ModeOf(env.FallbackBase()), 0700u);
        EXPECT_EQ(ModeOf(env.FallbackBase() + "/sRecDocxTmp"), 0700u);
        // Nothing is made through the planted link or in the missing home.
        EXPECT_FALSE(core::PathExists(env.home / "elsewhere/sRecDocxTmp"));
        EXPECT_FALSE(core::PathExists(env.home / "missing"));
        ::chmod(env.cache.path().c_str(), 0700);
    }
}

// A planted base or work folder is refused: no work folder path, nothing
// written, and a deletion removes nothing anywhere.
TEST(WorkFolder, PlantedLinksAndForeignFoldersAreRefusedAndNothingIsDeleted) {
    // Each plants at base (the fallback base) or at its work folder, and
    // returns the path of a file that must survive.
    using Plant = std::function<std::string(const std::string& base, const Outside& outside)>;
    // Makes a work folder holding one file below base and returns that file's path.
    const auto plantWorkFolder = [](const std::string& base) {
        EXPECT_TRUE(core::MakeDirectory(base + "/sRecDocxTmp", 0700));
        EXPECT_TRUE(core::WriteWholeFile(base + "/sRecDocxTmp/victim.txt", "victim"));
        return base + "/sRecDocxTmp/victim.txt";
    };
    struct Case {
        const char* what;
        bool needsRoot;
        Plant plant;
    };
    const Case cases[] = {
        {"base is a link", false,
         [&](const std::string& base, const Outside& o) {
             // The planted work folder lies in the outside folder and is reached only through the
             // base link.
             std::string victim = plantWorkFolder(o.dir.path());
             EXPECT_EQ(::symlink(o.dir.path().c_str(), base.c_str()), 0);
             return victim;
         }},
        {"base is group-writable", false,
         [&](const std::string& base, const Outside&) {
             // Made owner-only first, then opened to the group.
             EXPECT_TRUE(core::MakeDirectory(base, 0700));
             ::chmod(base.c_str(), 0770);
             return plantWorkFolder(base);
         }},
        {"base belongs to someone else", true,
         [&](const std::string& base, const Outside&) {
             EXPECT_TRUE(core::MakeDirectory(base, 0700));
             std::string victim = plantWorkFolder(base);
             // The base is given away after the work folder is planted in it.
             EXPECT_EQ(::chown(base.c_str(), kOtherUser, kOtherUser), 0);
             return victim;
         }},
        {"work folder is a link", false,
         [](const std::string& base, const Outside& o) {
             EXPECT_TRUE(core::MakeDirectory(base, 0700));
             EXPECT_EQ(::symlink(o.dir.path().c_str(), (base + "/sRecDocxTmp").c_str()), 0);
             // Through the link the work folder would be the outside folder, so its keep.txt is
             // the file that must survive.
             return o.dir / "keep.txt";
         }},
        {"work folder belongs to someone else", true,
         [&](const std::string& base, const Outside&) {
             EXPECT_TRUE(core::MakeDirectory(base, 0700));
             std::string victim = plantWorkFolder(base);
             EXPECT_EQ(::chown((base + "/sRecDocxTmp").c_str(), kOtherUser, kOtherUser), 0);
             return victim;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Only root can give a folder to another user, so those cases are skipped for other users.
        if (c.needsRoot && ::geteuid() != 0) continue;  // only root can give a folder away
        WorkBaseEnv env;
        // With neither cache folder nor home set, the app looks in the fallback base under TMPDIR,
        // where the plant sits.
        env.cacheVar.Unset();
        env.homeVar.Unset();
        Outside outside;
        std::string victim = c.plant(env.FallbackBase(), outside);

        CVeskaroApp app;
        // Refusal shows as an empty work folder path; the deletion and both writes that follow
        // must then do nothing.
        EXPECT_EQ(app.GetTempWorkFolder(), "");
        app.DeleteTempFolder();
        std::string path = "unchanged";
        EXPECT_EQ(app.WriteBusyPage(path), 0);
        EXPECT_EQ(path, "");
        EXPECT_EQ(app.WriteMessagePage("abc"), "");

        // The victim keeps its text: "keep" in the link case, whose victim is outside's keep.txt,
        // and "victim" otherwise.
        EXPECT_EQ(ReadAll(victim), c.what == std::string("work folder is a link") ? "keep" : "victim");
        outside.ExpectIntact();
        EXPECT_FALSE(core::PathExists(outside.dir / "temp.mht"));
        EXPECT_FALSE(core::PathExists(outside.dir / "tmpWord.htm"));
        EXPECT_FALSE(core::PathExists(outside.dir / "sRecDocxTmp/temp.mht"));
    }
}

TEST(WorkFolder, DeleteTempFolderRemovesEverythingButNeverFollowsALink) {
    WorkBaseEnv env;
    Outside outside;
    CVeskaroApp app;
    std::string folder = app.GetTempWorkFolder();
    ASSERT_FALSE(folder.empty());
    ASSERT_TRUE(core::MakeDirectories(folder + "report.docx/word/media"));
    ASSERT_TRUE(core::WriteWholeFile(folder + "report.docx/word/media/image1.png", "png"));
    ASSERT_TRUE(core::WriteWholeFile(folder + "temp.mht", "page"));
    // A folder link inside a package folder and a file link at the top: deletion must remove the
    // links, not what they point at.
    ASSERT_EQ(::symlink(outside.dir.path().c_str(), (folder + "report.docx/linked").c_str()), 0);
    ASSERT_EQ(::symlink((outside.dir / "keep.txt").c_str(), (folder + "keep-link.txt").c_str()), 0);

    app.DeleteTempFolder();
    EXPECT_FALSE(core::PathExists(folder));
    // The work folder goes, but the program's cache folder above it stays.
    EXPECT_TRUE(core::IsDirectory(env.CacheBase()));
    outside.ExpectIntact();

    // With no work folder the deletion makes one and removes it again.
    app.DeleteTempFolder();
    EXPECT_FALSE(core::PathExists(folder));
}

TEST(WorkFolder, DeleteFolderContentsKeepsTheFolderItself) {
    // The path is given with and without a trailing slash; both must empty the folder.
    for (const char* suffix : {"", "/"}) {
        SCOPED_TRACE(suffix);
        testsupport::TempDir dir;
        Outside outside;
        ASSERT_TRUE(core::MakeDirectories(dir / "a/b/c"));
        ASSERT_TRUE(core::WriteWholeFile(dir / "a/b/c/file", "x"));
        ASSERT_TRUE(core::WriteWholeFile(dir / "top", "x"));
        ASSERT_EQ(::symlink(outside.dir.path().c_str(), (dir / "a/out").c_str()), 0);
        CVeskaroApp app;
        app.DeleteFolderContents(dir.path() + suffix);
        std::vector<core::DirEntry> left;
        ASSERT_TRUE(core::ListDirectory(dir.path(), left));
        // Nothing is left, not even the link a/out, yet the folder it pointed at is intact.
        EXPECT_TRUE(left.empty());
        outside.ExpectIntact();
    }
}

TEST(WorkFolder, DeleteFolderContentsOfALinkDeletesNothing) {
    Outside outside;
    testsupport::TempDir dir;
    ASSERT_EQ(::symlink(outside.dir.path().c_str(), (dir / "link").c_str()), 0);
    CVeskaroApp app;
    // Given with and without a trailing slash, a link's path leaves the linked folder untouched.
    app.DeleteFolderContents(dir / "link");
    app.DeleteFolderContents(dir / "link/");
    outside.ExpectIntact();
}

// Each package has a folder of its own below "Input", apart from the work
// folder's own files, whatever the input's name.
TEST(WorkFolder, PackageFoldersLieApartFromTheWorkFoldersOwnFiles) {
    WorkBaseEnv env;
    CVeskaroApp app;
    const std::string work = app.GetTempWorkFolder();
    ASSERT_FALSE(work.empty());
    // Names equal to the work folder's own files still get folders under Input; an empty name
    // gives Input itself, and . or .. become _, so neither names Input or its parent.
    const std::pair<const char*, const char*> cases[] = {
        {"Sample.docx", "Input/Sample.docx/"}, {"temp.mht", "Input/temp.mht/"}, {"", "Input/"},
        {".", "Input/_/"},                     {"..", "Input/_/"},
    };
    for (const auto& [name, expected] : cases) {
        EXPECT_EQ(app::MakePackageFolder(work, name), work + expected) << name;
        // The folder is created as well as named.
        EXPECT_TRUE(core::IsDirectory(work + expected)) << name;
    }
}
