#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "app/core/DateTime.h"
#include "platform/di/Inject.h"
#include "platform/di/Lazy.h"
#include "platform/di/SignalBus.h"
#include "platform/rx/Disposable.h"

namespace zorp::Project::Model {

class UserModel;

// The parental time lock: with the lock on, a use period of UserModel::UseMinutes, then a lock
// period of UserModel::LockMinutes during which the "Locked" scene shows the remaining time, then a
// new use period. The lock period's times are stored (it survives a restart) and its end is judged
// by the device clock; the use period is only a countdown of the frame loop.
//
// One countdown runs at a time; every operation stops it first. Only DeactivateLock stops it
// without starting another: switching ActiveLock off any other way (a logout) leaves a running
// use period to end in a lock period as usual.
class LockModel {
  public:
    // Filled from the project settings asset.
    struct Settings {
        int defaultUseMinutes = 30;
        int defaultLockMinutes = 30;
    };

    // UserModel is taken lazily: its own constructor needs this model.
    using Inject =
        platform::di::Ctor<platform::di::SignalBus&, const Settings&, platform::di::Lazy<UserModel>>;
    LockModel(platform::di::SignalBus& signal, const Settings& settings,
              platform::di::Lazy<UserModel> userModel);
    LockModel(const LockModel&) = delete;
    LockModel& operator=(const LockModel&) = delete;
    ~LockModel();

    const Settings& GetSettings() const { return settings_; }
    int DefaultUseMinutes() const { return settings_.defaultUseMinutes; }
    int DefaultLockMinutes() const { return settings_.defaultLockMinutes; }
    bool ActiveLock() const;
    bool IsLocked() const;

    // A full use period; at its end the lock times are stored and Lock() runs.
    void StartUseTimer();
    // Opens "Locked" and counts down the stored lock period, firing the remaining time every
    // second; unlocks at the first tick at or after UnlockTime.
    void Lock();
    // Clears the lock times, starts a full use period and opens "Home".
    void Unlock();
    // True while the unlock time lies after the device clock's time.
    bool CheckLocked() const;
    // The stored UnlockTime, but never later than LockedTime plus the lock minutes, nor later than
    // the device clock's time plus kMaxLockMinutes: a missing or damaged entry (read as the
    // largest date-time) must not lock the app for good.
    Core::DateTime UnlockTime() const;

    static constexpr int kMaxLockMinutes = 60;
    // Switches the lock off at once: no countdown runs afterwards.
    void DeactivateLock();

    // hh:mm:ss of a number of seconds without days or sign: 90000 gives 01:00:00, -5 gives 00:00:05.
    static std::string SecondsToTimeString(std::int64_t seconds);

  private:
    // Ticks once a second of scaled time with n, n - 1, ..., 1, then ends at the first tick whose
    // value is not above 0 (the first tick for n <= 0).
    void StartCountdown(std::int64_t seconds, std::function<void(std::int64_t)> onTick,
                        std::function<void()> onEnd);
    void StopCountdown() { disposables_.Clear(); }
    std::int64_t SecondsUntilUnlock() const;

    platform::di::SignalBus& signal_;
    Settings settings_;
    platform::di::Lazy<UserModel> userModel_;
    platform::rx::CompositeDisposable disposables_;
};

}  // namespace zorp::Project::Model
