#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/di/Inject.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/Template.h"
#include "platform/media/AudioClip.h"
#include "platform/rx/ReactiveProperty.h"

// The link game's state: the link being made ("main-sub", empty between links) and its settings.
class LinkGameModel {
  public:
    class Setting {
      public:
        struct Item {
            std::string Id;    // two buttons match when their ids are equal
            std::string Text;  // shown as it is
            std::shared_ptr<platform::engine::Sprite> Animal;
            std::shared_ptr<platform::media::AudioClip> Sound;
        };

        // One line: a UI rectangle whose height is the line's thickness, pivot at its centre.
        platform::engine::Template LinePrefab;
        std::vector<Item> Items;  // at least four
    };

    using Inject = platform::di::Ctor<Setting&>;
    explicit LinkGameModel(Setting& setting) : setting(setting) {}

    platform::rx::ReactiveProperty<std::string> LineData{std::string()};
    Setting& setting;
};
