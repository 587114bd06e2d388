#include "app/scenes/home/HomeSceneData.h"

#include "platform/engine/SceneManager.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

namespace zorp::Scene::Home {

void HomeSceneData::Register() {
    platform::engine::SceneManager::RegisterScene(kSceneName, [](platform::engine::Scene&) {
        using namespace platform::ui;
        RectTransform* canvasRect = RectTransform::Create("HomeCanvas");
        canvasRect->GameObject()->AddComponent<Canvas>();
        canvasRect->GameObject()->AddComponent<CanvasScaler>();
        RectTransform* background = RectTransform::Create("Background", canvasRect);
        background->Stretch();
        background->GameObject()->AddComponent<Image>()->SetColor({0.93f, 1.0f, 0.9f, 1.0f});
    });
}

}  // namespace zorp::Scene::Home
