#pragma once

#include <optional>
#include <string>
#include <vector>

namespace platform::services {

// The names of the device's cameras: the video devices of the system (/dev/video*) unless a test
// or a back end sets the list.
class CameraDevices {
  public:
    static std::vector<std::string> Names();
    // Nothing: the system's list again.
    static void SetNames(std::optional<std::vector<std::string>> names);
};

}  // namespace platform::services
