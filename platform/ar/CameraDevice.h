#pragma once

#include <cstdint>
#include <memory>
#include <opencv2/core.hpp>

#include "platform/ar/CameraIntrinsics.h"
#include "platform/ar/FrameSource.h"
#include "platform/engine/Texture2D.h"

namespace platform::ar {

// The device camera over a frame source. While started it pulls one frame at the start of every
// frame (the Input phase), copies it into the camera texture and hands it to the object tracker.
// The camera texture is RGB and holds the frame as the sensor delivers it, top row first, so
// texture v runs down the image: the orientation flags of the region capture assume that.
// Frames the tracker would ignore (not 8-bit grey, BGR or BGRA, too small or too large) are
// refused before any copy, with one warning while the same problem lasts: they are not counted,
// the texture and Frame() keep the last good frame, and the tracker never sees them.
// Main thread only; a frame-loop reset stops it and forgets the source.
class CameraDevice {
  public:
    enum class FocusMode { Normal, ContinuousAuto, Infinity, Macro };

    // Stops a running camera first.
    static void SetFrameSource(std::shared_ptr<FrameSource> source);
    static std::shared_ptr<FrameSource> Source();

    // Opens the source; false without one or when it does not open.
    static bool Start();
    static void Stop();
    static bool IsActive();

    // Of the source (invalid without one).
    static CameraIntrinsics Intrinsics();
    // The latest good frame (BGR, grey or BGRA, as the source gave it) and how many were taken
    // since the start.
    static const cv::Mat& Frame();
    static std::uint64_t FrameCount();
    // The same texture throughout; its size follows the frames (1 x 1 before the first).
    static std::shared_ptr<engine::Texture2D> Texture();

    static bool SetFocusMode(FocusMode mode);
    static FocusMode GetFocusMode();

    // Pulls and processes one frame now (the per-frame hook calls it).
    static void PullFrame();
};

}  // namespace platform::ar
