#pragma once

#include <cstdint>
#include <functional>
#include <opencv2/core.hpp>
#include <vector>

#include "platform/ar/FrameSource.h"
#include "platform/ar/TargetGeometry.h"
#include "platform/ar/TargetPose.h"

namespace platform::ar {

// A printed sheet placed in front of the synthetic camera.
struct SyntheticTarget {
    cv::Mat image;  // BGR (or grey) picture of the whole sheet
    cv::Size2f printedSize{1.f, 1.f};
    TargetPose pose;
};

// How the camera sees the scene. Defaults give a clean frame.
struct SyntheticConditions {
    double noiseSigma = 0;   // Gaussian sensor noise, grey levels
    double blurSigma = 0;    // Gaussian blur (defocus), pixels
    double gain = 1;         // multiplies the light
    double contrast = 1;     // around mid grey, after the gain
    double occlusion = 0;    // share of the first sheet's area hidden by a hand coming in from one side
    int occlusionSide = -1;  // 0 top, 1 right, 2 bottom, 3 left; -1 picks one from the frame's seed

    // What real phone frames have besides (all off by default).
    double motionBlur = 0;      // length of a straight motion smear, pixels
    double motionAngle = 0;     // its direction, degrees
    double paper = 0;           // paper grain on the sheets, grey levels
    double curl = 0;            // the sheet bows: its edges shift by this share of its size
    double lightFalloff = 0;    // light falls off towards one corner of the frame by this share
    double shadow = 0;          // a soft shadow band across the frame darkens by this share
    cv::Vec3d cast{1, 1, 1};    // white balance off: gains of blue, green and red
    double darkNoise = 0;       // extra sensor noise, grey levels at black, fading towards white
    int jpegQuality = 0;        // a JPEG round trip at this quality (0: none)
    double rollingShutter = 0;  // rows shift sideways by up to this many pixels, top to bottom
};

struct SyntheticShot {
    std::vector<SyntheticTarget> targets;  // drawn in order, later ones on top
    SyntheticConditions conditions;
};

// Renders sheets under given poses and intrinsics over a cluttered, textured background.
// Deterministic: the same seed, frame index and shot give the same pixels.
class SyntheticCamera : public FrameSource {
  public:
    using Script = std::function<SyntheticShot(int frameIndex)>;

    SyntheticCamera(const CameraIntrinsics& camera, std::uint64_t seed = 1);

    // The shot of every frame that Read produces; `frames` < 0 never ends.
    void SetScript(Script script, int frames = -1);
    int FrameIndex() const { return frameIndex_; }

    cv::Mat Render(const SyntheticShot& shot, int frameIndex) const;
    const cv::Mat& Background() const { return background_; }
    // Replaces the generated background (resized to the frame if needed).
    void SetBackground(const cv::Mat& background);

    // Where a sheet's corners fall in the frame: the ground truth for tests.
    static Quad CornersOf(const CameraIntrinsics& camera, const SyntheticTarget& target);
    // Where they land in a frame of `frameRows` rendered under `conditions`: a bowed sheet's
    // corners lift with its edges, and a rolling shutter skews them.
    static Quad CornersOf(const CameraIntrinsics& camera, const SyntheticTarget& target,
                          const SyntheticConditions& conditions, int frameRows);
    static cv::Mat TexturedBackground(cv::Size size, std::uint64_t seed);

    bool Open() override;
    void Close() override;
    bool IsOpen() const override { return open_; }
    bool Read(cv::Mat& frame) override;
    CameraIntrinsics Intrinsics() const override { return camera_; }
    std::string Describe() const override;

  private:
    CameraIntrinsics camera_;
    std::uint64_t seed_;
    cv::Mat background_;
    Script script_;
    int frames_ = -1;
    int frameIndex_ = 0;
    bool open_ = false;
};

}  // namespace platform::ar
