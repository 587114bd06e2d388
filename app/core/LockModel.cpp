/*
 * Alternates between a use period and a lock period, each timed by a one-second countdown.
 * StartUseTimer counts the use minutes, stores the lock times and calls Lock; Lock asks for the
 * Locked scene and waits for the unlock time; Unlock resets the times, starts the next use period
 * and asks for Home. The state lives in UserModel, so Lock can also carry on a stored period.
 * DeactivateLock leaves this cycle.
 */
#include "app/core/LockModel.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <utility>

#include "app/core/ChangeSceneSignal.h"
#include "app/core/DateTime.h"
#include "app/core/UpdateLockedTimeSignal.h"
#include "app/core/UserModel.h"
#include "platform/engine/Log.h"
#include "platform/rx/FrameStreams.h"

namespace zorp::Project::Model {

using Core::DateTime;
using Signal::ChangeSceneSignal;
using Signal::UpdateLockedTimeSignal;

LockModel::LockModel(platform::di::SignalBus& signal, const Settings& settings,
                     platform::di::Lazy<UserModel> userModel)
    : signal_(signal), settings_(settings), userModel_(std::move(userModel)) {}

LockModel::~LockModel() = default;

bool LockModel::ActiveLock() const {
    return userModel_->ActiveLock();
}

bool LockModel::IsLocked() const {
    return userModel_->IsLocked();
}

void LockModel::StartUseTimer() {
    StopCountdown();
    // With zero minutes the first tick already ends the countdown and locks.
    const std::int64_t seconds = static_cast<std::int64_t>(userModel_->UseMinutes()) * 60;
    StartCountdown(
        seconds,
        [](std::int64_t left) {
            platform::engine::Log::Info("APP使用剩餘時間: " + SecondsToTimeString(left));
        },
        [this] {
            UserModel& user = *userModel_;
            user.SetLockedTime(DateTime::Now());
            // Derived from the locked time stored just above, so the order matters: locked at
            // 10:00 for 30 minutes ends at 10:30.
            user.SetUnlockTime(user.LockedTime().AddMinutes(user.LockMinutes()));
            user.SetIsLocked(true);
            Lock();
        });
}

void LockModel::Lock() {
    StopCountdown();
    // An unreadable period is stored again with a fixed end, so that it ends like any other.
    UserModel& user = *userModel_;
    const DateTime locked = user.LockedTime();
    // Unlock and DeactivateLock store MaxValue as the locked time, so either extreme means that no
    // start is known. It is replaced before UnlockTime is called, which reads it.
    if (locked == DateTime::MinValue() || locked == DateTime::MaxValue()) user.SetLockedTime(DateTime::Now());
    const DateTime unlock = UnlockTime();
    // UnlockTime may be limited relative to the present moment and would then move on with each
    // call; storing the result holds the end still.
    if (unlock != user.UnlockTime()) {
        user.SetUnlockTime(unlock);
        platform::engine::Log::Warning("LockModel: the stored lock period could not be read; it ends at " +
                                       unlock.ToGeneralString());
    }
    signal_.Fire(ChangeSceneSignal{"Locked"});
    StartCountdown(
        SecondsUntilUnlock(),
        [this](std::int64_t) {
            // The text and the check use the clock, not the counter, so a lock ends on time even
            // when ticks were missed or the clock was moved.
            signal_.Fire(UpdateLockedTimeSignal{SecondsToTimeString(SecondsUntilUnlock())});
            if (!CheckLocked()) Unlock();
        },
        [this] { Unlock(); });
}

void LockModel::Unlock() {
    StopCountdown();
    UserModel& user = *userModel_;
    // With MinValue here and MaxValue as the locked time, UnlockTime gives MinValue and
    // CheckLocked is false.
    user.SetUnlockTime(DateTime::MinValue());
    user.SetLockedTime(DateTime::MaxValue());
    user.SetIsLocked(false);
    StartUseTimer();
    signal_.Fire(ChangeSceneSignal{"Home"});
}

bool LockModel::CheckLocked() const {
    return UnlockTime() > DateTime::Now();
}

// Takes the earliest of the stored end, the start plus the lock minutes, and kMaxLockMinutes from
// now. A start of 10:00 with 30 minutes and a stored end of 12:00 gives 10:30.
DateTime LockModel::UnlockTime() const {
    const UserModel& user = *userModel_;
    const DateTime now = DateTime::Now();
    DateTime unlock = user.UnlockTime();
    const int minutes = std::clamp(user.LockMinutes(), 1, kMaxLockMinutes);
    const DateTime locked = user.LockedTime();
    // Skips the extremes that stand for no start, and keeps AddMinutes from throwing near the end
    // of the range.
    if (locked > DateTime::MinValue() && locked < DateTime::MaxValue().AddMinutes(-kMaxLockMinutes)) {
        unlock = std::min(unlock, locked.AddMinutes(minutes));
    }
    return std::min(unlock, now.AddMinutes(kMaxLockMinutes));
}

// Starts no use timer and fires no scene change; the stored unlock time stays as it was.
void LockModel::DeactivateLock() {
    StopCountdown();
    UserModel& user = *userModel_;
    user.SetActiveLock(false);
    user.SetLockedTime(DateTime::MaxValue());
    user.SetIsLocked(false);
}

std::string LockModel::SecondsToTimeString(std::int64_t seconds) {
    // The magnitude as unsigned, so even the most negative count has one.
    std::uint64_t magnitude =
        seconds < 0 ? 0 - static_cast<std::uint64_t>(seconds) : static_cast<std::uint64_t>(seconds);
    // Whole days are dropped to keep two-digit hours: 90'000 seconds gives "01:00:00", and -65
    // gives "00:01:05".
    magnitude %= 24 * 3600;
    char text[16];
    std::snprintf(text, sizeof text, "%02u:%02u:%02u", static_cast<unsigned>(magnitude / 3600),
                  static_cast<unsigned>(magnitude / 60 % 60), static_cast<unsigned>(magnitude % 60));
    return text;
}

void LockModel::StartCountdown(std::int64_t seconds, std::function<void(std::int64_t)> onTick,
                               std::function<void()> onEnd) {
    // Held by pointer because a lambda that is not mutable cannot change a captured number.
    auto remaining = std::make_shared<std::int64_t>(seconds);
    platform::rx::Interval(1.0)
        .Subscribe([this, remaining, onTick = std::move(onTick), onEnd = std::move(onEnd)](std::int64_t) {
            // A count of 3 reports 3, 2 and 1 and ends on the fourth tick; zero or less ends on
            // the first.
            const std::int64_t value = (*remaining)--;
            if (value > 0) {
                onTick(value);
                return;
            }
            // Stopped before onEnd, because onEnd may start the next countdown and a later stop
            // would end that one.
            StopCountdown();
            onEnd();
        })
        .AddTo(disposables_);
}

// Truncates toward zero, so 59.9 seconds gives 59; once the end has passed the result is zero or
// negative.
std::int64_t LockModel::SecondsUntilUnlock() const {
    return std::chrono::duration_cast<std::chrono::seconds>(UnlockTime() - DateTime::Now()).count();
}

}  // namespace zorp::Project::Model
