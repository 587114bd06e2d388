#pragma once

#include <memory>
#include <vector>

#include "app/core/PageValueAsset.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/Object.h"
#include "platform/engine/Transform.h"
#include "platform/rx/Disposable.h"
#include "platform/ui/Toggle.h"

namespace zorp::Scene::Record::Component {

// One choice among the variants of a page decoration (its background or its title): the toggle
// at child position k of this object chooses the container child at position k. The asset is
// refreshed from its stored entry when the component is enabled and stored when it is disabled.
class VariantController : public platform::engine::Behaviour {
  public:
    void ToggleOnHandler(int index);
    // Shows the chosen container child and hides the others.
    void SetTitleVisible();

    const std::vector<platform::engine::Handle<platform::ui::Toggle>>& Toggles() const { return _toggles; }

  protected:
    virtual Project::SO::PageValueAsset* Data() const = 0;
    virtual platform::engine::Transform* Container() const = 0;

    void OnEnable() override;
    void Start() override;
    void OnDisable() override;
    void OnDestroy() override;

  private:
    std::vector<platform::engine::Handle<platform::ui::Toggle>> _toggles;
    platform::rx::CompositeDisposable _clicks;
};

}  // namespace zorp::Scene::Record::Component
