#pragma once

#include <memory>
#include <string>

#include "platform/engine/Object.h"
#include "platform/engine/Texture2D.h"
#include "platform/media/AudioClip.h"

namespace zorp::Project::SO {

// One page of the book. Shared: every holder sees the same instance, so the run-time fields
// `record` and `picture` are seen everywhere for the rest of the run (they are never written back
// to the settings asset).
class PageData : public platform::engine::Object {
  public:
    explicit PageData(std::string name = {}) : Object(std::move(name)) {}

    int index = 0;  // 1-based page number
    bool isFrontCover = false;
    bool isBackCover = false;
    bool canUpload = false;  // shown in the cloud upload list

    std::shared_ptr<platform::media::AudioClip> record;
    std::shared_ptr<platform::engine::Texture2D> picture;
};

}  // namespace zorp::Project::SO
