/*
 * Funnels clicks and hold ticks into DoStep, the one place that clamps Value, refreshes the
 * buttons and the text and notifies listeners. Start runs a zero step first, so the display
 * matches Value before any input arrives. The subscriptions capture this and are gathered in
 * _bindings, which OnDestroy clears.
 */
#include "app/scenes/home/lock/Stepper.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/engine/Time.h"
#include "platform/rx/FrameStreams.h"

namespace zorp::Scene::Home::Lock {

using platform::rx::Unit;

void Stepper::Start() {
    DoStep(0);
    if (decrementButton) {
        decrementButton->OnClickAsObservable()
            .Subscribe([this](const Unit&) { StepDown(); })
            .AddTo(_bindings);
        SetButtonKeepDown(
            decrementButton.Get(), [this] { StepDown(); }, kHoldSeconds);
    }
    if (incrementButton) {
        incrementButton->OnClickAsObservable().Subscribe([this](const Unit&) { StepUp(); }).AddTo(_bindings);
        SetButtonKeepDown(
            incrementButton.Get(), [this] { StepUp(); }, kHoldSeconds);
    }
}

void Stepper::OnDestroy() {
    _bindings.Clear();
}

void Stepper::DoStep(int amount) {
    // Wide arithmetic: a written Value near the int limits must not overflow.
    const std::int64_t next = static_cast<std::int64_t>(Value) + amount;
    // A result out of range sticks at the nearer limit: from 60 a step of +1 gives 61 and is
    // stored as 60, and the increment button is then disabled below.
    Value = static_cast<int>(std::clamp<std::int64_t>(next, Minimum(), Maximum()));
    if (decrementButton) decrementButton->SetInteractable(Value > Minimum());
    if (incrementButton) incrementButton->SetInteractable(Value < Maximum());
    if (displayText) displayText->SetText(std::to_string(Value));
    onValueChanged.OnNext(Value);
}

void Stepper::SetButtonKeepDown(platform::ui::Button* btn, std::function<void()> action, float duration) {
    if (!btn) return;
    // Press time of the running cycle; negative while no press is held.
    auto pressedAt = std::make_shared<double>(-1.0);
    btn->OnPointerDownAsObservable()
        .Subscribe([pressedAt](const platform::ui::PointerEventData&) {
            *pressedAt = platform::engine::Time::Scaled();
        })
        .AddTo(_bindings);
    btn->OnPointerUpAsObservable()
        .Subscribe([pressedAt](const platform::ui::PointerEventData&) { *pressedAt = -1.0; })
        .AddTo(_bindings);
    // The interval ticks whether or not the button is held; pressedAt, shared by the three
    // callbacks, decides if a tick acts.
    platform::rx::Interval(kTickSeconds)
        .Subscribe([pressedAt, action = std::move(action), duration](std::int64_t) {
            if (*pressedAt < 0.0) return;
            // A press at 10.0 with a duration of 0.5 first acts on a tick at 10.5; the tiny
            // tolerance keeps rounding from costing it that tick.
            if (platform::engine::Time::Scaled() - *pressedAt + 1e-9 < duration) return;
            action();
        })
        .AddTo(_bindings);
}

}  // namespace zorp::Scene::Home::Lock
