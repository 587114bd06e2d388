#include "app/scenes/cloud/CloudPageModel.h"

#include "app/helpers/PageModelView.h"

namespace zorp::Scene::Cloud {

namespace {
// The animal stands in the middle of the 4:3 page, as tall as the page.
constexpr glm::vec2 kModelSize{720.0f, 720.0f};
}  // namespace

platform::engine::GameObject* MakePageModel(int page, platform::engine::Transform* parent) {
    return Project::Helper::PageModelView::Create(page, parent, kModelSize);
}

}  // namespace zorp::Scene::Cloud
