#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/tween/Tween.h"

namespace platform::tween {

namespace detail {
class SequenceCore;
}

// A timeline of tweens and callbacks, itself a tween (it can loop, be restarted, rewound, killed,
// or placed in another sequence). Build it right after making it, before it starts. The tweens
// placed in it are driven by it alone, on its clock; their own clocks and play calls are ignored.
// A tween's start value is read when the timeline reaches it. Where children write the same
// value at once, the one added later wins. A sequence is not eased: time runs linearly.
class Sequence : public Tween {
  public:
    Sequence() = default;
    explicit Sequence(std::shared_ptr<detail::SequenceCore> core);

    // At the end of what the sequence holds so far.
    Sequence& Append(const Tween& tween);
    // At the start time of the element added last.
    Sequence& Join(const Tween& tween);
    // At `atSeconds` from the start, whatever the sequence holds.
    Sequence& Insert(float atSeconds, const Tween& tween);
    Sequence& AppendInterval(float seconds);
    Sequence& AppendCallback(std::function<void()> callback);
    Sequence& InsertCallback(float atSeconds, std::function<void()> callback);

    // The Tween settings, returning the sequence so building can go on.
    Sequence& SetDelay(float seconds);
    Sequence& SetLoops(int loops, LoopType type = LoopType::Restart);
    Sequence& SetUpdate(UpdateType type);
    Sequence& SetUpdate(bool ignoreTimeScale);
    Sequence& SetAutoKill(bool autoKill);
    Sequence& SetTarget(const engine::Object* target);
    Sequence& SetId(std::string id);
    Sequence& OnStart(std::function<void()> callback);
    Sequence& OnUpdate(std::function<void()> callback);
    Sequence& OnStepComplete(std::function<void()> callback);
    Sequence& OnComplete(std::function<void()> callback);
    Sequence& OnKill(std::function<void()> callback);

  private:
    detail::SequenceCore* Timeline() const;
};

}  // namespace platform::tween
