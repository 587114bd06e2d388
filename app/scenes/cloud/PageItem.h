#pragma once

#include <memory>

#include "app/core/PageData.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Object.h"
#include "platform/engine/Sprite.h"
#include "platform/media/AudioSource.h"
#include "platform/rx/Disposable.h"
#include "platform/ui/Image.h"
#include "platform/ui/LocalizationParamsManager.h"
#include "platform/ui/UIButton.h"

namespace zorp::Scene::Cloud::view {

// One row of the upload list: the page number, the stored picture as a thumbnail with a capture
// button (uploadable pages only) and a record button that plays and pauses the page's recording.
// Its parts are the first descendants (depth-first, the row itself excluded) named "PageText",
// "Default" and "Thumbnail", and containing "Capture" and "Record"; both buttons have the children
// "On" and "Off". A missing part is logged and left out.
class PageItem {
  public:
    static constexpr const char* CurrentPageParameter = "CurrentPage";

    PageItem(platform::engine::GameObject* row, std::shared_ptr<Project::SO::PageData> data);
    PageItem(const PageItem&) = delete;
    PageItem& operator=(const PageItem&) = delete;
    ~PageItem();

    // Shows the page's number, picture and recording. Safe to call again: earlier button
    // subscriptions of this item end first.
    void Init();
    void RecordHandler();
    void StopRecord();
    // The row's new picture: white thumbnail, the capture button's "On" shown.
    void SetPicture(std::shared_ptr<platform::engine::Sprite> sprite);

    int Index() const { return _data ? _data->index : 0; }
    const std::shared_ptr<platform::engine::Sprite>& Background() const { return _background; }
    platform::ui::UIButton* CaptureButton() const { return captureButton.Get(); }
    platform::ui::UIButton* RecordButton() const { return recordButton.Get(); }
    platform::engine::GameObject* Row() const { return _go.Get(); }

    // Ends with the item; the upload view adds the capture click here.
    platform::rx::CompositeDisposable& Subscriptions() { return _subscriptions; }

  private:
    platform::engine::Handle<platform::engine::GameObject> _go;
    std::shared_ptr<Project::SO::PageData> _data;
    std::shared_ptr<platform::engine::Sprite> _background;

    platform::engine::Handle<platform::ui::LocalizationParamsManager> localizationParamsManager;
    platform::engine::Handle<platform::ui::UIButton> captureButton;
    platform::engine::Handle<platform::ui::UIButton> recordButton;
    platform::engine::Handle<platform::ui::Image> defaultImage;
    platform::engine::Handle<platform::ui::Image> thumbnailImage;
    platform::engine::Handle<platform::media::AudioSource> audioSource;

    platform::rx::CompositeDisposable _subscriptions;
};

}  // namespace zorp::Scene::Cloud::view
