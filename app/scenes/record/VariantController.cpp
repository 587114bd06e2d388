/*
 * Keeps one choice per object as an index: the toggle at child i selects child i of Container().
 * Start wires the toggles and restores the choice; a tap goes to ToggleOnHandler, which updates
 * the data and then the visible variant. The data is loaded on enable and saved on disable, so a
 * tap alone does not save it.
 */
#include "app/scenes/record/VariantController.h"

#include "app/helpers/PageDecorationStore.h"
#include "platform/engine/GameObject.h"

namespace zorp::Scene::Record::Component {

namespace engine = platform::engine;
namespace ui = platform::ui;
using Project::Helper::PageDecorationStore;

void VariantController::OnEnable() {
    if (auto* data = Data()) PageDecorationStore::Load(*data);
}

void VariantController::OnDisable() {
    if (auto* data = Data()) PageDecorationStore::Save(*data);
}

void VariantController::OnDestroy() {
    _clicks.Dispose();
}

void VariantController::Start() {
    _toggles.clear();
    engine::Transform* own = Transform();
    for (int i = 0; i < own->ChildCount(); ++i) {
        auto* toggle = own->GetChild(i)->GameObject()->GetComponent<ui::Toggle>();
        if (!toggle) continue;
        _toggles.emplace_back(toggle);
        // Cleared silently, so that only the stored choice is switched on below.
        toggle->SetIsOnWithoutNotify(false);
        const engine::Handle<ui::Toggle> handle(toggle);
        toggle->OnClickedOn()
            .Subscribe([this, handle] {
                // The index counts all children, so a child without a toggle still takes a number.
                if (ui::Toggle* tapped = handle.Get())
                    ToggleOnHandler(tapped->Transform()->GetSiblingIndex());
            })
            .AddTo(_clicks);
    }
    Project::SO::PageValueAsset* data = Data();
    engine::Transform* container = Container();
    // Without data the toggles stay off and no variant is switched.
    if (!data) return;
    // A stored choice that names no variant falls back to the default.
    if (container) PageDecorationStore::CheckedChoice(*data, container->ChildCount());
    for (const auto& handle : _toggles) {
        ui::Toggle* toggle = handle.Get();
        if (toggle && toggle->Transform()->GetSiblingIndex() == data->currentValue) {
            toggle->SetIsOnWithoutNotify(true);
            break;
        }
    }
    SetTitleVisible();
}

void VariantController::ToggleOnHandler(int index) {
    if (auto* data = Data()) data->currentValue = index;
    SetTitleVisible();
}

void VariantController::SetTitleVisible() {
    Project::SO::PageValueAsset* data = Data();
    engine::Transform* container = Container();
    if (!data || !container) return;
    // With currentValue 1 and three variants, the second is activated and the others are
    // deactivated.
    for (int i = 0; i < container->ChildCount(); ++i)
        container->GetChild(i)->GameObject()->SetActive(i == data->currentValue);
}

}  // namespace zorp::Scene::Record::Component
