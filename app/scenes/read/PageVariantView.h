#pragma once

#include "app/core/PageValueAsset.h"
#include "platform/engine/Transform.h"

namespace zorp::Scene::Read::Page {

// The child of `container` at the chosen position active, every other one inactive. Shared by the
// views that show a decoration chosen in the Record scene (background, title).
void ShowChosenVariant(Project::SO::PageValueAsset& data, platform::engine::Transform* container);

}  // namespace zorp::Scene::Read::Page
