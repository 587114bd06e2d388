/*
 * Turns a list of page data into rows laid over the objects already under the container, and
 * merges the rows' capture clicks into one stream. The other methods work on the rows that Init
 * leaves behind, so before it has run they do nothing.
 */
#include "app/scenes/cloud/UploadView.h"

#include <algorithm>
#include <string>

#include "app/helpers/TextureExtensions.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"

namespace zorp::Scene::Cloud::view {

namespace engine = platform::engine;

namespace {

std::string Describe(const void* pointer) {
    return pointer ? "set" : "none";
}

}  // namespace

void UploadView::Init(const std::vector<std::shared_ptr<Project::SO::PageData>>& pages) {
    _items.clear();
    engine::Transform* container = itemContainer.Get();
    if (!container) return;
    for (int position = 0; position < container->ChildCount(); ++position) {
        // Children count from 0 and pages from 1, so the third child looks for the page with index
        // 3. With duplicate indexes the first page wins, and null entries are passed over.
        const int index = position + 1;
        const auto found = std::find_if(pages.begin(), pages.end(),
                                        [index](const auto& page) { return page && page->index == index; });
        if (found == pages.end()) {
            engine::Log::Warning("UploadView: no page " + std::to_string(index) + " for its row");
            continue;
        }
        const std::shared_ptr<Project::SO::PageData>& data = *found;
        engine::Log::Info("index: " + std::to_string(index) + ", picture: " + Describe(data->picture.get()) +
                          ", record: " + Describe(data->record.get()));
        auto item = std::make_unique<PageItem>(container->GetChild(position)->GameObject(), data);
        item->Init();
        if (platform::ui::UIButton* capture = item->CaptureButton()) {
            PageItem* raw = item.get();
            // The handler keeps a bare pointer to the row. The row lives on the heap, so that
            // pointer stays good when the unique_ptr moves into _items, and the subscription is
            // stored with the row itself.
            capture->OnClick()
                .Subscribe([this, raw] {
                    _capture.OnNext(Capture{raw->Index(), raw->Background()});
                })
                .AddTo(item->Subscriptions());
        }
        _items.push_back(std::move(item));
    }
}

void UploadView::SetPicture(int index, const std::shared_ptr<engine::Texture2D>& picture) {
    for (const auto& item : _items) {
        if (item->Index() != index) continue;
        item->SetPicture(picture ? Project::Helper::TextureExtensions::ToSprite(picture) : nullptr);
        return;
    }
}

void UploadView::StopPlayRecord() {
    for (const auto& item : _items) item->StopRecord();
}

}  // namespace zorp::Scene::Cloud::view
