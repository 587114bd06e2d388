#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/async/Task.h"
#include "platform/engine/Behaviour.h"

namespace zorp::ArTrack {

// Copies the image-target datasets (a ".dat" and a ".xml" per name) from the packaged assets to
// the data folder's "/ArTrack/", where the AR scenes load them by path on Android.
class ObbExtractor : public platform::engine::Behaviour {
  public:
    using Bytes = std::vector<std::uint8_t>;

    static constexpr const char* kFolder = "/ArTrack/";

    // Dataset names without extension. A name must be a plain file name: one that could reach
    // outside the folder fails the extraction before anything is copied.
    std::vector<std::string> dataSets;

    // Copies every file, one after another with a frame between, over earlier copies; fails with
    // the first error met (the files copied before it stay).
    platform::async::Task<void> Extract();

    // The bytes of a packaged file, or nothing when it cannot be read.
    static platform::async::Task<std::optional<Bytes>> LoadFile(std::string fullPath);
    // Writes `bytes` over `outputPath` (through a temporary file in the same folder) and logs
    // whether the file is there. Throws when the folder cannot be written.
    static void Save(const std::string& outputPath, const Bytes& bytes);

    // True for a name that stays inside the dataset folder.
    static bool IsSafeName(const std::string& name);
};

}  // namespace zorp::ArTrack
