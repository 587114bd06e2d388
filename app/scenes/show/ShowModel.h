#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/di/Inject.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/Template.h"
#include "platform/media/AudioClip.h"
#include "platform/rx/ReactiveDictionary.h"
#include "platform/rx/ReactiveProperty.h"

namespace zorp::Scene::Show {

class ColorableObject;

// The Show scene's state: the look-at switch and one page object per colouring page in view.
class ShowModel {
  public:
    // The scene's settings record.
    struct Setting {
        // One colouring page: its target name, its animal and what the scene shows for it.
        struct ColorableData {
            std::string Id;
            platform::engine::Template ModelPrefab;
            std::shared_ptr<platform::engine::Sprite> Name;
            std::shared_ptr<platform::engine::Sprite> Button;
            std::shared_ptr<platform::engine::Sprite> Title;
            std::shared_ptr<platform::engine::Sprite> Animal;
            std::shared_ptr<platform::engine::Sprite> Label;
            std::shared_ptr<platform::engine::Sprite> Footprint;
            std::shared_ptr<platform::media::AudioClip> Sound;
            std::shared_ptr<platform::media::AudioClip> Voice;
            std::string Description;
        };

        std::string DatasetName = "Quarn3-StarOrchard";
        platform::engine::Template RegionCapturePrefab;
        platform::engine::Template TrackedEffect;
        platform::engine::Template TextureBounds;
        std::vector<ColorableData> ColorableDataList;
    };

    using Inject = platform::di::Ctor<Setting&>;
    explicit ShowModel(Setting& setting) : setting(setting) {}

    platform::rx::ReactiveProperty<bool> IsFrontDeviceCamera{false};
    platform::rx::ReactiveProperty<bool> IsLookAtCamera{false};
    platform::rx::ReactiveDictionary<std::string, std::shared_ptr<ColorableObject>> ColorableObjectList;
    Setting& setting;
};

using ColorableData = ShowModel::Setting::ColorableData;

}  // namespace zorp::Scene::Show
