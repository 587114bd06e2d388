#pragma once

#include <chrono>
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zorp::Core {

enum class DateTimeKind { Unspecified, Utc, Local };

// A calendar date and time of day in ticks of 100 ns since 0001-01-01T00:00:00, from
// 0001-01-01 to 9999-12-31T23:59:59.9999999, with a kind that says whether it is universal time,
// the device's local time or neither. Comparisons and differences look at the ticks only, as the
// stored lock times expect. "Local" means the device clock's zone (platform DeviceClock), whose
// current offset is used for every conversion.
class DateTime {
  public:
    // Lengths of time in ticks.
    using Duration = std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>;

    static constexpr std::int64_t TicksPerSecond = 10'000'000;
    static constexpr std::int64_t TicksPerMinute = 60 * TicksPerSecond;
    static constexpr std::int64_t TicksPerDay = 24 * 60 * TicksPerMinute;
    static constexpr std::int64_t MaxTicks = 3'155'378'975'999'999'999;

    constexpr DateTime() = default;  // the smallest date-time, unspecified kind
    // std::out_of_range outside MinValue..MaxValue.
    explicit DateTime(std::int64_t ticks, DateTimeKind kind = DateTimeKind::Unspecified);
    // std::out_of_range for a date or time that does not exist.
    DateTime(int year, int month, int day, int hour, int minute, int second,
             DateTimeKind kind = DateTimeKind::Unspecified);

    static constexpr DateTime MinValue() { return DateTime(); }
    static DateTime MaxValue() { return DateTime(MaxTicks); }
    // The device clock's local date and time.
    static DateTime Now();

    std::int64_t Ticks() const { return ticks_; }
    DateTimeKind Kind() const { return kind_; }
    int Year() const;
    int Month() const;
    int Day() const;
    int Hour() const;
    int Minute() const;
    int Second() const;

    // std::out_of_range when the result leaves MinValue..MaxValue. Fractions are kept to the tick.
    DateTime AddTicks(std::int64_t ticks) const;
    DateTime AddSeconds(double seconds) const;
    DateTime AddMinutes(double minutes) const;

    // Universal and local time of the same instant; an unspecified time counts as universal time
    // for ToLocalTime and as local time for ToUniversalTime. Clamped to the range.
    DateTime ToLocalTime() const;
    DateTime ToUniversalTime() const;

    // ISO 8601 with seven fraction digits, then "Z" (universal), the zone offset such as
    // "+08:00" (local) or nothing (unspecified): 2024-05-01T08:30:00.0000000+08:00.
    // Independent of any locale.
    std::string ToRoundTripString() const;
    // Reads that form back (1 to 7 fraction digits, or none): "Z" gives universal time, an offset
    // gives the same instant as local time, no suffix an unspecified time. Nothing for other text.
    static std::optional<DateTime> ParseRoundTrip(std::string_view text);
    // Date and time for people: 2024/5/1 8:30:00.
    std::string ToGeneralString() const;

    friend Duration operator-(const DateTime& a, const DateTime& b) { return Duration(a.ticks_ - b.ticks_); }
    friend bool operator==(const DateTime& a, const DateTime& b) { return a.ticks_ == b.ticks_; }
    friend std::strong_ordering operator<=>(const DateTime& a, const DateTime& b) {
        return a.ticks_ <=> b.ticks_;
    }

  private:
    std::int64_t ticks_ = 0;
    DateTimeKind kind_ = DateTimeKind::Unspecified;
};

}  // namespace zorp::Core
