/*
 * Builds a synthetic camera that shows the coloured picture of the first show page, in the same
 * pose on each frame. The result is null when there are no pages or the picture cannot be read.
 */
#include "app/core/DemoCamera.h"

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
    // imread reports failure with an empty image, not an exception.
    cv::Mat page = cv::imread(path.string(), cv::IMREAD_COLOR);
    if (page.empty()) {
        platform::engine::Log::Error("DemoCamera: no coloured page at " + path.string());
        return nullptr;
    }
    auto camera = std::make_shared<platform::ar::SyntheticCamera>(
        platform::ar::CameraIntrinsics::FromFieldOfView({960, 720}, 60), 1);
    platform::ar::SyntheticShot shot;
    shot.targets.push_back({page, {1.f, 1.f}, platform::ar::TargetPose::Facing(1.8, 10, 30, 5)});
    // The shot is captured by value because the script outlives this function; the copied cv::Mat
    // shares the pixels and keeps them alive.
    camera->SetScript([shot](int) { return shot; });
    return camera;
}

}  // namespace zorp::Project
