/*
 * Builds images, texts and buttons as new children of a given parent, each placed by anchor, size
 * and position before its component is added. Images and texts ignore raycasts, so that decoration
 * does not catch taps meant for what lies beneath. A button starts as such an image and has its
 * raycasts switched back on.
 */
#include "app/games/GameUi.h"

#include "platform/engine/GameObject.h"
#include "platform/ui/Button.h"

namespace zorp::Games {

using namespace platform;

ui::Image* GameUi::MakeImage(ui::RectTransform* parent, const std::string& name, glm::vec2 anchor,
                             glm::vec2 size, glm::vec2 position, engine::Color color,
                             std::shared_ptr<engine::Sprite> sprite) {
    ui::RectTransform* rect = ui::RectTransform::Create(name, parent);
    rect->Place(anchor, size, position);
    auto* image = rect->GameObject()->AddComponent<ui::Image>();
    image->SetColor(color);
    image->SetSprite(std::move(sprite));
    image->SetPreserveAspect(true);
    image->SetRaycastTarget(false);
    return image;
}

ui::Text* GameUi::MakeText(ui::RectTransform* parent, const std::string& name, glm::vec2 anchor,
                           glm::vec2 size, glm::vec2 position, int fontSize) {
    ui::RectTransform* rect = ui::RectTransform::Create(name, parent);
    rect->Place(anchor, size, position);
    auto* text = rect->GameObject()->AddComponent<ui::Text>();
    text->SetFontSize(fontSize);
    text->SetAlignment(ui::TextAnchor::MiddleCenter);
    text->SetRaycastTarget(false);
    return text;
}

ui::UIButton* GameUi::MakeButton(ui::RectTransform* parent, const std::string& name, glm::vec2 anchor,
                                 glm::vec2 size, glm::vec2 position, engine::Color color,
                                 std::shared_ptr<engine::Sprite> sprite) {
    ui::Image* image = MakeImage(parent, name, anchor, size, position, color, std::move(sprite));
    // MakeImage has just switched this off; without it the button's picture would take no taps.
    image->SetRaycastTarget(true);
    auto* button = image->GameObject()->AddComponent<ui::Button>();
    button->SetTargetGraphic(image);
    // Image, Button and UIButton all sit on one game object, so the returned UIButton also leads
    // to the other two.
    return image->GameObject()->AddComponent<ui::UIButton>();
}

}  // namespace zorp::Games
