/*
 * Keeps a row of toggles, the flags in data and the visible icons in step, using object names as
 * the keys. Start copies the flags into the toggles and subscribes to their clicks; a click writes
 * its flag and then refreshes the icons. Without data, toggles start off, clicks store nothing and
 * the icons stay hidden.
 */
#include "app/scenes/record/IconController.h"

#include "app/helpers/PageDecorationStore.h"
#include "platform/engine/GameObject.h"

namespace zorp::Scene::Record::Component {

namespace engine = platform::engine;
namespace ui = platform::ui;
using Project::Helper::PageDecorationStore;

void IconController::OnEnable() {
    if (data) PageDecorationStore::Load(*data);
}

void IconController::OnDisable() {
    if (data) PageDecorationStore::Save(*data);
}

void IconController::OnDestroy() {
    _clicks.Dispose();
}

void IconController::Start() {
    _toggles.clear();
    engine::Transform* own = Transform();
    for (int i = 0; i < own->ChildCount(); ++i) {
        engine::GameObject* child = own->GetChild(i)->GameObject();
        auto* toggle = child->GetComponent<ui::Toggle>();
        if (!toggle) continue;
        _toggles.emplace_back(toggle);
        // The name is copied into both lambdas because they run long after this loop; renaming the
        // child later would not change which flag it sets.
        const std::string name = child->Name();
        // Setting the state without notifying keeps this initial fill from being handled as a
        // click.
        toggle->SetIsOnWithoutNotify(data && data->GetValueByFieldName(name));
        toggle->OnClickedOn().Subscribe([this, name] { ToggleOnHandler(name); }).AddTo(_clicks);
        toggle->OnClickedOff().Subscribe([this, name] { ToggleOffHandler(name); }).AddTo(_clicks);
    }
    SetTitleVisible();
}

void IconController::ToggleOnHandler(const std::string& toggleName) {
    if (data) data->SetValueByFieldName(toggleName, true);
    SetTitleVisible();
}

void IconController::ToggleOffHandler(const std::string& toggleName) {
    if (data) data->SetValueByFieldName(toggleName, false);
    SetTitleVisible();
}

void IconController::SetTitleVisible() {
    engine::Transform* container = iconContainer.Get();
    for (int i = 0; container && i < container->ChildCount(); ++i) {
        engine::GameObject* child = container->GetChild(i)->GameObject();
        // The child's own name is the lookup key, so renaming an icon object breaks its link to
        // the flag.
        child->SetActive(data && data->GetValueByFieldName(child->Name()));
    }
}

}  // namespace zorp::Scene::Record::Component
