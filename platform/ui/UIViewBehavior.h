#pragma once

#include "platform/rx/Observable.h"
#include "platform/tween/Ease.h"
#include "platform/tween/UpdateType.h"

namespace platform::ui {

// The side of the screen a view moves in from or out to.
enum class MoveDirection { Left, Right, Top, Bottom };

// How a view shows or hides: any mix of a move across the screen, a fade and a scale, over one
// duration after a delay; with none of them the change is instant. The start event fires when the
// change begins and the finished event when it is complete.
class UIViewBehavior {
  public:
    struct Animation {
        bool move = false;
        MoveDirection direction = MoveDirection::Left;
        bool fade = false;
        bool scale = false;
        float scaleFrom = 0.0f;  // shown at scale 1; hidden at this
        float duration = 0.3f;
        float delay = 0.0f;
        tween::Ease ease = tween::Ease::OutQuad;
        tween::UpdateType clock = tween::UpdateType::Unscaled;

        bool Animated() const { return (move || fade || scale) && duration + delay > 0.0f; }
    };

    Animation animation;

    rx::Observable<rx::Unit> OnStart() const { return start_.AsObservable(); }
    rx::Observable<rx::Unit> OnFinished() const { return finished_.AsObservable(); }

  private:
    friend class UIView;
    rx::Subject<rx::Unit> start_;
    rx::Subject<rx::Unit> finished_;
};

}  // namespace platform::ui
