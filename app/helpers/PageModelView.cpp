/*
 * Shows a page's 3D model as a picture inside a UI rectangle. Create makes the rectangle and its
 * view, and BuildStage sets up a separate stage with the model and a camera of its own. LateUpdate
 * renders that camera and copies the pixels into the texture behind the image's sprite. The stage
 * is not a child of the rectangle, so the enable, disable and destroy handlers carry the
 * rectangle's state over to it.
 */
#include "app/helpers/PageModelView.h"

#include <string>
#include <utility>

#include "app/scenes/show/ShowContent.h"
#include "platform/engine/RenderTexture.h"
#include "platform/engine/Sprite.h"
#include "platform/ui/RectTransform.h"

namespace zorp::Project::Helper {
namespace {

using platform::engine::GameObject;

// Stages lie far below the scenes and apart, so no other camera or stage sees them.
constexpr float kStageDepth = -10000.0f;
// Pages 1 and 2 stand at x 100 and 200, well beyond the stage camera's far plane of 10.
constexpr float kStageSpacing = 100.0f;

// A layer belongs to a single object, so the whole subtree is walked; a part left out would be
// missed by the camera's culling mask.
void SetLayerDeep(GameObject& object, int layer) {
    object.SetLayer(layer);
    for (auto* child : object.Transform()->Children()) SetLayerDeep(*child->GameObject(), layer);
}

}  // namespace

GameObject* PageModelView::Create(int page, platform::engine::Transform* parent, glm::vec2 size) {
    auto* rect = platform::ui::RectTransform::Create("Model - " + std::to_string(page), parent);
    rect->Place({0.5f, 0.5f}, size);
    auto* view = rect->GameObject()->AddComponent<PageModelView>();
    view->BuildStage(page);
    return rect->GameObject();
}

void PageModelView::BuildStage(int page) {
    platform::engine::GameObject* stage =
        platform::engine::GameObject::Create("Model Stage - " + std::to_string(page));
    stage->Transform()->SetPosition({kStageSpacing * static_cast<float>(page), kStageDepth, 0.0f});
    // Stored before the model is made, so that OnDestroy also removes a stage that stayed empty.
    stage_ = stage;
    platform::engine::GameObject* model = Scene::Show::ShowContent::MakePageModel(page, stage->Transform());
    if (!model) {
        // No animal for this page: nothing to film.
        stage->SetActive(false);
        // model_, camera_ and picture_ stay empty, which keeps OnEnable from waking the stage and
        // LateUpdate from rendering.
        return;
    }
    model_ = model;
    SetLayerDeep(*model, kStageLayer);

    // Seen from the page's bottom edge, a little above, as a child looks at the page on a table.
    platform::engine::GameObject* cameraObject =
        platform::engine::GameObject::Create("Camera", stage->Transform());
    cameraObject->Transform()->SetLocalPosition({0.0f, 0.42f, -1.05f});
    // The target is a world position, hence the stage's own position is added. The view drops 0.39
    // over a distance of 1.05, about 20 degrees downwards.
    cameraObject->Transform()->LookAt(stage->Transform()->Position() + glm::vec3(0.0f, 0.03f, 0.0f));
    auto* camera = cameraObject->AddComponent<platform::engine::Camera>();
    // The mask has one bit per layer, so this camera draws the model's layer alone.
    camera->SetCullingMask(1 << kStageLayer);
    camera->SetClearFlags(platform::engine::CameraClearFlags::SolidColor);
    // Zero alpha leaves the area around the model transparent, so the page shows through.
    camera->SetBackgroundColor({0.0f, 0.0f, 0.0f, 0.0f});
    camera->SetFieldOfView(40.0f);
    camera->SetNearClipPlane(0.1f);
    camera->SetFarClipPlane(10.0f);
    camera->CreateTargetTexture(kResolution, kResolution, 16);
    // Filmed here, once a frame while the rectangle shows, not with the scene's cameras.
    camera->SetEnabled(false);
    camera_ = camera;

    picture_ = std::make_shared<platform::engine::Texture2D>(kResolution, kResolution,
                                                             platform::engine::TextureFormat::RGBA32, false);
    auto* image = GameObject()->AddComponent<platform::ui::Image>();
    // Touches pass through the picture to whatever lies beneath it.
    image->SetRaycastTarget(false);
    image->SetPreserveAspect(true);
    image->SetSprite(platform::engine::Sprite::Create(
        picture_, platform::engine::Rect(0.0f, 0.0f, static_cast<float>(kResolution),
                                         static_cast<float>(kResolution))));
    image_ = image;
}

void PageModelView::OnEnable() {
    // Both handles are tested because the view is added before BuildStage fills them, and because
    // a stage without a model must stay inactive.
    if (stage_ && model_) stage_->SetActive(true);
}

void PageModelView::OnDisable() {
    if (stage_) stage_->SetActive(false);
}

void PageModelView::OnDestroy() {
    // Nothing else would remove the stage, as it does not hang below this object.
    if (stage_) platform::engine::GameObject::Destroy(stage_.Get());
}

void PageModelView::LateUpdate() {
    platform::engine::Camera* camera = camera_.Get();
    if (!camera || !picture_) return;
    camera->Render();
    const auto& target = camera->TargetTexture();
    if (!target) return;
    const auto pixels = std::as_const(*target).Pixels();
    // The copy needs exactly one value per pixel of picture_; with any other count, the last
    // picture stays up.
    if (pixels.size() != static_cast<std::size_t>(kResolution) * kResolution) return;
    picture_->SetPixels32(pixels);
    picture_->Apply(false);
}

}  // namespace zorp::Project::Helper
