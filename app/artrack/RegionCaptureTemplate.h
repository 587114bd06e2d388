#pragma once

#include "platform/engine/GameObject.h"
#include "platform/engine/Template.h"

namespace zorp::ArTrack {

// The region-capture template that the Show scene places on a found page: a 10 x 10 plane
// (10 x 10 quads) at scale 0.1 on its own layer, so it covers a 1 x 1 page, kept out of the AR
// camera's view, with RegionCapture and DeviceOrientation; and as its child the capture camera
// "RenderCamera", orthographic, looking straight down at it from above (the page's top at the top
// of the picture), rendering into a TextureResolution 512 render texture.
class RegionCaptureTemplate {
  public:
    static constexpr int kLayer = 8;
    static constexpr const char* kName = "RegionCapture";
    static constexpr const char* kCameraName = "RenderCamera";

    static platform::engine::GameObject* Build();
    static platform::engine::Template Make();
};

}  // namespace zorp::ArTrack
