#pragma once

#include <opencv2/core.hpp>
#include <vector>

#include "platform/ar/CameraIntrinsics.h"
#include "platform/ar/SyntheticCamera.h"
#include "platform/ar/TargetPose.h"

namespace bench {

// `page` about two thirds of the frame's height across, drifting, tilting and turning slowly over
// 60 frames, then back again, so that the sequence loops without a jump.
inline std::vector<cv::Mat> SwayingPage(const cv::Mat& page, cv::Size size) {
    using namespace platform::ar;
    SyntheticCamera synth(CameraIntrinsics::FromFieldOfView(size, 60), 11);
    const double distance = size.width * 3 > size.height * 4 + 1 ? 2.2 : 1.7;
    constexpr int kSteps = 60;
    std::vector<cv::Mat> frames;
    for (int i = 0; i < kSteps; ++i) {
        const double t = i / static_cast<double>(kSteps);
        SyntheticShot shot{
            {{page,
              {1, 1},
              TargetPose::Facing(distance + 0.3 * t, 10 + 20 * t, 30, -20 + 30 * t, {0.2 * t - 0.1, 0})}},
            {2, 0.5, 1, 1, 0, -1}};
        frames.push_back(synth.Render(shot, i));
    }
    for (int i = kSteps; i-- > 0;) frames.push_back(frames[static_cast<std::size_t>(i)]);
    return frames;
}

}  // namespace bench
