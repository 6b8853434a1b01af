// Writes a few packages into a folder as the fuzzer's starting corpus.
#include <cstdio>
#include <string>

#include "support/TestData.h"
#include "support/ZipBuilder.h"

using namespace testsupport;

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s corpus-folder\n", argv[0]);
        return 2;
    }
    const std::string dir = argv[1];
    int n = 0;
    auto write = [&](const ZipBuilder& zip) { zip.WriteFile(dir + "/seed" + std::to_string(n++)); };

    ZipBuilder plain;
    plain.Add("[Content_Types].xml", MarkupText(600, 1));
    plain.Add("word/document.xml", MarkupText(3000, 2));
    plain.Add("word/media/image1.png", NoiseBytes(200, 3), ZipMethod::Stored);
    write(plain);

    ZipBuilder descriptors;
    descriptors.Add("word/document.xml", MarkupText(2000, 4)).dataDescriptor = true;
    auto& bare = descriptors.Add("a/b\\c.bin", NoiseBytes(100, 5));
    bare.dataDescriptor = true;
    bare.descriptorSignature = false;
    descriptors.SetCentralDirectory(false);
    write(descriptors);

    ZipBuilder zip64;
    auto& e = zip64.Add("big.bin", NoiseBytes(300, 6), ZipMethod::Stored);
    e.versionNeeded = 45;
    e.compressedSize = 0xFFFFFFFF;
    e.uncompressedSize = 0xFFFFFFFF;
    e.extra = Zip64Extra(300, 300, 8);
    auto& d = zip64.Add("d.xml", MarkupText(900, 7));
    d.dataDescriptor = true;
    d.zip64Descriptor = true;
    write(zip64);

    ZipBuilder nested;
    ZipBuilder inner;
    inner.Add("inner.txt", "inner", ZipMethod::Stored);
    nested.Add("embedded.docx", inner.Build(), ZipMethod::Stored);
    nested.Add("../escape.txt", "x", ZipMethod::Stored);
    nested.Add("big.xml", MarkupText(40000, 8));
    write(nested);
    return 0;
}
