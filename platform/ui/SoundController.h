#pragma once

#include <memory>
#include <string>

#include "platform/engine/Object.h"

namespace platform::ui {

// One playing sound of the sound manager; stopping it is safe at any time, also twice.
class SoundController {
  public:
    SoundController(std::string database, std::string soundName, bool known,
                    std::shared_ptr<engine::Object> clip = nullptr, bool loop = false)
        : database_(std::move(database)),
          soundName_(std::move(soundName)),
          clip_(std::move(clip)),
          playing_(known),
          known_(known),
          loop_(loop) {}

    const std::string& Database() const { return database_; }
    const std::string& SoundName() const { return soundName_; }
    bool IsPlaying() const { return playing_; }
    // Whether the sound was in the manager's databases (an unknown one never plays).
    bool Known() const { return known_; }
    void Stop() { playing_ = false; }
    // The sound's audio clip (a media::AudioClip) when it was added with one; what a sound device plays.
    const std::shared_ptr<engine::Object>& Clip() const { return clip_; }
    bool Loop() const { return loop_; }

  private:
    std::string database_;
    std::string soundName_;
    std::shared_ptr<engine::Object> clip_;
    bool playing_;
    bool known_;
    bool loop_;
};

}  // namespace platform::ui
