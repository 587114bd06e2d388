/*
 * Turns one position on the sequence's clock into positions for its children and calls to its
 * callbacks. TweenCore works out the round and the place in it and calls Apply(), which closes the
 * old round if it changed and then lets MoveTo() visit the children. position_, lastLoop_ and the
 * `fired` marks remember where the last step ended, so a rewind resets them together.
 */
#include "platform/tween/detail/SequenceCore.h"

#include <algorithm>

#include "platform/engine/Log.h"

namespace platform::tween::detail {

bool SequenceCore::Insert(double at, const std::shared_ptr<TweenCore>& child) {
    if (!child || child.get() == this || child->killed || child->nested) {
        engine::Log::Warning("Sequence: a missing, killed or already placed tween was not added");
        return false;
    }
    if (child->Endless()) {
        engine::Log::Warning("Sequence: an endless tween inside a sequence plays one round");
        child->loops = 1;
    }
    at = std::max(at, 0.0);
    child->nested = true;
    child->playing = false;
    children_.push_back(Child{at, child, nullptr, false});
    // The child's length is read once, here; later changes to it do not lengthen the sequence.
    // Placed at 1 with delay 0.5 and two rounds of 2, it ends at 5.5.
    duration = std::max(duration, at + child->FullDuration());
    lastStart_ = at;
    return true;
}

void SequenceCore::InsertCallback(double at, std::function<void()> callback) {
    at = std::max(at, 0.0);
    children_.push_back(Child{at, nullptr, std::move(callback), false});
    duration = std::max(duration, at);
    lastStart_ = at;
}

void SequenceCore::Apply(double local, int loop, bool forward) {
    (void)forward;
    if (loop != lastLoop_) {
        // Finish the round that ended, in its own direction, before the new one begins.
        const bool wasForward = loopType != LoopType::Yoyo || lastLoop_ % 2 == 0;
        MoveTo(wasForward ? duration : 0.0);
        if (killed) return;
        // Going from 1.9 to 2.1 with rounds of 2, the old round runs to 2, the children go back to
        // their start and the new round moves to 0.1. A yoyo needs no reset, as it turns back from
        // where it is.
        if (loopType == LoopType::Restart) ResetChildren();
        lastLoop_ = loop;
    }
    MoveTo(local);
}

void SequenceCore::MoveTo(double position) {
    const bool forward = position >= position_;
    const auto visit = [&](Child& child) {
        if (killed) return;
        if (!child.tween) {
            if (forward && !child.fired && position >= child.start - kEpsilon) {
                // Marked before the call, as the callback may kill the sequence and so empty
                // children_.
                child.fired = true;
                Fire(child.callback);
            } else if (!forward && child.fired && position < child.start - kEpsilon) {
                child.fired = false;
            }
            return;
        }
        TweenCore& tween = *child.tween;
        if (tween.killed) return;
        if (!tween.TargetAlive()) {
            tween.Kill(false);
            return;
        }
        if (position < child.start - kEpsilon && !tween.captured) return;
        const double local = std::clamp(position - child.start, 0.0, tween.FullDuration());
        // A child past its end keeps the same clamped position and stops writing. `completed`
        // matters for a child of no length, which is at 0 both after a reset and at its end.
        if (tween.captured && local == tween.lastPosition &&
            (tween.completed || local < tween.FullDuration())) {
            return;  // nothing moved for this child
        }
        tween.GoTo(local);
    };
    if (forward) {
        for (std::size_t i = 0; i < children_.size() && !killed; ++i) visit(children_[i]);
    } else {
        for (std::size_t i = children_.size(); i-- > 0 && !killed;) visit(children_[i]);
    }
    position_ = position;
}

void SequenceCore::ResetChildren() {
    // Reverse order, so the earliest child's start value is the one left in place.
    for (std::size_t i = children_.size(); i-- > 0;) {
        Child& child = children_[i];
        child.fired = false;
        if (child.tween && !child.tween->killed) child.tween->ResetToStart();
    }
    position_ = 0.0;
}

void SequenceCore::RewindContent() {
    ResetChildren();
    // Otherwise the next step would see a change of round and play the old round's end first.
    lastLoop_ = 0;
}

void SequenceCore::KillContent() {
    auto children = std::move(children_);
    children_.clear();
    for (auto& child : children) {
        if (child.tween) child.tween->Kill(false);
    }
}

}  // namespace platform::tween::detail
