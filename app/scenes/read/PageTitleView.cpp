/*
 * Loads the page's stored title choice when enabled, applies it through the shared variant helper
 * in Start and saves it when disabled.
 */
#include "app/scenes/read/PageTitleView.h"

#include "app/helpers/PageDecorationStore.h"
#include "app/scenes/read/PageVariantView.h"

namespace zorp::Scene::Read::Page {

using Project::Helper::PageDecorationStore;

void PageTitleView::OnEnable() {
    if (data) PageDecorationStore::Load(*data);
}
void PageTitleView::Start() {
    if (data) ShowChosenVariant(*data, titleContainer.Get());
}
void PageTitleView::OnDisable() {
    if (data) PageDecorationStore::Save(*data);
}

}  // namespace zorp::Scene::Read::Page
