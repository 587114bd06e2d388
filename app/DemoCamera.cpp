#include "app/DemoCamera.h"

#include <cmath>
#include <filesystem>
#include <opencv2/imgcodecs.hpp>

#include "app/scenes/show/ShowContent.h"
#include "platform/ar/SyntheticCamera.h"
#include "platform/engine/Log.h"

namespace zorp::Project {

std::shared_ptr<platform::ar::FrameSource> DemoCamera::Make() {
    const auto& ids = Scene::Show::ShowContent::PageIds();
    if (ids.empty()) return nullptr;
    const auto path =
        Scene::Show::ShowContent::Root().parent_path() / "book" / "colored" / (ids.front() + ".png");
    cv::Mat page = cv::imread(path.string(), cv::IMREAD_COLOR);
    if (page.empty()) {
        platform::engine::Log::Error("DemoCamera: no coloured page at " + path.string());
        return nullptr;
    }
    platform::engine::Log::Info("AR camera: the demo shows " + path.filename().string());
    auto camera = std::make_shared<platform::ar::SyntheticCamera>(
        platform::ar::CameraIntrinsics::FromFieldOfView({960, 720}, 60), 1);
    // Held in a hand over a table: a slow, small sway of distance, tilt and turn that keeps the
    // whole page in view, so it can come alive.
    camera->SetScript([page](int frame) {
        const double t = frame / 30.0;
        platform::ar::SyntheticShot shot;
        shot.targets.push_back(
            {page,
             {1.f, 1.f},
             platform::ar::TargetPose::Facing(1.8 + 0.05 * std::sin(t * 0.7), 10 + 4 * std::sin(t * 0.5),
                                              30 + 6 * std::sin(t * 0.3), 5 + 3 * std::sin(t * 0.4))});
        return shot;
    });
    return camera;
}

}  // namespace zorp::Project
