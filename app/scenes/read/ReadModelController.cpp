/*
 * Shows one page's model by its number and hides the others.
 */
#include "app/scenes/read/ReadModelController.h"

#include "platform/engine/GameObject.h"

namespace zorp::Scene::Read::Page {

void ReadModelController::ShowModel(int index) {
    platform::engine::Transform* container = modelContainer.Get();
    // Pages count from 1 and children from 0, so page 3 shows child 2. A number outside the range
    // hides them all.
    for (int i = 0; container && i < container->ChildCount(); ++i)
        container->GetChild(i)->GameObject()->SetActive(i + 1 == index);
}

}  // namespace zorp::Scene::Read::Page
