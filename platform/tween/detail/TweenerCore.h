#pragma once

#include <functional>
#include <utility>

#include "platform/tween/detail/TweenCore.h"

namespace platform::tween::detail {

// A tween of one value read and written through a getter and a setter. The start value is read
// when the tween starts (after its delay); `resolveEnd`, when given, fixes the end value then too.
template <class T>
class TweenerCore final : public TweenCore {
  public:
    using Mix = T (*)(const T& from, const T& to, float fraction);

    TweenerCore(std::function<T()> get, std::function<void(const T&)> set, T end, Mix mix)
        : get_(std::move(get)), set_(std::move(set)), end_(std::move(end)), mix_(mix) {}

    void SetResolveEnd(std::function<T(const T& start)> resolve) { resolveEnd_ = std::move(resolve); }

  protected:
    void Capture() override {
        if (get_) start_ = get_();
        if (resolveEnd_) end_ = resolveEnd_(start_);
    }

    void Apply(double local, int /*loop*/, bool forward) override {
        if (!set_) return;
        const double t = duration > kEpsilon ? local / duration : (forward ? 1.0 : 0.0);
        set_(mix_(start_, end_, Evaluate(ease, static_cast<float>(t), overshoot)));
    }

    void KillContent() override {
        get_ = nullptr;
        set_ = nullptr;
        resolveEnd_ = nullptr;
    }

  private:
    std::function<T()> get_;
    std::function<void(const T&)> set_;
    std::function<T(const T&)> resolveEnd_;
    T start_{};
    T end_;
    Mix mix_;
};

}  // namespace platform::tween::detail
