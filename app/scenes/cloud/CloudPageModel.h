#pragma once

#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"

namespace zorp::Scene::Cloud {

// The model shown with page `page` in the capture view, made under `parent`. For now the page
// stands alone and its model is an empty placeholder; the page's animal (wearing the stored skin)
// goes here once it exists.
platform::engine::GameObject* MakePageModel(int page, platform::engine::Transform* parent);

}  // namespace zorp::Scene::Cloud
