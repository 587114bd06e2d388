#pragma once

#include <vector>

#include "platform/engine/Object.h"
#include "platform/engine/Transform.h"
#include "platform/ui/UIView.h"

namespace zorp::Project::Helper {

// The flipped pages of a book view (Record and Read): the container's children that carry a
// UIView, shown one at a time.
class PageStack {
  public:
    using Pages = std::vector<platform::engine::Handle<platform::ui::UIView>>;

    // The container's children with a UIView, in sibling order, each renamed "Page - n" (n from 1).
    static Pages Collect(platform::engine::Transform* container);
    static void SetDirection(const Pages& pages, platform::ui::MoveDirection show,
                             platform::ui::MoveDirection hide);
    // Shows the page at sibling position index - 1 and hides all the others.
    static void ShowOnly(const Pages& pages, int index, bool instantAction);
};

}  // namespace zorp::Project::Helper
