#pragma once

#include <functional>
#include <glm/vec2.hpp>
#include <memory>
#include <string>
#include <vector>

#include "app/core/ProjectInstaller.h"
#include "app/core/ProjectPresenter.h"
#include "app/core/ProjectSettingsInstaller.h"
#include "app/helpers/popups/PopupTemplates.h"
#include "app/scenes/loading/LoadingSceneData.h"
#include "platform/async/ThreadPool.h"
#include "platform/di/ProjectContext.h"
#include "platform/di/SignalBus.h"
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

// The app's project context built from the packaged settings, with the popup templates and the
// loading scene registered, as the binary has them.
class ProjectFlowTest : public SceneFlowTest {
  protected:
    void SetUp() override {
        SceneFlowTest::SetUp();
        zorp::Project::Helper::PopupTemplates::RegisterAll();
        zorp::Scene::Loading::LoadingSceneData::Register();
    }
    void TearDown() override {
        platform::async::ThreadPool::Get().WaitIdle();
        SceneFlowTest::TearDown();
    }
    // `adjust` may change the settings records before they are bound.
    void BuildProject(const std::function<void(zorp::Project::ProjectSettingsInstaller&)>& adjust = {}) {
        auto settings = std::make_unique<zorp::Project::ProjectSettingsInstaller>();
        if (adjust) adjust(*settings);
        auto& project = platform::di::ProjectContext::Get();
        project.AddInstaller(std::move(settings));
        project.AddInstaller(std::make_unique<zorp::Project::ProjectInstaller>());
        project.Build();
    }
    template <class T>
    static T& Resolve() {
        return platform::di::ProjectContext::Get().GetContainer().Resolve<T>();
    }
    // Lets the page load's workers finish and delivers their results.
    void FinishWork(int frames = 3) {
        for (int i = 0; i < frames; ++i) {
            platform::async::ThreadPool::Get().WaitIdle();
            Frames(1);
        }
    }
    // Popups of that name that exist now.
    static int PopupCount(const std::string& name) {
        int count = 0;
        for (auto* popup : platform::engine::FindObjectsOfType<platform::ui::UIPopup>(true)) {
            if (popup->PopupName() == name) ++count;
        }
        return count;
    }
    static platform::ui::UIPopup* FindPopup(const std::string& name) {
        for (auto* popup : platform::engine::FindObjectsOfType<platform::ui::UIPopup>(true)) {
            if (popup->PopupName() == name) return popup;
        }
        return nullptr;
    }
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
