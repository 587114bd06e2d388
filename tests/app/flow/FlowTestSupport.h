#pragma once

#include <glm/vec2.hpp>
#include <string>
#include <vector>

#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneManager.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "tests/support/FrameDriver.h"

namespace flowtest {

// A frame test that registers empty scenes by name and remembers the order they loaded in.
class SceneFlowTest : public testsupport::FrameTest {
  protected:
    void SetUp() override {
        FrameTest::SetUp();
        platform::engine::SceneManager::AddSceneLoadedListener(
            [this](platform::engine::Scene& scene, platform::engine::LoadSceneMode) {
                loads.push_back(scene.Name());
            });
    }
    static void RegisterEmpty(const std::string& name) {
        platform::engine::SceneManager::RegisterScene(
            name, [name](platform::engine::Scene&) { platform::engine::GameObject::Create(name + "Root"); });
    }
    static bool IsLoaded(const std::string& name) {
        return platform::engine::SceneManager::GetSceneByName(name) != nullptr;
    }

    std::vector<std::string> loads;
};

// A screen-covering overlay canvas.
inline platform::engine::Transform* MakeCanvas(const std::string& name) {
    auto* canvas = platform::ui::RectTransform::Create(name);
    canvas->GameObject()->AddComponent<platform::ui::Canvas>();
    return canvas;
}

// A button of 200 x 100 pixels centred at `centre` (pixels from the lower-left corner of the
// screen-covering element it is placed under).
inline platform::ui::Button* MakeButton(const std::string& name, glm::vec2 centre,
                                        platform::engine::Transform* parent) {
    auto* rect = platform::ui::RectTransform::Create(name, parent);
    rect->SetAnchors({0.0f, 0.0f}, {0.0f, 0.0f});
    rect->SetSize({200.0f, 100.0f});
    rect->SetAnchoredPosition(centre);
    rect->GameObject()->AddComponent<platform::ui::Image>();
    return rect->GameObject()->AddComponent<platform::ui::Button>();
}

}  // namespace flowtest
