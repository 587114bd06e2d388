/*
 * Gathers captured log entries into a bounded list of lines and writes them to a text label late
 * in each frame. LateUpdate and Lines both go through Collect, which drains the capture, so an
 * entry is taken over once whichever runs first.
 */
#include "platform/services/DebugConsole.h"

#include "platform/engine/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"

namespace platform::services {

engine::Template DebugConsole::MakeTemplate() {
    return engine::Template("DebugConsole", [] {
        auto* root = ui::RectTransform::Create("DebugConsole");
        auto* canvas = root->GameObject()->AddComponent<ui::Canvas>();
        canvas->SetSortingOrder(kSortingOrder);
        auto* console = root->GameObject()->AddComponent<DebugConsole>();
        auto* textRect = ui::RectTransform::Create("Log", root);
        textRect->Stretch();
        auto* label = textRect->GameObject()->AddComponent<ui::Text>();
        label->SetRaycastTarget(false);  // a console that shows must not swallow taps
        label->SetFontSize(12);
        console->text = label;
        return root->GameObject();
    });
}

void DebugConsole::Collect() {
    for (auto& entry : capture_.Entries()) {
        const char* prefix = entry.level == engine::LogLevel::Error     ? "[E] "
                             : entry.level == engine::LogLevel::Warning ? "[W] "
                                                                        : "";
        lines_.push_back(prefix + entry.message);
        // Checked after each push, so the list never ends above the limit: the 201st line drops
        // the oldest.
        if (lines_.size() > kMaxLines) lines_.pop_front();
    }
    capture_.Clear();
}

std::vector<std::string> DebugConsole::Lines() {
    Collect();
    return std::vector<std::string>(lines_.begin(), lines_.end());
}

void DebugConsole::LateUpdate() {
    // Collect before the early returns, so lines logged while the canvas is hidden are kept and
    // the capture does not pile up.
    Collect();
    ui::Text* label = text.Get();
    if (!label) return;
    const ui::Canvas* canvas = GetComponent<ui::Canvas>();
    if (canvas && !canvas->IsActiveAndEnabled()) return;
    std::string shown;
    for (const std::string& line : lines_) {
        shown += line;
        shown += '\n';
    }
    label->SetText(std::move(shown));
}

}  // namespace platform::services
