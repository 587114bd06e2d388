#pragma once

#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"

namespace zorp::Project::Helper {

// The page's model object, shown over a page of the Record and Read scenes once the page has slid
// in: the page's animal wearing the child's stored skin (the printed page without one).
class PageModelObject {
  public:
    // A child of `parent` named "Model - <page>" (1-based page), active.
    static platform::engine::GameObject* Create(int page, platform::engine::Transform* parent);
};

}  // namespace zorp::Project::Helper
