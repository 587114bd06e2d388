#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/tween/detail/TweenCore.h"

namespace platform::tween::detail {

// A timeline of tweens and callbacks placed at fixed times. Children run in the order they were
// added, so where two write the same value the later one wins; moving backwards runs them in
// reverse, so a rewind leaves the earliest start values in place.
class SequenceCore final : public TweenCore {
  public:
    SequenceCore() { ease = Ease::Linear; }

    // False (with a warning) when `child` cannot join: missing, dead, already placed, or this.
    bool Insert(double at, const std::shared_ptr<TweenCore>& child);
    void InsertCallback(double at, std::function<void()> callback);
    void AppendInterval(double seconds) { duration = std::max(duration, duration + seconds); }
    double LastStart() const { return lastStart_; }

  protected:
    void Apply(double local, int loop, bool forward) override;
    void RewindContent() override;
    void KillContent() override;

  private:
    struct Child {
        double start = 0.0;
        std::shared_ptr<TweenCore> tween;  // or a callback
        std::function<void()> callback;
        bool fired = false;
    };

    void MoveTo(double position);
    void ResetChildren();

    std::vector<Child> children_;
    double position_ = 0.0;
    int lastLoop_ = 0;
    double lastStart_ = 0.0;
};

}  // namespace platform::tween::detail
