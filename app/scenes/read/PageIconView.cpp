/*
 * Loads the page's icon flags when enabled, switches the container's children by them in Start and
 * saves them when disabled.
 */
#include "app/scenes/read/PageIconView.h"

#include "app/helpers/PageDecorationStore.h"
#include "platform/engine/GameObject.h"

namespace zorp::Scene::Read::Page {

namespace engine = platform::engine;
using Project::Helper::PageDecorationStore;

void PageIconView::OnEnable() {
    if (data) PageDecorationStore::Load(*data);
}
void PageIconView::Start() {
    engine::Transform* container = iconContainer.Get();
    for (int i = 0; container && i < container->ChildCount(); ++i) {
        engine::GameObject* child = container->GetChild(i)->GameObject();
        // The child's object name is the key of its flag, so renaming a child breaks the link.
        // Without data every child is hidden.
        child->SetActive(data && data->GetValueByFieldName(child->Name()));
    }
}
void PageIconView::OnDisable() {
    if (data) PageDecorationStore::Save(*data);
}

}  // namespace zorp::Scene::Read::Page
