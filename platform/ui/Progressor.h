#pragma once

#include "platform/engine/Behaviour.h"
#include "platform/engine/Object.h"
#include "platform/rx/Observable.h"

namespace platform::ui {

class Image;
class Text;

// A progress indicator: a value from 0 to 1 that moves to each new target at once or, animated,
// at a steady pace over the animation duration (unscaled time). Every change of the value is
// reported and shown on its targets: an image's fill amount and a text with the whole percent.
class Progressor : public engine::Behaviour {
  public:
    float Value() const { return value_; }
    float TargetValue() const { return target_; }
    // Clamped to 0..1.
    void SetValue(float value, bool instant = false);
    float AnimationDuration() const { return duration_; }
    void SetAnimationDuration(float seconds) { duration_ = seconds; }

    void SetFillTarget(Image* image);
    void SetTextTarget(Text* text);

    rx::Observable<float> OnValueChanged() const { return changed_.AsObservable(); }

  protected:
    void Update() override;

  private:
    void Apply(float value);

    float value_ = 0.0f;
    float target_ = 0.0f;
    float from_ = 0.0f;
    float elapsed_ = 0.0f;
    bool animating_ = false;
    float duration_ = 0.2f;
    engine::Handle<Image> fill_;
    engine::Handle<Text> text_;
    rx::Subject<float> changed_;
};

}  // namespace platform::ui
