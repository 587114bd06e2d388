/*
 * Loads the page's stored background choice when enabled, applies it to the container's children
 * in Start and saves it when disabled. Without data each of these steps is skipped.
 */
#include "app/scenes/read/PageBackgroundView.h"

#include "app/helpers/PageDecorationStore.h"
#include "app/scenes/read/PageVariantView.h"

namespace zorp::Scene::Read::Page {

using Project::Helper::PageDecorationStore;

void PageBackgroundView::OnEnable() {
    if (data) PageDecorationStore::Load(*data);
}
void PageBackgroundView::Start() {
    if (data) ShowChosenVariant(*data, backgroundContainer.Get());
}
void PageBackgroundView::OnDisable() {
    if (data) PageDecorationStore::Save(*data);
}

}  // namespace zorp::Scene::Read::Page
