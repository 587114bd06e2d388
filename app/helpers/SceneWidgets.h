#pragma once

#include <glm/vec2.hpp>
#include <string>

#include "platform/engine/Color.h"
#include "platform/engine/Transform.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

namespace zorp::Project::Helper::SceneWidgets {

// The small builders the book scenes (Record, Story) lay out their canvases with.

// A rectangle of `size` at `position` from `anchor` of its parent.
platform::ui::RectTransform* Rect(const std::string& name, platform::engine::Transform* parent,
                                  glm::vec2 size, glm::vec2 position, glm::vec2 anchor = {0.5f, 0.5f});
// The scene art on the rectangle (or `fallback` as a plain fill when the build lacks it).
platform::ui::Image* Picture(platform::ui::RectTransform* rect, const std::string& art,
                             platform::engine::Color fallback, bool raycast = false);
// A button whose picture is its target graphic.
platform::ui::Button* MakeButton(const std::string& name, platform::engine::Transform* parent, glm::vec2 size,
                                 glm::vec2 position, const std::string& art, platform::engine::Color fallback,
                                 glm::vec2 anchor = {0.5f, 0.5f});

// The printed page as both book scenes show it: the page picture with its sliding view, and the
// containers of its decoration variants (backgrounds, titles, the six icons), each filled with its
// pictures and named as the decoration views and controllers look them up.
struct BookPage {
    platform::ui::RectTransform* page = nullptr;
    platform::ui::RectTransform* backgrounds = nullptr;
    platform::ui::RectTransform* titles = nullptr;
    platform::ui::RectTransform* icons = nullptr;
};
BookPage MakeBookPage(const std::string& name, int number, platform::engine::Transform* container,
                      float slideSeconds);

}  // namespace zorp::Project::Helper::SceneWidgets
