#pragma once

#include <glm/vec2.hpp>
#include <memory>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Camera.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Texture2D.h"
#include "platform/engine/Transform.h"
#include "platform/ui/Image.h"

namespace zorp::Project::Helper {

// A page's animal shown inside a UI rectangle. The screen canvases draw over every camera, so the
// animal stands on a stage of its own far from the scene, is filmed by the stage's camera into a
// render texture each frame the rectangle is active, and the picture is the rectangle's image.
class PageModelView : public platform::engine::Behaviour {
  public:
    static constexpr int kStageLayer = 30;
    static constexpr int kResolution = 256;

    // The UI rectangle "Model - <page>" of `size` centred in `parent`, showing the animal of page
    // `page` (1-based) wearing its stored skin; an empty rectangle when the page has no animal.
    static platform::engine::GameObject* Create(int page, platform::engine::Transform* parent,
                                                glm::vec2 size);

    // Null when the page has no animal.
    platform::engine::GameObject* Model() const { return model_.Get(); }
    // The last picture of the animal (transparent around it).
    const std::shared_ptr<platform::engine::Texture2D>& Picture() const { return picture_; }

  protected:
    void OnEnable() override;
    void LateUpdate() override;
    void OnDisable() override;
    void OnDestroy() override;

  private:
    void BuildStage(int page);

    platform::engine::Handle<platform::engine::GameObject> stage_;
    platform::engine::Handle<platform::engine::GameObject> model_;
    platform::engine::Handle<platform::engine::Camera> camera_;
    platform::engine::Handle<platform::ui::Image> image_;
    std::shared_ptr<platform::engine::Texture2D> picture_;
};

}  // namespace zorp::Project::Helper
