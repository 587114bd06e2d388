#pragma once

#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"

namespace zorp::Project::Helper {

// The page's model object, shown over a page of the Record and Read scenes once the page has slid
// in. For now it is the page's printed picture; this is the one place to change when the page
// shows its animal instead.
class PageModelObject {
  public:
    // A child of `parent` named "Model - <page>" (1-based page), active.
    static platform::engine::GameObject* Create(int page, platform::engine::Transform* parent);
};

}  // namespace zorp::Project::Helper
