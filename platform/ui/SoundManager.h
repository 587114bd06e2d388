#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/SoundController.h"

namespace platform::ui {

// Named sounds in named databases (libraries), played by name. The manager keeps track of what
// plays, so that tests and the debug console can see it; a sound device (the desktop mixer)
// plays the clips of the playing sounds. A sound
// with a length stops by itself after that many seconds of unscaled time unless it loops; one
// without plays until stopped. A loop reset forgets every database and sound.
class SoundManager {
  public:
    static void AddSound(std::string database, std::string soundName, float lengthSeconds = 0.0f,
                         bool loop = false);
    // A sound with its clip (a media::AudioClip; this layer holds it as an engine object); the
    // length is how long it plays unless it loops (normally the clip's length).
    static void AddSound(std::string database, std::string soundName, std::shared_ptr<engine::Object> clip,
                         float lengthSeconds, bool loop = false);
    static bool HasSound(std::string_view database, std::string_view soundName);

    // A controller for the new sound; for an unknown sound (logged) one that is not playing.
    static std::shared_ptr<SoundController> Play(std::string_view database, std::string_view soundName);
    static void StopAllSounds();

    // The sounds playing now, and the plays asked for as "database/sound" (the latest 256).
    static std::vector<std::shared_ptr<SoundController>> Playing();
    static const std::vector<std::string>& History();
};

}  // namespace platform::ui
