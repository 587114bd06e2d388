#include "app/helpers/PageModelObject.h"

#include <string>

#include "app/helpers/SceneArt.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

namespace zorp::Project::Helper {

namespace {
constexpr glm::vec2 kPictureSize{560.0f, 560.0f};
constexpr platform::engine::Color kWithoutArt{0.85f, 0.92f, 0.98f, 1.0f};
}  // namespace

platform::engine::GameObject* PageModelObject::Create(int page, platform::engine::Transform* parent) {
    const std::string number = std::to_string(page);
    auto* rect = platform::ui::RectTransform::Create("Model - " + number, parent);
    rect->Place({0.5f, 0.5f}, kPictureSize);
    auto* image = rect->GameObject()->AddComponent<platform::ui::Image>();
    image->SetRaycastTarget(false);
    image->SetPreserveAspect(true);
    SceneArt::Apply(*image, "record/model/page-" + number + ".png", kWithoutArt);
    return rect->GameObject();
}

}  // namespace zorp::Project::Helper
