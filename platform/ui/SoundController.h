#pragma once

#include <string>

namespace platform::ui {

// One playing sound of the sound manager; stopping it is safe at any time, also twice.
class SoundController {
  public:
    SoundController(std::string database, std::string soundName, bool known)
        : database_(std::move(database)), soundName_(std::move(soundName)), playing_(known), known_(known) {}

    const std::string& Database() const { return database_; }
    const std::string& SoundName() const { return soundName_; }
    bool IsPlaying() const { return playing_; }
    // Whether the sound was in the manager's databases (an unknown one never plays).
    bool Known() const { return known_; }
    void Stop() { playing_ = false; }

  private:
    std::string database_;
    std::string soundName_;
    bool playing_;
    bool known_;
};

}  // namespace platform::ui
