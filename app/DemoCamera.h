#pragma once

#include <memory>
#include <string>

#include "platform/ar/FrameSource.h"

namespace zorp::Project {

// The "--camera demo" source: synthetic camera frames of the book's first colouring page as a
// child coloured it, held in a hand in front of the camera, so the app can be tried (and tested)
// without a webcam. Null (with a log line) when the page picture is missing.
class DemoCamera {
  public:
    static constexpr const char* kName = "demo";
    static std::shared_ptr<platform::ar::FrameSource> Make();
};

}  // namespace zorp::Project
