/*
 * Gives the local date and time from a replaceable source plus an accumulated shift. Now asks the
 * installed source, or the system clock when there is none, and adds the shift to the instant
 * while leaving the zone offset alone. Installing a source, fixing the time and returning to the
 * system clock all go through SetSource, which clears the shift, so Advance has to come after
 * them.
 */
#include "platform/engine/DeviceClock.h"

#include <ctime>

#include "platform/engine/FrameLoop.h"

namespace platform::engine {
namespace {

using std::chrono::duration_cast;
using std::chrono::microseconds;
using std::chrono::seconds;
using std::chrono::system_clock;

struct State {
    std::function<DeviceTime()> source;
    system_clock::duration advanced{0};
};

State& S() {
    // Created on first use and never deleted, so the pointer captured by the reset hook stays
    // valid.
    static State* state = [] {
        auto* created = new State();
        FrameLoop::Get().OnReset([created] { *created = State{}; });
        return created;
    }();
    return *state;
}

}  // namespace

DeviceTime::Fields DeviceTime::Local() const {
    const auto local = utc + utcOffset;
    // Floor rather than truncation keeps instants before 1970 on the right day: one hour before
    // the epoch is 23:00 of the previous day, not minus one hour.
    const auto day = std::chrono::floor<std::chrono::days>(local);
    const std::chrono::year_month_day date{day};
    const auto sinceMidnight = local - day;
    const std::chrono::hh_mm_ss<system_clock::duration> clock{sinceMidnight};
    return {static_cast<int>(date.year()),
            static_cast<int>(static_cast<unsigned>(date.month())),
            static_cast<int>(static_cast<unsigned>(date.day())),
            static_cast<int>(clock.hours().count()),
            static_cast<int>(clock.minutes().count()),
            static_cast<int>(clock.seconds().count()),
            static_cast<int>(duration_cast<microseconds>(clock.subseconds()).count())};
}

DeviceTime DeviceTime::FromLocal(int year, int month, int day, int hour, int minute, int second,
                                 std::chrono::seconds utcOffset) {
    const std::chrono::sys_days date =
        std::chrono::year_month_day{std::chrono::year{year}, std::chrono::month{static_cast<unsigned>(month)},
                                    std::chrono::day{static_cast<unsigned>(day)}};
    const auto local = system_clock::time_point(date) + std::chrono::hours(hour) +
                       std::chrono::minutes(minute) + std::chrono::seconds(second);
    // With an offset of two hours, 01:00 local is stored as 23:00 UTC of the day before.
    return {local - utcOffset, utcOffset};
}

DeviceTime DeviceClock::SystemNow() {
    const auto now = system_clock::now();
    const std::time_t t = system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&t, &local);
    return {now, seconds(local.tm_gmtoff)};
}

DeviceTime DeviceClock::Now() {
    const State& s = S();
    DeviceTime time = s.source ? s.source() : SystemNow();
    time.utc += s.advanced;
    return time;
}

void DeviceClock::SetSource(std::function<DeviceTime()> source) {
    S().source = std::move(source);
    S().advanced = {};
}

void DeviceClock::SetFixed(DeviceTime time) {
    SetSource([time] { return time; });
}

void DeviceClock::Advance(double seconds) {
    // Shifts add up: 90 and then -30 leave the clock 60 seconds ahead.
    S().advanced += duration_cast<system_clock::duration>(std::chrono::duration<double>(seconds));
}

void DeviceClock::UseSystemClock() {
    SetSource({});
}

}  // namespace platform::engine
