/*
 * Breaks the current time into local fields with localtime_r; if that fails, the struct's default
 * values come back.
 */
#include "platform/core/LocalTime.h"

#include <ctime>

namespace platform::core {

LocalTime CurrentLocalTime() {
    std::time_t now = std::time(nullptr);
    std::tm parts{};
    LocalTime out;
    if (!::localtime_r(&now, &parts)) return out;
    out.year = parts.tm_year + 1900;
    out.month = parts.tm_mon + 1;
    out.day = parts.tm_mday;
    out.hour = parts.tm_hour;
    out.minute = parts.tm_min;
    out.second = parts.tm_sec;
    return out;
}

}  // namespace platform::core
