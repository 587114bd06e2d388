#include "app/scenes/cloud/CloudPageModel.h"

#include <string>

namespace zorp::Scene::Cloud {

platform::engine::GameObject* MakePageModel(int page, platform::engine::Transform* parent) {
    return platform::engine::GameObject::Create("Model - " + std::to_string(page), parent);
}

}  // namespace zorp::Scene::Cloud
