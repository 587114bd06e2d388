#pragma once

#include <memory>
#include <string>

#include "platform/engine/Sprite.h"
#include "platform/media/AudioClip.h"

namespace zorp::Games {

// The games' pictures and clips, made at build time under the packaged assets folder. A missing
// or unreadable file gives nothing and one log line: the game goes on without that picture or
// silent without that clip.
class GameAssets {
  public:
    GameAssets() = delete;

    // A picture by its path under the assets folder ("games/cards/card01-apple.png"); an empty
    // path is no picture and no log line.
    static std::shared_ptr<platform::engine::Sprite> LoadSprite(const std::string& relativePath);
    // A clip by its name: "Sounds/<name>.wav" under the assets folder; an empty name is no clip.
    static std::shared_ptr<platform::media::AudioClip> LoadClip(const std::string& clipName);
};

}  // namespace zorp::Games
