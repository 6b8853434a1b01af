#pragma once
// Packages whose document part gives no text at all, as damaged files come:
// the part encrypted, bzip2-compressed, random bytes, UTF-16 or empty.
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "support/ZipBuilder.h"

namespace testsupport {

// Bytes from a fixed seed: the same on every run.
inline std::string NoiseBytes(std::size_t size, std::uint32_t seed) {
    std::string bytes(size, '\0');
    for (char& c : bytes) {
        seed = seed * 1664525u + 1013904223u;
        c = static_cast<char>(seed >> 24);
    }
    return bytes;
}

// (label, package) pairs; each package also holds picture (a file of
// word/media) when picture is not empty.
inline std::vector<std::pair<std::string, std::string>> TextlessPackages(const std::string& picture = {}) {
    const std::string xml =
        "<?xml version=\"1.0\"?><w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/"
        "main\"><w:body><w:p><w:r><w:t>Hidden words</w:t></w:r></w:p></w:body></w:document>";
    std::string utf16;
    for (char c : xml) utf16 += std::string{c, '\0'};
    std::vector<std::pair<std::string, std::string>> packages;
    const auto add = [&](const std::string& label, const std::function<void(ZipEntrySpec&)>& shape) {
        ZipBuilder zip;
        zip.Add("[Content_Types].xml",
                "<?xml version=\"1.0\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/"
                "content-types\"/>");
        ZipEntrySpec& part = zip.Add("word/document.xml", "", ZipMethod::Stored);
        shape(part);
        if (!picture.empty()) zip.Add("word/media/image1.png", picture, ZipMethod::Stored);
        packages.emplace_back(label, zip.Build());
    };
    add("encrypted", [&](ZipEntrySpec& e) {
        e.content = NoiseBytes(xml.size() + 12, 1);
        e.flags = 1;  // traditional encryption: a 12-byte header, then the ciphered bytes
    });
    add("bzip2", [&](ZipEntrySpec& e) {
        e.content = "BZh91AY&SY" + NoiseBytes(200, 2);
        e.methodField = 12;
    });
    add("random", [&](ZipEntrySpec& e) { e.content = NoiseBytes(4096, 3); });
    add("utf16", [&](ZipEntrySpec& e) { e.content = "\xFF\xFE" + utf16; });
    add("empty", [](ZipEntrySpec&) {});
    return packages;
}

}  // namespace testsupport
