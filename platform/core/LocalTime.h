#pragma once
// The local wall-clock time, broken down (no locale involved).
namespace platform::core {

struct LocalTime {
    int year = 1970;
    int month = 1;  // 1 to 12
    int day = 1;    // 1 to 31
    int hour = 0;   // 0 to 23
    int minute = 0;
    int second = 0;
};

// The current local time to the second (time zone from the environment).
LocalTime CurrentLocalTime();

}  // namespace platform::core
