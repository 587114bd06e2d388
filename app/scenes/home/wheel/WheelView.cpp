/*
 * Turns clicks on the wheel's child buttons into scene names, read from the names of the button
 * objects. Awake collects the buttons, Start subscribes to them, and each usable name is passed on
 * through _sceneButtonClicked, without checking here that such a scene exists.
 */
#include "app/scenes/home/wheel/WheelView.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"

namespace zorp::Scene::Home::Wheel {

namespace {

std::string_view Trim(std::string_view text) {
    const auto space = [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
    };
    while (!text.empty() && space(text.front())) text.remove_prefix(1);
    while (!text.empty() && space(text.back())) text.remove_suffix(1);
    // The result still points into the caller's characters, so SceneNameOf copies it into a
    // string.
    return text;
}

}  // namespace

// Takes the trimmed text between the first and second dash, or up to the end if there is only one:
// "Button - Games - 2" gives "Games". No dash gives nullopt, and "A--B" gives an empty string.
std::optional<std::string> WheelView::SceneNameOf(std::string_view objectName) {
    const std::size_t first = objectName.find('-');
    if (first == std::string_view::npos) return std::nullopt;
    std::string_view rest = objectName.substr(first + 1);
    const std::size_t second = rest.find('-');
    if (second != std::string_view::npos) rest = rest.substr(0, second);
    return std::string(Trim(rest));
}

void WheelView::Awake() {
    _buttons.clear();
    for (auto* button : GetComponentsInChildren<platform::ui::Button>(true)) {
        if (button->GameObject() == GameObject()) continue;  // below the view's object only
        _buttons.emplace_back(button);
    }
}

void WheelView::Start() {
    for (auto& handle : _buttons) {
        if (!handle) continue;
        // The click handler keeps its own handle and tests it again, since the button may be gone
        // by then.
        platform::engine::Handle<platform::ui::Button> button = handle;
        handle->OnClickAsObservable()
            .Subscribe([this, button](const platform::rx::Unit&) {
                if (button) OnButtonClicked(*button);
            })
            .AddTo(_clicks);
    }
}

void WheelView::OnDestroy() {
    _clicks.Clear();
}

void WheelView::OnButtonClicked(platform::ui::Button& button) {
    const std::string& name = button.GameObject()->Name();
    const std::optional<std::string> scene = SceneNameOf(name);
    // A missing dash and an empty name are treated alike: a warning, and nothing is emitted.
    if (!scene || scene->empty()) {
        platform::engine::Log::Warning("WheelView: the button '" + name + "' names no scene");
        return;
    }
    _sceneButtonClicked.OnNext(*scene);
}

void WheelView::SetCloudButtonInteractable(bool value) {
    if (cloudButton) cloudButton->SetInteractable(value);
}

}  // namespace zorp::Scene::Home::Wheel
