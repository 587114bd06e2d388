#pragma once

#include <glm/vec3.hpp>
#include <memory>
#include <string>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Object.h"
#include "platform/engine/Sprite.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"

class LinkGameButtonGroup;

// One item button of a link-game column: a toggle to select it, an optional voice button, the
// item's text and picture, and where lines to it end.
class LinkGameButton : public platform::engine::Behaviour {
  public:
    static constexpr const char* kShowCanvasName = "Show";

    // Where lines end: the toggle's screen position in the "Show" canvas's reference units,
    // from the lower-left corner of the screen.
    void Init();
    void UpdateView(std::shared_ptr<platform::engine::Sprite> sprite, const std::string& text);

    platform::ui::Toggle* Toggle() const { return toggle_.Get(); }
    platform::ui::Button* Button() const { return button_.Get(); }
    LinkGameButton* LinkedButton() const { return linked_.Get(); }
    void SetLinkedButton(LinkGameButton* button) { linked_ = button; }

    int Index = 0;
    std::string Id;
    glm::vec3 LinePoint{0.0f};
    LinkGameButtonGroup* Group = nullptr;

  protected:
    void Awake() override;

  private:
    platform::engine::Handle<platform::ui::Toggle> toggle_;
    platform::engine::Handle<platform::ui::Button> button_;
    platform::engine::Handle<platform::ui::Text> _text;
    platform::engine::Handle<platform::ui::Image> _image;
    platform::engine::Handle<LinkGameButton> linked_;
};
