#include "app/workers/OutputFolderName.h"

#include <cstdio>
#include <mutex>

#include "platform/core/AsciiCase.h"
#include "platform/core/Paths.h"

namespace core = platform::core;

namespace app {
namespace {

// The month and half-day names of the "C" locale, kept here so that no
// locale the process runs under can change a folder name.
constexpr const char* kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

std::mutex g_clockLock;
StampClock g_clock;

// Bounds the search for a free name; far more than two saves of one
// second can take.
constexpr int kMaxNameTries = 10000;

// The longest folder name the usual file systems take, in bytes, and the
// room kept in it for the suffix that makes a name unique (" (10000)").
constexpr std::size_t kMaxNameBytes = 255;
constexpr std::size_t kUniqueSuffixBytes = 8;

// name cut to at most maxBytes, never inside a UTF-8 character (a byte
// sequence that is not UTF-8 is cut where it must be).
std::string CutAtCharacter(const std::string& name, std::size_t maxBytes) {
    if (name.size() <= maxBytes) return name;
    std::size_t cut = maxBytes;
    for (int back = 0; back < 3 && cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80; ++back) --cut;
    if ((static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) cut = maxBytes;
    return name.substr(0, cut);
}

}  // namespace

std::string FormatStamp(const core::LocalTime& time, StampForm form) {
    const char* month = (time.month >= 1 && time.month <= 12) ? kMonths[time.month - 1] : "???";
    int hour12 = time.hour % 12;
    if (hour12 == 0) hour12 = 12;
    const char* half = time.hour < 12 ? "AM" : "PM";
    const char* format = form == StampForm::SingleFile ? "(%s-%02d-%04d)(%02d-%02d-%02d-%s)"
                                                       : "%s-%02d-%04d(%02d-%02d-%02d-%s)";
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, format, month, time.day, time.year, hour12, time.minute, time.second,
                  half);
    return buffer;
}

void SetStampClock(StampClock clock) {
    std::lock_guard<std::mutex> guard(g_clockLock);
    g_clock = std::move(clock);
}

core::LocalTime StampTime() {
    StampClock clock;
    {
        std::lock_guard<std::mutex> guard(g_clockLock);
        clock = g_clock;
    }
    return clock ? clock() : core::CurrentLocalTime();
}

std::string OutputFolderPath(const std::string& destination, const std::string& fileName,
                             const std::string& stamp) {
    // Upper-casing ASCII letters keeps the length in bytes.
    const std::size_t room = kMaxNameBytes - kUniqueSuffixBytes;
    const std::string name = CutAtCharacter(fileName, room > stamp.size() ? room - stamp.size() : 0);
    return core::WithTrailingSlash(destination) + core::ToUpperAscii(name + stamp);
}

std::string CreateOutputFolder(const std::string& path) {
    if (path.empty()) return "";
    for (int n = 1; n <= kMaxNameTries; ++n) {
        const std::string candidate = n == 1 ? path : path + " (" + std::to_string(n) + ")";
        // Any existing name is taken, a link included, so the folder made is
        // always a new one.
        const core::NewFolder made = core::MakeNewDirectory(candidate);
        if (made == core::NewFolder::Made) return candidate + "/";
        if (made != core::NewFolder::NameTaken) return "";
    }
    return "";
}

}  // namespace app
