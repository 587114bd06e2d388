#pragma once

#include <memory>
#include <string>

#include "platform/engine/GameObject.h"
#include "platform/engine/Screen.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/Texture2D.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/testing/UiTester.h"
#include "tests/support/FrameDriver.h"

namespace uitest {

namespace ui = platform::ui;
namespace engine = platform::engine;

// A 1000 x 2000 screen with overlay canvases whose units are screen pixels.
class UiTest : public testsupport::FrameTest {
  protected:
    void SetUp() override {
        FrameTest::SetUp();
        engine::Screen::SetSize(1000, 2000);
    }

    static ui::Canvas* MakeCanvas(const std::string& name = "Canvas", int sortingOrder = 0) {
        ui::RectTransform* rect = ui::RectTransform::Create(name);
        auto* canvas = rect->GameObject()->AddComponent<ui::Canvas>();
        canvas->SetSortingOrder(sortingOrder);
        return canvas;
    }

    // An element of `size` whose centre is at `center` (screen pixels on the 1000 x 2000 screen).
    static ui::RectTransform* MakeRect(const std::string& name, engine::Transform* parent, glm::vec2 center,
                                       glm::vec2 size) {
        ui::RectTransform* rect = ui::RectTransform::Create(name, parent);
        rect->Place({0.5f, 0.5f}, size);
        rect->SetPosition({center.x, center.y, 0.0f});  // on a scale-1 overlay, world is screen
        return rect;
    }

    template <class T = ui::Image>
    static T* Make(const std::string& name, engine::Transform* parent, glm::vec2 center, glm::vec2 size) {
        return MakeRect(name, parent, center, size)->GameObject()->AddComponent<T>();
    }

    // A texture whose left half is transparent and right half opaque.
    static std::shared_ptr<engine::Sprite> HalfTransparentSprite() {
        auto texture = std::make_shared<engine::Texture2D>(4, 4);
        for (int y = 0; y < 4; ++y) {
            for (int x = 0; x < 4; ++x) texture->SetPixel(x, y, {1.0f, 1.0f, 1.0f, x < 2 ? 0.0f : 1.0f});
        }
        return engine::Sprite::Create(texture, {0, 0, 4, 4});
    }

    ui::testing::UiTester user;
};

}  // namespace uitest
