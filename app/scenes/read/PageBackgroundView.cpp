#include "app/scenes/read/PageBackgroundView.h"

#include "app/helpers/PageDecorationStore.h"
#include "platform/engine/GameObject.h"

namespace zorp::Scene::Read::Page {

namespace engine = platform::engine;
using Project::Helper::PageDecorationStore;

namespace {

// The child at the chosen position active, every other one inactive.
void ShowVariant(Project::SO::PageValueAsset& data, engine::Transform* container) {
    if (!container) return;
    const int chosen = PageDecorationStore::CheckedChoice(data, container->ChildCount());
    for (int i = 0; i < container->ChildCount(); ++i)
        container->GetChild(i)->GameObject()->SetActive(i == chosen);
}

}  // namespace

void PageBackgroundView::OnEnable() {
    if (data) PageDecorationStore::Load(*data);
}
void PageBackgroundView::Start() {
    if (data) ShowVariant(*data, backgroundContainer.Get());
}
void PageBackgroundView::OnDisable() {
    if (data) PageDecorationStore::Save(*data);
}

}  // namespace zorp::Scene::Read::Page
