#pragma once

#include <filesystem>
#include <string>

namespace bookart {

// The Story scene's own pictures: the start and ask screens, its text button, the reset control
// and its backdrop (its pages use the Record scene's). Deterministic.
class StoryArt {
  public:
    // Writes under `assetsDir`/story from the scenes' art source; returns how many pictures.
    static int Draw(const std::string& artSource, const std::filesystem::path& assetsDir);
};

}  // namespace bookart
