/*
 * Does calendar arithmetic on one tick count. ToCivil splits a count into date and clock fields
 * and FromCivil checks fields and builds a count; the getters, formatters and parser go through
 * these two. Results outside the range throw in the constructors and the Add methods, but are
 * clamped in Now and the zone conversions. The zone offset is read from the device clock at each
 * conversion and never stored, so one value can convert differently after the device's zone
 * changes.
 */
#include "app/core/DateTime.h"

#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "platform/engine/DeviceClock.h"

namespace zorp::Core {
namespace {

using std::chrono::day;
using std::chrono::month;
using std::chrono::sys_days;
using std::chrono::year;
using std::chrono::year_month_day;

// 0001-01-01 to 1970-01-01.
constexpr std::int64_t kDaysToUnixEpoch = 719'162;
// Added to a count since 1970 to get a count since year 1: 621'355'968'000'000'000 ticks.
constexpr std::int64_t kTicksToUnixEpoch = kDaysToUnixEpoch * DateTime::TicksPerDay;

struct Civil {
    int year, month, day, hour, minute, second;
    std::int64_t fraction;  // ticks within the second
};

// Needs a count within 0..MaxTicks: division truncates toward zero, so a negative count would land
// on the wrong day. Tick 0 gives day 0, which is 719'162 days before 1970, thus 0001-01-01.
Civil ToCivil(std::int64_t ticks) {
    const std::int64_t days = ticks / DateTime::TicksPerDay;
    std::int64_t rest = ticks % DateTime::TicksPerDay;
    const year_month_day date{sys_days(std::chrono::days(days - kDaysToUnixEpoch))};
    Civil c{};
    c.year = static_cast<int>(date.year());
    c.month = static_cast<int>(static_cast<unsigned>(date.month()));
    c.day = static_cast<int>(static_cast<unsigned>(date.day()));
    c.hour = static_cast<int>(rest / (60 * DateTime::TicksPerMinute));
    rest %= 60 * DateTime::TicksPerMinute;
    c.minute = static_cast<int>(rest / DateTime::TicksPerMinute);
    rest %= DateTime::TicksPerMinute;
    c.second = static_cast<int>(rest / DateTime::TicksPerSecond);
    c.fraction = rest % DateTime::TicksPerSecond;
    return c;
}

// Answers nothing instead of throwing, so that the constructor can turn a bad date into an
// exception and the parser into an empty result.
std::optional<std::int64_t> FromCivil(int y, int mo, int d, int h, int mi, int s) {
    if (y < 1 || y > 9999 || mo < 1 || mo > 12 || h < 0 || h > 23 || mi < 0 || mi > 59 || s < 0 || s > 59) {
        return std::nullopt;
    }
    const year_month_day date{year(y), month(static_cast<unsigned>(mo)), day(static_cast<unsigned>(d))};
    // The calendar check knows month lengths and leap years: 2024-02-29 passes, 2023-02-29 yields
    // nothing.
    if (d < 1 || !date.ok()) return std::nullopt;
    const std::int64_t days = sys_days(date).time_since_epoch().count() + kDaysToUnixEpoch;
    return days * DateTime::TicksPerDay +
           (static_cast<std::int64_t>(h) * 3600 + mi * 60 + s) * DateTime::TicksPerSecond;
}

bool InRange(std::int64_t ticks) {
    return ticks >= 0 && ticks <= DateTime::MaxTicks;
}

// With the device at +08:00, converting 0001-01-01T00:00 to universal time would go below zero; it
// stays at tick 0 instead.
std::int64_t Clamp(std::int64_t ticks) {
    return ticks < 0 ? 0 : (ticks > DateTime::MaxTicks ? DateTime::MaxTicks : ticks);
}

// The device zone's offset from universal time, in ticks.
std::int64_t LocalOffsetTicks() {
    return static_cast<std::int64_t>(platform::engine::DeviceClock::Now().utcOffset.count()) *
           DateTime::TicksPerSecond;
}

// The delta can be any 64-bit value, so the sum is tested for overflow before its range; a plain
// signed addition that overflowed would be undefined.
std::int64_t CheckedAdd(std::int64_t ticks, std::int64_t delta) {
    std::int64_t result = 0;
    if (__builtin_add_overflow(ticks, delta, &result) || !InRange(result)) {
        throw std::out_of_range("DateTime: the result is outside the range of date-times");
    }
    return result;
}

// Rounds to the nearest tick, so 1.5 minutes gives 900'000'000. The bound applies to the
// magnitude, as negative amounts are allowed; CheckedAdd then tests the actual sum.
std::int64_t TicksOf(double amount, std::int64_t ticksPerUnit) {
    const double ticks = std::round(amount * static_cast<double>(ticksPerUnit));
    // This must come before the cast: converting NaN, an infinity or a value too large for 64 bits
    // to an integer is undefined.
    if (!std::isfinite(ticks) || std::fabs(ticks) > static_cast<double>(DateTime::MaxTicks)) {
        throw std::out_of_range("DateTime: the amount of time is outside the range of date-times");
    }
    return static_cast<std::int64_t>(ticks);
}

// Reads exactly `count` decimal digits.
bool Digits(std::string_view text, std::size_t& at, std::size_t count, int& value) {
    // On failure the position stays where it was, but value may already hold part of a number, so
    // callers use it only after success.
    if (at + count > text.size()) return false;
    value = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const char c = text[at + i];
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    at += count;
    return true;
}

// Like Digits, moves the position only on a match, which lets the parser chain both with ||.
bool Expect(std::string_view text, std::size_t& at, char c) {
    if (at >= text.size() || text[at] != c) return false;
    ++at;
    return true;
}

}  // namespace

DateTime::DateTime(std::int64_t ticks, DateTimeKind kind) : ticks_(ticks), kind_(kind) {
    if (!InRange(ticks)) throw std::out_of_range("DateTime: ticks outside the range of date-times");
}

DateTime::DateTime(int year, int month, int day, int hour, int minute, int second, DateTimeKind kind)
    : kind_(kind) {
    const auto ticks = FromCivil(year, month, day, hour, minute, second);
    if (!ticks) throw std::out_of_range("DateTime: no such date or time");
    ticks_ = *ticks;
}

DateTime DateTime::Now() {
    const platform::engine::DeviceTime now = platform::engine::DeviceClock::Now();
    // Adding the offset before the split gives the wall-clock time. floor drops anything finer
    // than a tick toward the earlier moment, for times before 1970 as well.
    const auto sinceEpoch = std::chrono::floor<Duration>(now.utc.time_since_epoch() + now.utcOffset);
    return DateTime(Clamp(sinceEpoch.count() + kTicksToUnixEpoch), DateTimeKind::Local);
}

// Each getter splits the whole count again; code that needs several fields calls ToCivil once, as
// the formatters do.
int DateTime::Year() const {
    return ToCivil(ticks_).year;
}
int DateTime::Month() const {
    return ToCivil(ticks_).month;
}
int DateTime::Day() const {
    return ToCivil(ticks_).day;
}
int DateTime::Hour() const {
    return ToCivil(ticks_).hour;
}
int DateTime::Minute() const {
    return ToCivil(ticks_).minute;
}
int DateTime::Second() const {
    return ToCivil(ticks_).second;
}

// Keeps the kind, and so do AddSeconds and AddMinutes, which end here.
DateTime DateTime::AddTicks(std::int64_t ticks) const {
    return DateTime(CheckedAdd(ticks_, ticks), kind_);
}

DateTime DateTime::AddSeconds(double seconds) const {
    return AddTicks(TicksOf(seconds, TicksPerSecond));
}

DateTime DateTime::AddMinutes(double minutes) const {
    return AddTicks(TicksOf(minutes, TicksPerMinute));
}

// At +08:00, 20:00 universal time becomes 04:00 on the next day. A value that is already local
// comes back unchanged, so the offset is never added twice.
DateTime DateTime::ToLocalTime() const {
    if (kind_ == DateTimeKind::Local) return *this;
    return DateTime(Clamp(ticks_ + LocalOffsetTicks()), DateTimeKind::Local);
}

// The reverse of ToLocalTime as long as the offset is the same in both calls and neither result
// was clamped.
DateTime DateTime::ToUniversalTime() const {
    if (kind_ == DateTimeKind::Utc) return *this;
    return DateTime(Clamp(ticks_ - LocalOffsetTicks()), DateTimeKind::Utc);
}

std::string DateTime::ToRoundTripString() const {
    const Civil c = ToCivil(ticks_);
    char text[48];
    // The fraction is padded to seven digits because it counts ticks: 5 ticks must read .0000005,
    // not .5.
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%07lld", c.year, c.month, c.day, c.hour,
                  c.minute, c.second, static_cast<long long>(c.fraction));
    std::string result = text;
    if (kind_ == DateTimeKind::Utc) {
        result += 'Z';
    } else if (kind_ == DateTimeKind::Local) {
        // This is the offset in force now, not the one on the stored date. The sign is written
        // apart from the magnitude, so -210 minutes gives "-03:30".
        const std::int64_t offsetMinutes = LocalOffsetTicks() / TicksPerMinute;
        const std::int64_t magnitude = offsetMinutes < 0 ? -offsetMinutes : offsetMinutes;
        std::snprintf(text, sizeof text, "%c%02lld:%02lld", offsetMinutes < 0 ? '-' : '+',
                      static_cast<long long>(magnitude / 60), static_cast<long long>(magnitude % 60));
        result += text;
    }
    return result;
}

std::optional<DateTime> DateTime::ParseRoundTrip(std::string_view text) {
    std::size_t at = 0;
    int y, mo, d, h, mi, s;
    // Widths are strict: "2024-5-1" fails at the month. The chain stops at the first mismatch, so
    // the fields are read only when all of them were set.
    if (!Digits(text, at, 4, y) || !Expect(text, at, '-') || !Digits(text, at, 2, mo) ||
        !Expect(text, at, '-') || !Digits(text, at, 2, d) || !Expect(text, at, 'T') ||
        !Digits(text, at, 2, h) || !Expect(text, at, ':') || !Digits(text, at, 2, mi) ||
        !Expect(text, at, ':') || !Digits(text, at, 2, s)) {
        return std::nullopt;
    }
    const auto whole = FromCivil(y, mo, d, h, mi, s);
    if (!whole) return std::nullopt;
    std::int64_t fraction = 0;
    if (at < text.size() && text[at] == '.') {
        ++at;
        std::size_t digits = 0;
        std::int64_t scale = TicksPerSecond;
        // Each digit is worth a tenth of the one before: ".25" adds 2 x 1'000'000 and 5 x 100'000,
        // so 2'500'000 ticks. An eighth digit is left unread and then fails as a suffix.
        while (at < text.size() && text[at] >= '0' && text[at] <= '9' && digits < 7) {
            scale /= 10;
            fraction += (text[at] - '0') * scale;
            ++at;
            ++digits;
        }
        if (digits == 0) return std::nullopt;
    }
    // Cannot pass MaxTicks: the last second of 9999 plus 9'999'999 ticks is exactly MaxTicks, so
    // the constructors below do not throw.
    const std::int64_t ticks = *whole + fraction;
    if (at == text.size()) return DateTime(ticks, DateTimeKind::Unspecified);
    if (text[at] == 'Z' && at + 1 == text.size()) return DateTime(ticks, DateTimeKind::Utc);
    if (text[at] != '+' && text[at] != '-') return std::nullopt;
    const bool west = text[at] == '-';
    ++at;
    int offsetHours, offsetMinutes;
    if (!Digits(text, at, 2, offsetHours) || !Expect(text, at, ':') || !Digits(text, at, 2, offsetMinutes) ||
        at != text.size() || offsetHours > 14 || offsetMinutes > 59) {
        return std::nullopt;
    }
    std::int64_t offset = (static_cast<std::int64_t>(offsetHours) * 60 + offsetMinutes) * TicksPerMinute;
    // The offset is subtracted to reach universal time, so a western one is negative. "08:30" with
    // "+08:00" is 00:30 universal time, and 09:30 on a device at +09:00.
    if (west) offset = -offset;
    // The instant in universal time, then in the device's zone as it is now.
    return DateTime(Clamp(ticks - offset + LocalOffsetTicks()), DateTimeKind::Local);
}

// Leaves out the kind and the fraction and does not pad the month or day, so ParseRoundTrip cannot
// read it back.
std::string DateTime::ToGeneralString() const {
    const Civil c = ToCivil(ticks_);
    char text[40];
    std::snprintf(text, sizeof text, "%d/%d/%d %d:%02d:%02d", c.year, c.month, c.day, c.hour, c.minute,
                  c.second);
    return text;
}

}  // namespace zorp::Core
