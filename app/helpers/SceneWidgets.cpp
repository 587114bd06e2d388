#include "app/helpers/SceneWidgets.h"

#include "app/helpers/SceneArt.h"
#include "platform/engine/GameObject.h"

namespace zorp::Project::Helper::SceneWidgets {

namespace engine = platform::engine;
namespace ui = platform::ui;

ui::RectTransform* Rect(const std::string& name, engine::Transform* parent, glm::vec2 size,
                        glm::vec2 position, glm::vec2 anchor) {
    ui::RectTransform* rect = ui::RectTransform::Create(name, parent);
    rect->Place(anchor, size, position);
    return rect;
}

ui::Image* Picture(ui::RectTransform* rect, const std::string& art, engine::Color fallback, bool raycast) {
    auto* image = rect->GameObject()->AddComponent<ui::Image>();
    SceneArt::Apply(*image, art, fallback);
    image->SetRaycastTarget(raycast);
    return image;
}

ui::Button* MakeButton(const std::string& name, engine::Transform* parent, glm::vec2 size, glm::vec2 position,
                       const std::string& art, engine::Color fallback, glm::vec2 anchor) {
    ui::RectTransform* rect = Rect(name, parent, size, position, anchor);
    auto* button = rect->GameObject()->AddComponent<ui::Button>();
    button->SetTargetGraphic(Picture(rect, art, fallback, true));
    return button;
}

}  // namespace zorp::Project::Helper::SceneWidgets
