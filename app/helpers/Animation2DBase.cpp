/*
 * Steps a frame index on a repeating timer, while Update redraws the current frame. Play replaces
 * any timer already running.
 */
#include "app/helpers/Animation2DBase.h"

#include "platform/ui/Invoker.h"

using platform::ui::Invoker;

void Animation2DBase::Play(bool reverse_, bool loop_, bool restart) {
    paused = false;
    reverse = reverse_;
    loop = loop_;
    Invoker::CancelInvoke(*this, kStepName);
    if (restart) id = 0;
    Invoker::InvokeRepeating(
        *this, kStepName, [this] { PlayAnimation(); }, startIn, speed);
}

void Animation2DBase::Pause() {
    // The timer keeps running while paused; its steps return early, so the index is kept for
    // Resume.
    paused = true;
}

void Animation2DBase::Resume() {
    paused = false;
}

void Animation2DBase::PlayAnimation() {
    if (paused) {
        isPlaying = false;
        return;
    }
    isPlaying = true;
    // No frames: nothing to step through (the scene data should give at least one).
    const int last = static_cast<int>(frames.size()) - 1;
    if (last < 0) {
        End();
        return;
    }
    // A reverse run goes up and back, holding the last frame for one extra step. Three frames from
    // index 0 give 1, 2, 2, 1, 0, and the next step ends the run or, when looping, turns it round.
    if (reverse) {
        if (!reversing) {
            if (id < last) {
                ++id;
            } else {
                reversing = true;
            }
        } else if (id > 0) {
            --id;
        } else {
            reversing = false;
            if (!loop) {
                End();
                return;
            }
        }
    } else if (id < last) {
        ++id;
    } else if (loop) {
        id = 0;
    } else {
        End();
        return;
    }
    ShowCurrent();
}

void Animation2DBase::End() {
    // With isPlaying false nothing more is drawn, so the last frame shown stays.
    isPlaying = false;
    Invoker::CancelInvoke(*this, kStepName);
}

void Animation2DBase::ShowCurrent() {
    if (!isPlaying || !HasTarget() || frames.empty()) return;
    // Frames handed over later may be fewer than the index reached.
    ShowOnTarget(frames[id < frames.size() ? id : frames.size() - 1]);
}

void Animation2DBase::Start() {
    TakeTarget();
    if (automaticallyStart) Play(autoStartReverse, autoStartLoop, false);
}

void Animation2DBase::Update() {
    ShowCurrent();
}
