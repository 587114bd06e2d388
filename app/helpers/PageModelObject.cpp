/*
 * Creates a page's model object by passing page and parent to PageModelView with one fixed size,
 * in the parent's units.
 */
#include "app/helpers/PageModelObject.h"

#include "app/helpers/PageModelView.h"

namespace zorp::Project::Helper {

namespace {
constexpr glm::vec2 kPictureSize{560.0f, 560.0f};
}  // namespace

platform::engine::GameObject* PageModelObject::Create(int page, platform::engine::Transform* parent) {
    return PageModelView::Create(page, parent, kPictureSize);
}

}  // namespace zorp::Project::Helper
