// Pictures of an intact document come out as they went in, in both modes:
// the saved "Images" folder and the rebuilt package hold the very bytes of
// the package's pictures, also of those its writer deflated to exactly
// their own length (small, already compressed pictures).
#include "SaveFixture.h"
#include "app/texts/SaveTexts.h"
#include "support/FileTree.h"
#include "support/PackageCheck.h"
#include "support/TestData.h"
#include "support/ZipListing.h"

using namespace savetest;

namespace {

class SavePicturesTest : public SaveFixture {};

bool IsPicture(const std::string& name) {
    const std::size_t dot = name.rfind('.');
    const std::string ext = dot == std::string::npos ? "" : name.substr(dot);
    return ext == ".png" || ext == ".jpeg";
}

// The names whose bytes differ between want and got, or that only one holds.
std::vector<std::string> Differing(const std::map<std::string, std::string>& want,
                                   const std::map<std::string, std::string>& got) {
    std::vector<std::string> names;
    for (const auto& [name, data] : want) {
        const auto it = got.find(name);
        if (it == got.end() || it->second != data) names.push_back(name);
    }
    for (const auto& [name, data] : got)
        if (!want.count(name)) names.push_back(name);
    return names;
}

}  // namespace

TEST_F(SavePicturesTest, EveryPictureOfAnIntactDocumentComesOutByteForByte) {
    const std::string source = testsupport::FixturePath("python-docx-pictures.docx");
    std::string bytes;
    ASSERT_TRUE(core::ReadWholeFile(source, bytes)) << source;
    // The fixture keeps its point: deflated pictures whose data is exactly
    // as long as the picture.
    testsupport::ZipListing listing;
    std::string error;
    ASSERT_TRUE(testsupport::ReadZipListing(bytes, listing, error)) << error;
    int equalSizes = 0;
    for (const auto& e : listing.entries)
        if (e.local.method == 8 && e.local.compressedSize == e.local.uncompressedSize) ++equalSizes;
    ASSERT_GE(equalSizes, 8);

    // The pictures as the package holds them: flat by name, and by part.
    std::map<std::string, std::string> flat;
    std::map<std::string, std::string> media;
    for (const auto& [name, data] : testsupport::ReadPackageParts(source)) {
        if (!IsPicture(name)) continue;
        flat[core::FileNameOf(name)] = data;
        if (name.rfind("word/media/", 0) == 0) media[name] = data;
    }
    ASSERT_EQ(media.size(), 24u);

    for (const int mode : {RECOVERY_STANDARD, RECOVERY_ADVANCED}) {
        SCOPED_TRACE(mode == RECOVERY_STANDARD ? "Standard" : "Advanced");
        const std::string destination = dir / (mode == RECOVERY_STANDARD ? "standard" : "advanced");
        ASSERT_TRUE(core::MakeDirectory(destination));
        app->m_strSelectedFile = WriteInput("pictures.docx", bytes);
        auto page = OpenPage(FILE_MODE_SINGLE, mode);
        ASSERT_TRUE(RunSave(*page, destination));
        EXPECT_EQ(Status(*page), app::save::kSaveCompletedStatus);

        const std::string folder = destination + "/PICTURES.DOCX" + kSingleStamp;
        EXPECT_EQ(Differing(flat, testsupport::ReadFileTree(folder + "/Images")), std::vector<std::string>{});
        if (mode == RECOVERY_ADVANCED) {
            std::map<std::string, std::string> rebuilt;
            for (const auto& [name, data] : testsupport::ReadPackageParts(folder + "/pictures.docx"))
                if (name.rfind("word/media/", 0) == 0) rebuilt[name] = data;
            EXPECT_EQ(Differing(media, rebuilt), std::vector<std::string>{});
        }
    }
}
