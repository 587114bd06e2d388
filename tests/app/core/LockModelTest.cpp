/*
 * Plays the cycle of use and lock periods on a simulated clock and checks the scenes requested,
 * the remaining times announced and the state kept by the user model. A use period counts down to
 * a lock, the lock counts down to an unlock, and the unlock begins the next use period. That state
 * lives in the stored preferences, so new models built over it behave like a restarted app. Some
 * tests move the clock without running frames, which separates what depends on the time from what
 * depends on ticks.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "app/core/LockModel.h"
#include "platform/engine/DeviceClock.h"
#include "platform/engine/Preferences.h"
#include "tests/app/core/CoreModelsFixture.h"

namespace {

using ::testing::ElementsAre;
using zorp::Core::DateTimeKind;

class LockModelTest : public coretest::CoreModelsTest {
  protected:
    // The stored state of a lock period that began `minutesAgo` minutes ago and lasts `minutes`.
    void StoreLockPeriod(double minutesAgo, int minutes) {
        user->SetActiveLock(true);
        user->SetIsLocked(true);
        user->SetLockMinutes(minutes);
        user->SetLockedTime(Now().AddMinutes(-minutesAgo));
        // Reads the locked time stored just above, so the order matters. With 10 and 30 minutes,
        // the end lies 20 minutes ahead.
        user->SetUnlockTime(user->LockedTime().AddMinutes(minutes));
    }

    std::vector<std::string> UseTimeLines() const {
        std::vector<std::string> lines;
        for (const std::string& line : log.Lines()) {
            // Keeps the lines that start with the use-time label and cuts off the label, leaving
            // the bare time.
            if (line.rfind("APP使用剩餘時間: ", 0) == 0) lines.push_back(line.substr(line.find(": ") + 2));
        }
        return lines;
    }
};

TEST_F(LockModelTest, AOneMinuteUsePeriodLocksAfterSixtyOneSeconds) {
    user->SetActiveLock(true);
    user->SetUseMinutes(1);
    const DateTime start = Now();
    lock->StartUseTimer();

    // 60.75 s are 243 frames and hold 60 whole seconds. The first tick still shows the full minute
    // and the sixtieth shows one second, so the lock falls on tick 61.
    Run(60.75);
    EXPECT_TRUE(scenes.empty());
    EXPECT_FALSE(user->IsLocked());
    const std::vector<std::string> lines = UseTimeLines();
    ASSERT_EQ(lines.size(), 60u);
    EXPECT_EQ(lines.front(), "00:01:00");
    EXPECT_EQ(lines.back(), "00:00:01");

    Run(0.25);
    EXPECT_THAT(scenes, ElementsAre("Locked"));
    EXPECT_TRUE(user->IsLocked());
    EXPECT_EQ(user->LockedTime().Ticks(), start.AddSeconds(61).Ticks());
    EXPECT_EQ(user->LockedTime().Kind(), DateTimeKind::Local);
    // No lock minutes were stored here, so the 20 default minutes of the fixture's settings apply.
    EXPECT_EQ(user->UnlockTime().Ticks(), start.AddSeconds(61).AddMinutes(20).Ticks());
    EXPECT_TRUE(lock->CheckLocked());

    Run(1);
    // The first time is announced a second into the lock, not at its start.
    EXPECT_THAT(times, ElementsAre("00:19:59"));
}

TEST_F(LockModelTest, AStartTenMinutesIntoAThirtyMinuteLockUnlocksTwentyMinutesLater) {
    StoreLockPeriod(10, 30);
    Start();  // the app was closed meanwhile
    ASSERT_TRUE(lock->ActiveLock());
    ASSERT_TRUE(lock->IsLocked());
    ASSERT_TRUE(lock->CheckLocked());
    lock->Lock();
    EXPECT_THAT(scenes, ElementsAre("Locked"));

    Run(3);
    EXPECT_THAT(times, ElementsAre("00:19:59", "00:19:58", "00:19:57"));
    // Together with the 3 s before, this stops one frame short of 20 minutes: 1199 whole seconds
    // have passed and one remains.
    Run(20 * 60 - 3 - 0.25);
    EXPECT_THAT(scenes, ElementsAre("Locked"));
    EXPECT_EQ(times.back(), "00:00:01");

    Run(0.25);
    EXPECT_EQ(times.back(), "00:00:00");
    EXPECT_THAT(scenes, ElementsAre("Locked", "Home"));
    EXPECT_FALSE(user->IsLocked());
    // The two cleared values are opposites: an unlock time at the minimum lies in the past, and a
    // locked time at the maximum was never reached.
    EXPECT_EQ(user->UnlockTime(), DateTime::MinValue());
    EXPECT_EQ(user->LockedTime(), DateTime::MaxValue());

    Run(1);
    EXPECT_EQ(UseTimeLines().back(), "00:45:00") << "a full use period follows";
}

TEST_F(LockModelTest, ALockPeriodHeldUpPastItsEndUnlocksOnTheNextTick) {
    StoreLockPeriod(25, 30);
    lock->Lock();
    Run(10);
    // 25 of 30 minutes were over at the start, so 5 minutes less 10 seconds remain.
    EXPECT_EQ(times.back(), "00:04:50");

    // Suspended for ten minutes: the clock moves on, the frame loop does not.
    platform::engine::DeviceClock::Advance(600);
    // The remaining 290 s less 600 and one more second give -311 s, announced as 00:05:11 in the
    // same tick that unlocks.
    Run(1);
    EXPECT_EQ(times.back(), "00:05:11") << "the overdue seconds, without a sign";
    EXPECT_THAT(scenes, ElementsAre("Locked", "Home"));
    EXPECT_FALSE(user->IsLocked());
}

TEST_F(LockModelTest, AStoredPeriodThatHasEndedUnlocksAtOnce) {
    StoreLockPeriod(40, 30);
    Start();
    ASSERT_FALSE(lock->CheckLocked());
    // Must be set before Unlock, which starts the next use period. Two minutes lock after 121 s,
    // hence the steps of 120.75 and 0.25.
    user->SetUseMinutes(2);
    lock->Unlock();
    EXPECT_THAT(scenes, ElementsAre("Home"));
    EXPECT_EQ(user->UnlockTime(), DateTime::MinValue());
    EXPECT_EQ(user->LockedTime(), DateTime::MaxValue());
    EXPECT_FALSE(user->IsLocked());

    Run(120.75);
    EXPECT_THAT(scenes, ElementsAre("Home"));
    Run(0.25);
    EXPECT_THAT(scenes, ElementsAre("Home", "Locked")) << "a full use period of UseMinutes, then the lock";
}

TEST_F(LockModelTest, DeactivatingDuringAUsePeriodStopsTheLock) {
    user->SetActiveLock(true);
    user->SetUseMinutes(1);
    // A recognisable past value, so that any write to the unlock time by the deactivation would be
    // noticed.
    const DateTime unlockBefore = DateTime(2024, 1, 1, 0, 0, 0, DateTimeKind::Local);
    user->SetUnlockTime(unlockBefore);
    lock->StartUseTimer();
    Run(30);
    lock->DeactivateLock();
    // Runs well past second 61, where the use period would have ended in a lock.
    Run(120);

    EXPECT_TRUE(scenes.empty());
    EXPECT_EQ(UseTimeLines().size(), 30u);
    EXPECT_FALSE(user->ActiveLock());
    EXPECT_FALSE(user->IsLocked());
    EXPECT_EQ(user->LockedTime(), DateTime::MaxValue());
    EXPECT_EQ(user->UnlockTime(), unlockBefore) << "the unlock time keeps its value";
}

TEST_F(LockModelTest, LoggingOutKeepsTheLockAndARunningUsePeriodEndsInALock) {
    user->SetActiveLock(true);
    user->SetUseMinutes(1);
    user->SetLockMinutes(20);
    lock->StartUseTimer();
    Run(10);
    user->Clear();
    ASSERT_TRUE(user->ActiveLock()) << "a logout does not switch the lock off";

    // With the 10 s before the logout this makes 61 s, so the running countdown was neither
    // stopped nor restarted.
    Run(51);
    EXPECT_THAT(scenes, ElementsAre("Locked"));
    EXPECT_EQ(user->UnlockTime().Ticks(), user->LockedTime().AddMinutes(20).Ticks());

    Run(20 * 60);
    EXPECT_THAT(scenes, ElementsAre("Locked", "Home"));
    Run(1);
    EXPECT_EQ(UseTimeLines().back(), "00:01:00") << "the unlock begins a new use period of the kept minutes";
}

// A missing or damaged unlock time reads as the largest date-time; the lock still ends.
TEST_F(LockModelTest, AnUnreadableUnlockTimeEndsAtTheLockedTimePlusTheLockMinutesAtTheLatest) {
    // The end is the locked time plus the lock minutes, with 500 minutes counted as 60. Without a
    // locked time, the period is counted from the present moment.
    const struct {
        const char* what;
        const char* unlockEntry;
        bool lockedStored;
        int lockMinutes;
        double endsAfterMinutes;
    } cases[] = {
        {"damaged unlock time", "tomorrow", true, 20, 20.0},
        {"missing unlock time", nullptr, true, 20, 20.0},
        {"stored minutes above the range", nullptr, true, 500, 60.0},
        {"nothing but the flag", nullptr, false, 20, 20.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        user->SetIsLocked(true);
        user->SetLockMinutes(c.lockMinutes);
        if (c.unlockEntry) {
            platform::engine::Preferences::SetString(UserModel::UNLOCK_TIME_KEY, c.unlockEntry);
        } else {
            platform::engine::Preferences::DeleteKey(UserModel::UNLOCK_TIME_KEY);
        }
        if (c.lockedStored) {
            user->SetLockedTime(Now());
        } else {
            platform::engine::Preferences::DeleteKey(UserModel::LOCKED_TIME_KEY);
        }
        ASSERT_EQ(user->UnlockTime(), DateTime::MaxValue());
        EXPECT_TRUE(lock->CheckLocked());
        // Even before Lock stores a proper end, the effective unlock time is bounded, although the
        // stored one reads as the largest date-time.
        EXPECT_LE(lock->UnlockTime(), Now().AddMinutes(LockModel::kMaxLockMinutes));
        lock->Lock();  // as a start during the period does
        // Storing the end keeps it from moving along with the clock when no locked time is known.
        EXPECT_EQ(user->UnlockTime(), Now().AddMinutes(c.endsAfterMinutes)) << "stored with a fixed end";
        platform::engine::DeviceClock::Advance(c.endsAfterMinutes * 60.0 - 1.0);
        EXPECT_TRUE(lock->CheckLocked());
        platform::engine::DeviceClock::Advance(1.0);
        EXPECT_FALSE(lock->CheckLocked()) << "it ends";
        // Resets the lock before the next case. The clock has moved on by then, so each pass asks
        // for Now() afresh.
        lock->DeactivateLock();
    }
}

TEST_F(LockModelTest, CheckLockedComparesTheUnlockTimeWithTheDeviceClock) {
    const struct {
        const char* what;
        DateTime unlock;
        bool locked;
    } cases[] = {
        {"never stored", DateTime::MaxValue(), true},    {"cleared", DateTime::MinValue(), false},
        {"one second ahead", Now().AddSeconds(1), true}, {"now", Now(), false},
        {"a minute ago", Now().AddMinutes(-1), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        user->SetUnlockTime(c.unlock);
        // The flag is not set here, so the answer rests on the unlock time. It must lie strictly
        // ahead: an end equal to now is already over.
        EXPECT_EQ(lock->CheckLocked(), c.locked);
    }
}

TEST(LockModelTimeStringTest, SecondsReadAsHoursMinutesAndSecondsWithoutDaysOrSign) {
    // Whole days drop out, so 90000 s leave 3600 s and read as 01:00:00. The smallest 64-bit value
    // has no positive counterpart, so plain negation would overflow; its magnitude leaves 55808 s
    // after whole days, which is 15:30:08.
    const struct {
        std::int64_t seconds;
        const char* text;
    } cases[] = {
        {0, "00:00:00"},     {5, "00:00:05"},
        {3599, "00:59:59"},  {3600, "01:00:00"},
        {86399, "23:59:59"}, {86400, "00:00:00"},
        {90000, "01:00:00"}, {-5, "00:00:05"},
        {-3661, "01:01:01"}, {std::numeric_limits<std::int64_t>::min(), "15:30:08"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(zorp::Project::Model::LockModel::SecondsToTimeString(c.seconds), c.text);
    }
}

}  // namespace
