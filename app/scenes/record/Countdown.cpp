/*
 * Builds a single tween sequence in Awake and reuses it for the component's whole life. Enabling
 * restarts it, disabling rewinds it and destruction kills it, so Awake has to run before the other
 * three. On completion it looks up the enclosing UIView and hides it.
 */
#include "app/scenes/record/Countdown.h"

#include "platform/tween/Tweens.h"
#include "platform/ui/UIView.h"

namespace zorp::Scene::Record::Component {

namespace engine = platform::engine;
namespace tween = platform::tween;
namespace ui = platform::ui;

namespace {
constexpr float kGrow = 1.0f;
constexpr float kShrink = 0.2f;
constexpr float kPeak = 1.2f;
}  // namespace

void Countdown::Awake() {
    for (const auto* digit : {&num3, &num2, &num1}) {
        if (ui::Image* image = digit->Get()) image->Transform()->SetLocalScale(glm::vec3(0.0f));
    }
    _sequence = tween::Tweens::NewSequence();
    float shrinkAt = 1.0f;
    for (const auto* digit : {&num3, &num2, &num1}) {
        engine::Transform* transform = digit->Get() ? digit->Get()->Transform() : nullptr;
        _sequence.Append(tween::Tweens::Scale(transform, kPeak, kGrow).SetEase(tween::Ease::OutBack));
        // Insert takes an absolute time, so the shrinks start at 1, 2 and 3 s; the last ends at 3
        // + 0.2 = 3.2 s, which matches Duration.
        _sequence.Insert(shrinkAt,
                         tween::Tweens::Scale(transform, 0.0f, kShrink).SetEase(tween::Ease::OutQuad));
        shrinkAt += 1.0f;
    }
    const engine::Handle<Countdown> self(this);
    // Auto-kill is off because OnEnable restarts this same sequence after it has completed.
    _sequence.SetAutoKill(false).SetTarget(this).OnComplete([self] {
        Countdown* count = self.Get();
        if (!count) return;
        if (auto* view = count->GetComponentInParent<ui::UIView>()) view->Hide();
    });
    _sequence.Pause();
}

void Countdown::OnEnable() {
    _sequence.Restart();
}

void Countdown::OnDisable() {
    _sequence.Rewind();
}

void Countdown::OnDestroy() {
    _sequence.Kill();
}

}  // namespace zorp::Scene::Record::Component
