#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/core/PageIcon.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/Object.h"
#include "platform/engine/Transform.h"
#include "platform/rx/Disposable.h"
#include "platform/ui/Toggle.h"

namespace zorp::Scene::Record::Component {

// The icons shown on a page: each toggle and each child of iconContainer is named like one of the
// icon flags; a toggle sets its flag, a child shows iff its flag is set. The asset is refreshed
// from its stored entry when the component is enabled and stored when it is disabled.
class IconController : public platform::engine::Behaviour {
  public:
    std::shared_ptr<Project::SO::PageIcon> data;
    platform::engine::Handle<platform::engine::Transform> iconContainer;

    void ToggleOnHandler(const std::string& toggleName);
    void ToggleOffHandler(const std::string& toggleName);
    void SetTitleVisible();

  protected:
    void OnEnable() override;
    void Start() override;
    void OnDisable() override;
    void OnDestroy() override;

  private:
    std::vector<platform::engine::Handle<platform::ui::Toggle>> _toggles;
    platform::rx::CompositeDisposable _clicks;
};

}  // namespace zorp::Scene::Record::Component
