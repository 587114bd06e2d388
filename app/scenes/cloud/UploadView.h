#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "app/core/PageData.h"
#include "app/scenes/cloud/PageItem.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/Object.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/Texture2D.h"
#include "platform/engine/Transform.h"
#include "platform/rx/Observable.h"
#include "platform/ui/InputField.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIView.h"

namespace zorp::Scene::Cloud::view {

// The upload list: one row per page under `itemContainer` (row k is page k), the book name,
// cancel and upload.
class UploadView : public platform::engine::Behaviour {
  public:
    using Capture = std::pair<int, std::shared_ptr<platform::engine::Sprite>>;  // page, thumbnail

    platform::engine::Handle<platform::ui::UIView> uiView;
    platform::engine::Handle<platform::ui::UIButton> uploadButton;
    platform::engine::Handle<platform::ui::UIButton> cancelButton;
    platform::engine::Handle<platform::ui::InputField> bookInput;
    platform::engine::Handle<platform::engine::Transform> itemContainer;

    // Rebuilds the rows from `pages`: row k (from 1) shows the page whose index is k; a row
    // without such a page is logged and skipped.
    void Init(const std::vector<std::shared_ptr<Project::SO::PageData>>& pages);
    // The row of page `index` shows `picture`; nothing happens when no row has that page.
    void SetPicture(int index, const std::shared_ptr<platform::engine::Texture2D>& picture);
    void StopPlayRecord();

    // (page, the row's thumbnail when the list was built) for each capture click.
    platform::rx::Observable<Capture> OnCapture() const { return _capture.AsObservable(); }

    const std::vector<std::unique_ptr<PageItem>>& Items() const { return _items; }

  private:
    platform::rx::Subject<Capture> _capture;
    std::vector<std::unique_ptr<PageItem>> _items;
};

}  // namespace zorp::Scene::Cloud::view
