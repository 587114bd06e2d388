#include "app/games/link/LinkGameButton.h"

#include <algorithm>

#include "platform/engine/Camera.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Screen.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasScaler.h"

void LinkGameButton::Awake() {
    toggle_ = GameObject()->GetComponentInChildren<platform::ui::Toggle>(true);
    button_ = GameObject()->GetComponentInChildren<platform::ui::Button>(true);
    _text = GameObject()->GetComponentInChildren<platform::ui::Text>(true);
    for (auto* image : GameObject()->GetComponentsInChildren<platform::ui::Image>(true)) {
        if (image->GameObject()->Name() == "Image") {
            _image = image;
            break;
        }
    }
}

void LinkGameButton::Init() {
    platform::ui::Canvas* canvas = nullptr;
    if (auto* show = platform::engine::GameObject::Find(kShowCanvasName))
        canvas = show->GetComponent<platform::ui::Canvas>();
    // Off the Show scene (a harness), the canvas the button is drawn on stands in for it.
    if (!canvas) canvas = platform::ui::Canvas::Of(*this);
    if (canvas) canvas = canvas->RootCanvas();
    const glm::vec3 p = toggle_ ? toggle_->Transform()->Position() : Transform()->Position();
    float f = 1.0f;
    if (auto* scaler = canvas ? canvas->GameObject()->GetComponent<platform::ui::CanvasScaler>() : nullptr) {
        const glm::vec2 reference = scaler->ReferenceResolution();
        f = std::max(reference.x / static_cast<float>(platform::engine::Screen::Width()),
                     reference.y / static_cast<float>(platform::engine::Screen::Height()));
    }
    platform::engine::Camera* camera = canvas ? canvas->WorldCamera() : nullptr;
    // A canvas without a camera has its world in screen pixels already. With one, the toggle is
    // projected where it lies: flattened to z = 0 it would sit in the plane of a camera at the origin.
    const glm::vec3 q = camera ? camera->WorldToScreenPoint(p) : glm::vec3(p.x, p.y, 0.0f);
    LinePoint = {f * q.x, f * q.y, q.z};
}

void LinkGameButton::UpdateView(std::shared_ptr<platform::engine::Sprite> sprite, const std::string& text) {
    if (_image) _image->SetSprite(std::move(sprite));
    if (_text) _text->SetText(text);
}
