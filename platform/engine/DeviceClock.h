#pragma once

#include <chrono>
#include <functional>

namespace platform::engine {

// A moment as the device's local clock shows it: the instant and the zone's offset from UTC.
struct DeviceTime {
    std::chrono::system_clock::time_point utc{};
    std::chrono::seconds utcOffset{0};

    struct Fields {
        int year, month, day, hour, minute, second, microsecond;
    };
    // The local calendar date and wall-clock time.
    Fields Local() const;

    // A local date and time in a zone `utcOffset` east of UTC.
    static DeviceTime FromLocal(int year, int month, int day, int hour, int minute, int second,
                                std::chrono::seconds utcOffset = std::chrono::seconds(0));

    friend bool operator==(const DeviceTime& a, const DeviceTime& b) = default;
};

// The device's local date-time (the parental lock reads it; nothing else in the frame loop
// should). The system clock and zone by default; tests fix it, replace it or move it on.
class DeviceClock {
public:
    static DeviceTime Now();

    static void SetSource(std::function<DeviceTime()> source);  // empty: the system clock again
    static void SetFixed(DeviceTime time);
    // Moves the clock on (or back) from whatever source is in use.
    static void Advance(double seconds);
    static void UseSystemClock();

    static DeviceTime SystemNow();
};

}  // namespace platform::engine
