/*
 * Declares static helpers that scene-building code calls to add a picture, a text or a button
 * under an existing rect. Each returns the component it added, so the caller can go on setting it
 * up; its game object is reached through that component.
 */
#pragma once

#include <glm/vec2.hpp>
#include <memory>
#include <string>

#include "platform/engine/Color.h"
#include "platform/engine/Sprite.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIButton.h"

namespace zorp::Games {

// The few UI pieces the games' scene builders put together.
class GameUi {
  public:
    // There is no state to hold, so no instance can be made.
    GameUi() = delete;

    // The sprite is optional: without one the image gets just its colour.
    static platform::ui::Image* MakeImage(platform::ui::RectTransform* parent, const std::string& name,
                                          glm::vec2 anchor, glm::vec2 size, glm::vec2 position,
                                          platform::engine::Color color,
                                          std::shared_ptr<platform::engine::Sprite> sprite = nullptr);
    // The text comes back centred but without words; the caller sets them.
    static platform::ui::Text* MakeText(platform::ui::RectTransform* parent, const std::string& name,
                                        glm::vec2 anchor, glm::vec2 size, glm::vec2 position, int fontSize);
    // An image that takes taps, with the framework's button on top.
    static platform::ui::UIButton* MakeButton(platform::ui::RectTransform* parent, const std::string& name,
                                              glm::vec2 anchor, glm::vec2 size, glm::vec2 position,
                                              platform::engine::Color color,
                                              std::shared_ptr<platform::engine::Sprite> sprite = nullptr);
};

}  // namespace zorp::Games
