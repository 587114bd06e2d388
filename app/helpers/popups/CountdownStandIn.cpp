/*
 * Runs the count as one tween sequence, started in OnEnable and killed in OnDisable. Its callbacks
 * reach the component through a handle and do nothing once that yields null.
 */
#include "app/helpers/popups/CountdownStandIn.h"

#include "platform/engine/GameObject.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/UIView.h"

namespace zorp::Project::Helper {

namespace engine = platform::engine;
namespace ui = platform::ui;

void CountdownStandIn::ShowOnly(const engine::Handle<ui::Image>& digit) {
    // Digits are compared by address, so the argument must be one of the three fields itself; the
    // temporary passed at the end matches none and switches all of them off.
    for (const auto* each : {&num3, &num2, &num1}) {
        if (ui::Image* image = each->Get()) image->SetEnabled(each == &digit);
    }
}

void CountdownStandIn::OnEnable() {
    sequence_.Kill();
    ShowOnly(num3);
    const engine::Handle<CountdownStandIn> self(this);
    auto at = [self](const engine::Handle<ui::Image> CountdownStandIn::*digit) {
        return [self, digit] {
            if (CountdownStandIn* count = self.Get()) count->ShowOnly(count->*digit);
        };
    };
    sequence_ = platform::tween::Tweens::NewSequence();
    sequence_.AppendInterval(kDuration)
        .InsertCallback(1.2f, at(&CountdownStandIn::num2))
        .InsertCallback(2.2f, at(&CountdownStandIn::num1))
        .SetTarget(this)
        .OnComplete([self] {
            CountdownStandIn* count = self.Get();
            if (!count) return;
            count->ShowOnly({});
            if (auto* view = count->GetComponentInParent<ui::UIView>()) view->Hide();
        });
}

void CountdownStandIn::OnDisable() {
    sequence_.Kill();
}

}  // namespace zorp::Project::Helper
