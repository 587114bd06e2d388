/*
 * Switches a container's children so that the chosen one alone is active.
 */
#include "app/scenes/read/PageVariantView.h"

#include "app/helpers/PageDecorationStore.h"
#include "platform/engine/GameObject.h"

namespace zorp::Scene::Read::Page {

void ShowChosenVariant(Project::SO::PageValueAsset& data, platform::engine::Transform* container) {
    if (!container) return;
    // Positions count from 0: with three children and a choice of 1, the middle one is shown.
    const int chosen = Project::Helper::PageDecorationStore::CheckedChoice(data, container->ChildCount());
    for (int i = 0; i < container->ChildCount(); ++i)
        container->GetChild(i)->GameObject()->SetActive(i == chosen);
}

}  // namespace zorp::Scene::Read::Page
