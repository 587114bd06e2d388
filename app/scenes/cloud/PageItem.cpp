/*
 * Binds one row object to one page's data. The constructor only finds the row's parts by name;
 * Init then fills them from the data and subscribes the record button, and the later calls change
 * just the picture or the playback. Parts are held in handles and tested before use, so a row
 * lacking one still shows the rest. Init clears the shared subscriptions, so a capture click from
 * outside has to be added after it.
 */
#include "app/scenes/cloud/PageItem.h"

#include <functional>
#include <string>

#include "app/helpers/TextureExtensions.h"
#include "platform/engine/Color.h"
#include "platform/engine/Log.h"
#include "platform/engine/Transform.h"
#include "platform/rx/Operators.h"
#include "platform/ui/Button.h"

namespace zorp::Scene::Cloud::view {
namespace {

namespace engine = platform::engine;
namespace ui = platform::ui;
using Project::Helper::TextureExtensions;

// The first descendant below `root` (depth-first, `root` excluded) whose name passes `match`.
engine::GameObject* FindDescendant(const engine::Transform& root,
                                   const std::function<bool(const std::string&)>& match) {
    // A child is tested before its own children, and its whole subtree before the next sibling.
    // With children "A" (holding "CaptureIcon") and "CaptureButton", a search for "Capture"
    // returns "CaptureIcon".
    for (int i = 0; i < root.ChildCount(); ++i) {
        engine::Transform* child = root.GetChild(i);
        if (match(child->GameObject()->Name())) return child->GameObject();
        if (engine::GameObject* below = FindDescendant(*child, match)) return below;
    }
    return nullptr;
}

engine::GameObject* Named(const engine::Transform& root, const std::string& name) {
    return FindDescendant(root, [&](const std::string& candidate) { return candidate == name; });
}

// Case-sensitive match on a part of the name: "Capture" finds "CaptureButton" but not "capture".
engine::GameObject* Containing(const engine::Transform& root, const std::string& part) {
    return FindDescendant(
        root, [&](const std::string& candidate) { return candidate.find(part) != std::string::npos; });
}

template <class T>
T* ComponentOf(engine::GameObject* object) {
    // Lets a failed name search pass through as null, so lookups can be nested without checks.
    return object ? object->GetComponent<T>() : nullptr;
}

// Shows the button's "On" child when `on`, else its "Off" child.
void ShowOnOff(ui::UIButton* button, bool on) {
    if (!button) return;
    engine::Transform* transform = button->GameObject()->Transform();
    if (engine::Transform* onChild = transform->Find("On")) onChild->GameObject()->SetActive(on);
    if (engine::Transform* offChild = transform->Find("Off")) offChild->GameObject()->SetActive(!on);
}

}  // namespace

PageItem::PageItem(engine::GameObject* row, std::shared_ptr<Project::SO::PageData> data)
    : _go(row), _data(std::move(data)) {
    // Without a row all handles stay empty, and the other methods then do nothing to the screen.
    if (!row) return;
    if (_data) row->SetName("PageItem - " + std::to_string(_data->index));
    const engine::Transform& root = *row->Transform();
    localizationParamsManager = ComponentOf<ui::LocalizationParamsManager>(Named(root, "PageText"));
    captureButton = ComponentOf<ui::UIButton>(Containing(root, "Capture"));
    recordButton = ComponentOf<ui::UIButton>(Containing(root, "Record"));
    defaultImage = ComponentOf<ui::Image>(Named(root, "Default"));
    thumbnailImage = ComponentOf<ui::Image>(Named(root, "Thumbnail"));
    audioSource = row->GetComponent<platform::media::AudioSource>();
    if (!localizationParamsManager || !captureButton || !recordButton || !thumbnailImage || !audioSource) {
        engine::Log::Warning("PageItem: the row '" + row->Name() + "' lacks some of its parts");
    }
}

PageItem::~PageItem() {
    // Also ends the capture click added through Subscriptions().
    _subscriptions.Dispose();
}

void PageItem::Init() {
    // Done before the early return, so an item without data loses its old clicks too. The
    // collection stays in use for the subscription below.
    _subscriptions.Clear();
    if (!_data || !_go) return;
    // The page's own number, as the Record scene shows it.
    if (auto* parameters = localizationParamsManager.Get()) {
        parameters->SetParameterValue(CurrentPageParameter, std::to_string(_data->index), true);
    }

    const std::shared_ptr<engine::Texture2D>& picture = _data->picture;
    std::shared_ptr<engine::Sprite> sprite = picture ? TextureExtensions::ToSprite(picture) : nullptr;
    if (auto* capture = captureButton.Get()) capture->GameObject()->SetActive(_data->canUpload);
    // The "On" child stands for a stored picture, "Off" for a page still without one.
    if (_data->canUpload) ShowOnOff(captureButton.Get(), picture != nullptr);
    if (auto* thumbnail = thumbnailImage.Get()) {
        thumbnail->SetSprite(sprite);
        // The clear colour hides the image while there is no sprite to draw.
        thumbnail->SetColor(sprite ? engine::Color::White() : engine::Color::Clear());
    }
    // Background() is therefore null for a page that cannot be uploaded, even when its thumbnail
    // is shown.
    _background = _data->canUpload ? sprite : nullptr;

    const std::shared_ptr<platform::media::AudioClip>& record = _data->record;
    ShowOnOff(recordButton.Get(), record != nullptr);
    if (auto* source = audioSource.Get()) {
        // A repeated Init may find the old recording playing; it is stopped before the clip
        // changes.
        source->Stop();
        source->SetClip(record);
    }
    // A page without a recording gets no subscription, so its record button does not respond.
    if (record && recordButton) {
        recordButton->OnClick().Subscribe([this] { RecordHandler(); }).AddTo(_subscriptions);
    }
}

void PageItem::RecordHandler() {
    platform::media::AudioSource* source = audioSource.Get();
    if (!source) return;
    if (source->IsPlaying()) {
        // Pause instead of Stop, so the next click can carry on from the same place.
        source->Pause();
    } else {
        source->Play();
    }
}

void PageItem::StopRecord() {
    if (auto* source = audioSource.Get()) source->Stop();
}

// Changes only what the row shows: the page data and Background() keep their values until Init
// runs again.
void PageItem::SetPicture(std::shared_ptr<engine::Sprite> sprite) {
    if (auto* thumbnail = thumbnailImage.Get()) {
        thumbnail->SetSprite(std::move(sprite));
        thumbnail->SetColor(engine::Color::White());
    }
    ShowOnOff(captureButton.Get(), true);
}

}  // namespace zorp::Scene::Cloud::view
