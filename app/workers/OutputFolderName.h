#pragma once
// Naming and making the output folder of one saved input: the destination,
// then the input's file name and a local-time stamp, upper-cased.
#include <functional>
#include <string>

#include "platform/core/LocalTime.h"

namespace app {

enum class StampForm {
    SingleFile,     // "(Mar-05-2021)(04-07-09-PM)"
    MultipleFiles,  // "Mar-05-2021(04-07-09-PM)"
};

// The stamp of time in the given form: English three-letter month, two-digit
// day, four-digit year, 12-hour clock with two-digit hour, minute and second,
// and "AM" or "PM". Never depends on the process locale.
std::string FormatStamp(const platform::core::LocalTime& time, StampForm form);

// The time the stamps use: the local clock, or a fixed one in tests.
using StampClock = std::function<platform::core::LocalTime()>;
// Replaces the clock (an empty function restores the local clock). Set it
// while no save runs.
void SetStampClock(StampClock clock);
platform::core::LocalTime StampTime();

// destination with "/" appended when missing, then fileName + stamp
// upper-cased (ASCII letters only). The destination keeps its letter case:
// it names an existing folder. A file name too long for the folder's name
// (255 bytes, with room for CreateOutputFolder's " (n)") is shortened before
// the stamp, at a UTF-8 character boundary.
std::string OutputFolderPath(const std::string& destination, const std::string& fileName,
                             const std::string& stamp);

// Creates a new folder at path; when that name is taken already, at path +
// " (2)", path + " (3)", ... so that no output lands in an earlier one.
// Returns the made folder's path with a trailing "/", or "" when none could
// be made (missing destination, no permission, name too long, ...).
std::string CreateOutputFolder(const std::string& path);

}  // namespace app
