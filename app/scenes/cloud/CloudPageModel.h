#pragma once

#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"

namespace zorp::Scene::Cloud {

// The model shown with page `page` in the capture view, made under `parent`: the page's animal
// wearing its stored skin, drawn over the page so the capture holds both.
platform::engine::GameObject* MakePageModel(int page, platform::engine::Transform* parent);

}  // namespace zorp::Scene::Cloud
