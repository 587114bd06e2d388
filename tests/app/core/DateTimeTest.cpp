/*
 * Checks a date-time type that counts ticks and carries a kind: its text form, its reading of
 * offsets, its arithmetic and its limits. The device clock is fixed before local values are made
 * or read, because their offset comes from the device's zone. Text that cannot be read gives an
 * empty result, whereas arithmetic or construction outside the range throws.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <string>

#include "app/core/DateTime.h"
#include "platform/engine/DeviceClock.h"
#include "tests/support/FrameDriver.h"

namespace {

using platform::engine::DeviceClock;
using platform::engine::DeviceTime;
using zorp::Core::DateTime;
using zorp::Core::DateTimeKind;
using namespace std::chrono_literals;

class DateTimeTest : public testsupport::FrameTest {
  protected:
    // A device whose zone is `offset` east of universal time.
    static void DeviceAt(std::chrono::seconds offset) {
        // The wall clock reads 08:30 whatever the offset is, so changing the offset moves the
        // instant and not the local time.
        DeviceClock::SetFixed(DeviceTime::FromLocal(2024, 5, 1, 8, 30, 0, offset));
    }
};

TEST_F(DateTimeTest, TheRoundTripFormKeepsTicksAndKind) {
    DeviceAt(8h);
    // Seven decimals show single ticks of 100 ns, so 1'234'567 ticks read as .1234567. The suffix
    // carries the kind: none for unspecified, Z for universal, the device's offset for local.
    const struct {
        DateTime value;
        const char* text;
    } cases[] = {
        {DateTime::MinValue(), "0001-01-01T00:00:00.0000000"},
        {DateTime::MaxValue(), "9999-12-31T23:59:59.9999999"},
        {DateTime(2024, 2, 29, 23, 59, 58).AddTicks(1'234'567), "2024-02-29T23:59:58.1234567"},
        {DateTime(2024, 5, 1, 0, 30, 0, DateTimeKind::Utc).AddTicks(1), "2024-05-01T00:30:00.0000001Z"},
        {DateTime(2024, 5, 1, 8, 30, 0, DateTimeKind::Local), "2024-05-01T08:30:00.0000000+08:00"},
        {DateTime::Now(), "2024-05-01T08:30:00.0000000+08:00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.value.ToRoundTripString(), c.text);
        const auto back = DateTime::ParseRoundTrip(c.text);
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(back->Ticks(), c.value.Ticks());
        // Kind needs its own check, since comparing two values looks at their ticks alone.
        EXPECT_EQ(back->Kind(), c.value.Kind());
    }
}

TEST_F(DateTimeTest, AnOffsetIsReadAsTheSameInstantInTheDevicesZone) {
    const struct {
        std::chrono::seconds device;
        const char* text;
        DateTime expected;
    } cases[] = {
        {8h, "2024-05-01T08:30:00.0000000+08:00", DateTime(2024, 5, 1, 8, 30, 0)},
        {1h, "2024-05-01T08:30:00.0000000+08:00", DateTime(2024, 5, 1, 1, 30, 0)},
        {0h, "2024-05-01T02:00:00.5000000-05:30", DateTime(2024, 5, 1, 7, 30, 0).AddTicks(5'000'000)},
        {-10h, "2024-01-01T05:00:00+00:00", DateTime(2023, 12, 31, 19, 0, 0)},
        {-10h, "0001-01-01T05:00:00+00:00", DateTime::MinValue()},  // clamped to the range
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " on a device at " + std::to_string(c.device.count()) + " s");
        DeviceAt(c.device);
        const auto read = DateTime::ParseRoundTrip(c.text);
        ASSERT_TRUE(read.has_value());
        EXPECT_EQ(read->Kind(), DateTimeKind::Local);
        EXPECT_EQ(read->Ticks(), c.expected.Ticks());
    }
    // One hour off universal time, a conversion would show up as 09:30.
    DeviceAt(1h);
    EXPECT_EQ(DateTime::ParseRoundTrip("2024-05-01T08:30:00Z")->Ticks(),
              DateTime(2024, 5, 1, 8, 30, 0).Ticks())
        << "universal time is not converted";
}

TEST_F(DateTimeTest, TextThatIsNotTheRoundTripFormIsRefused) {
    // Many entries miss the form by one detail: a one-digit month, hour 24, 29 February in a
    // common year, a point without decimals, eight decimals, a one-digit offset hour, trailing
    // text or year 0.
    for (const char* text : {"", "garbage", "2024-05-01", "2024-05-01 08:30:00", "2024-5-01T08:30:00",
                             "2024-13-01T08:30:00", "2023-02-29T08:30:00", "2024-05-01T24:00:00",
                             "2024-05-01T08:60:00", "2024-05-01T08:30:00.", "2024-05-01T08:30:00.12345678",
                             "2024-05-01T08:30:00.0000000+8:00", "2024-05-01T08:30:00.0000000+08:00x",
                             "2024-05-01T08:30:00Zx", "0000-01-01T00:00:00", "05/01/2024 08:30:00"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(DateTime::ParseRoundTrip(text).has_value());
    }
}

TEST_F(DateTimeTest, ArithmeticStaysInsideTheRange) {
    const DateTime eve(2023, 12, 31, 23, 45, 0, DateTimeKind::Local);
    const DateTime later = eve.AddMinutes(30);
    EXPECT_EQ(later.Year(), 2024);
    EXPECT_EQ(later.Month(), 1);
    EXPECT_EQ(later.Day(), 1);
    EXPECT_EQ(later.Hour(), 0);
    EXPECT_EQ(later.Minute(), 15);
    EXPECT_EQ(later.Kind(), DateTimeKind::Local);
    EXPECT_EQ(std::chrono::duration_cast<std::chrono::seconds>(later - eve).count(), 1800);
    // The difference is -9,000,000 ticks, which is -0.9 s and becomes 0, not -1.
    EXPECT_EQ(std::chrono::duration_cast<std::chrono::seconds>(eve.AddSeconds(-0.9) - eve).count(), 0)
        << "whole seconds are cut toward zero";
    EXPECT_EQ(eve.AddSeconds(1.5).Ticks() - eve.Ticks(), 15'000'000);
    EXPECT_LT(eve, later);
    EXPECT_EQ(DateTime(later.Ticks(), DateTimeKind::Utc), later) << "comparison looks at the ticks only";

    EXPECT_THROW((void)DateTime::MinValue().AddSeconds(-1), std::out_of_range);
    EXPECT_THROW((void)DateTime::MaxValue().AddTicks(1), std::out_of_range);
    // 1e300 minutes fit no 64-bit tick count, so the range has to be checked before the value
    // becomes an integer.
    EXPECT_THROW((void)DateTime::MaxValue().AddMinutes(1e300), std::out_of_range);
    EXPECT_THROW(DateTime(2023, 2, 29, 0, 0, 0), std::out_of_range);
    EXPECT_THROW(DateTime(-1), std::out_of_range);
}

}  // namespace
