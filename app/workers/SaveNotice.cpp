/*
 * Builds the text that closes a multiple-files save. The headline depends only on whether any file
 * was recovered. Unrecovered paths follow under a heading, capped at kListedPathsMax, with a count
 * of the rest. Each listed path is shortened in its middle without cutting through a UTF-8
 * character.
 */
#include "app/workers/SaveNotice.h"

#include <algorithm>

#include "app/texts/SaveTexts.h"

namespace app::save {
namespace {

bool IsUtf8Continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// path, or its start and end joined by "..." when it is longer than
// kListedPathLengthMax bytes; never cut inside a UTF-8 character.
std::string ShortenedPath(const std::string& path) {
    if (path.size() <= kListedPathLengthMax) return path;
    // kTail is 100 - 30 - 3 = 67, so a shortened path is at most 30 + 3 + 67 = 100 bytes long.
    constexpr std::size_t kHead = 30, kTail = kListedPathLengthMax - kHead - 3;
    std::size_t headEnd = kHead;
    while (headEnd > 0 && IsUtf8Continuation(path[headEnd])) --headEnd;
    std::size_t tailStart = path.size() - kTail;
    while (tailStart < path.size() && IsUtf8Continuation(path[tailStart])) ++tailStart;
    return path.substr(0, headEnd) + "..." + path.substr(tailStart);
}

}  // namespace

std::string MultipleFilesNotice(int recoveredCount, const std::vector<std::string>& notRecovered) {
    // A save that recovered no file gets the failure headline, even when the list of unrecovered
    // paths is empty.
    std::string notice = recoveredCount > 0 ? kMultipleSaveDoneText : kMultipleSaveFailedText;
    if (notRecovered.empty()) return notice;
    notice += std::string("\n\n") + kNotRecoveredHeading;
    // With 25 unrecovered paths, 20 are listed and a last line counts the other 5.
    const std::size_t listed = std::min(notRecovered.size(), kListedPathsMax);
    for (std::size_t i = 0; i < listed; ++i) notice += "\n" + ShortenedPath(notRecovered[i]);
    if (notRecovered.size() > listed)
        notice += "\n" + std::string(kMorePathsPrefix) + std::to_string(notRecovered.size() - listed) +
                  kMorePathsSuffix;
    return notice;
}

const char* MultipleFilesStatus(int recoveredCount) {
    return recoveredCount > 0 ? kSaveCompletedStatus : kSaveAbortedText;
}

}  // namespace app::save
