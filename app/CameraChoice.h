#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ar/FrameSource.h"

namespace zorp {

// Which frames the AR camera device shows, as `--camera` names it.
struct CameraChoice {
    enum class Kind { Default, Webcam, Video, Images, Demo };
    Kind kind = Kind::Default;
    int device = 0;    // webcam number
    std::string path;  // video file or image folder

    // "webcam", "webcam:N", "video:FILE", "images:DIR", "demo"; nothing (and why in `error`) else.
    static std::optional<CameraChoice> Parse(const std::string& value, std::string& error);

    // The source for this choice, opened once to check it (and closed again: the AR scenes start
    // it). Default is a webcam if one opens, else the demo. A chosen source that does not open
    // gives the demo, so the app still runs; the log says which source it is and why.
    static std::shared_ptr<platform::ar::FrameSource> MakeSource(const CameraChoice& choice);
    // The demo: a coloured page of the book in front of a synthetic camera.
    static std::shared_ptr<platform::ar::FrameSource> MakeDemoSource();
    // `source` with a line in the log when it stops giving frames and when it gives them again;
    // with `replay`, a source that ends (a video, an image folder) starts over.
    static std::shared_ptr<platform::ar::FrameSource> Watch(std::shared_ptr<platform::ar::FrameSource> source,
                                                            bool replay);
};

}  // namespace zorp
