/*
 * Moves a value linearly to its target, one step per Update, and sends each change through Apply
 * to the image, the text and the stream. Setting a target gives its display the current value at
 * once.
 */
#include "platform/ui/Progressor.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/engine/Time.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace platform::ui {

void Progressor::SetValue(float value, bool instant) {
    target_ = std::clamp(value, 0.0f, 1.0f);
    if (instant || duration_ <= 0.0f) {
        animating_ = false;
        Apply(target_);
        return;
    }
    // Starts from the value shown now, so a new target in mid-animation causes no jump.
    from_ = value_;
    elapsed_ = 0.0f;
    animating_ = target_ != value_;
}

void Progressor::SetFillTarget(Image* image) {
    fill_ = image;
    if (image) image->SetFillAmount(value_);
}

void Progressor::SetTextTarget(Text* text) {
    text_ = text;
    if (text) text->SetText(std::to_string(static_cast<int>(std::lround(value_ * 100.0f))) + "%");
}

void Progressor::Update() {
    if (!animating_) return;
    elapsed_ += engine::Time::UnscaledDeltaTime();
    const float t = std::min(elapsed_ / duration_, 1.0f);
    // Cleared before Apply, so that a subscriber calling SetValue can start a new animation.
    if (t >= 1.0f) animating_ = false;
    Apply(from_ + (target_ - from_) * t);
}

void Progressor::Apply(float value) {
    if (value == value_) return;
    value_ = value;
    if (Image* image = fill_.Get()) image->SetFillAmount(value_);
    if (Text* text = text_.Get())
        text->SetText(std::to_string(static_cast<int>(std::lround(value_ * 100.0f))) + "%");
    changed_.OnNext(value_);
}

}  // namespace platform::ui
