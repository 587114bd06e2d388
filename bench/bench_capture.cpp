// The page capture: projecting the region plane through the AR camera and rendering it flat into
// 512 x 512, beside OpenCV warping the same region of the camera frame.
#include <benchmark/benchmark.h>

#include <memory>
#include <opencv2/imgproc.hpp>

#include "app/artrack/RegionCapture.h"
#include "app/artrack/RegionCaptureTemplate.h"
#include "platform/ar/ArCamera.h"
#include "platform/ar/ArPoseConversion.h"
#include "platform/ar/CameraDevice.h"
#include "platform/ar/SyntheticCamera.h"
#include "platform/engine/Camera.h"
#include "platform/engine/FrameLoop.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Screen.h"

namespace {

using namespace platform;

// Both benchmarks use this camera and pose, so they flatten the same region of the same view.
const ar::CameraIntrinsics kCamera = ar::CameraIntrinsics::FromFieldOfView({640, 480}, 60);
const ar::TargetPose kPose = ar::TargetPose::Facing(1.8, 25, 40, 10);

// Random noise smoothed with a sigma of 2. The {0, 0} kernel size makes OpenCV derive the kernel
// from that sigma.
cv::Mat Page() {
    cv::Mat page(400, 400, CV_8UC3);
    cv::randu(page, cv::Scalar::all(0), cv::Scalar::all(255));
    cv::GaussianBlur(page, page, {0, 0}, 2.0);
    return page;
}

ar::SyntheticShot Shot() {
    ar::SyntheticShot shot;
    shot.targets.push_back({Page(), {1.f, 1.f}, kPose});
    return shot;
}

void BM_RegionCaptureProjectAndRender(benchmark::State& state) {
    engine::Log::SetEcho(false);
    engine::FrameLoop::Get().Reset();
    engine::Screen::SetSize(640, 360);
    engine::Screen::SetOrientation(engine::ScreenOrientation::LandscapeLeft);
    auto source = std::make_shared<ar::SyntheticCamera>(kCamera, 1);
    const ar::SyntheticShot shot = Shot();
    // The script ignores the frame index, so the page stays still throughout the run.
    source->SetScript([shot](int) { return shot; });
    ar::CameraDevice::SetFrameSource(source);
    ar::ArCamera::Create();
    engine::GameObject* target = engine::GameObject::Create("Target");
    const ar::ScenePose pose = ar::ToScenePose(kPose);
    target->Transform()->SetPositionAndRotation(pose.position, pose.rotation);
    engine::GameObject* plane = zorp::ArTrack::RegionCaptureTemplate::Build();
    plane->Transform()->SetParent(target->Transform(), false);
    // These untimed frames let the camera and the capture start up, and the check below confirms
    // that they did. The timed loop reads the target texture without testing it for null.
    engine::FrameLoop::Get().Run(5, 1.0 / 60.0);
    auto* capture = plane->GetComponent<RegionCapture>();
    auto* camera = plane->GetComponentInChildren<engine::Camera>();
    if (!capture->IsInitialized() || !camera->TargetTexture()) {
        state.SkipWithError("capture not ready");
        return;
    }
    for (auto _ : state) {
        // The projection is updated first, so that the render that follows draws with the current
        // one.
        capture->MeshUpdate();
        camera->Render();
        benchmark::DoNotOptimize(camera->TargetTexture()->Pixels().data());
    }
    engine::FrameLoop::Get().Reset();
}
BENCHMARK(BM_RegionCaptureProjectAndRender)->Unit(benchmark::kMillisecond);

void BM_OpenCvWarpPerspective(benchmark::State& state) {
    const ar::SyntheticCamera camera(kCamera, 1);
    const cv::Mat frame = camera.Render(Shot(), 0);
    const cv::Matx33d r = kPose.RotationMatrix();
    // On the page plane z is 0, so the rotation's third column drops out. The first two columns
    // and the translation are enough to take (x, y, 1) into camera space.
    const cv::Matx33d rt(r(0, 0), r(0, 1), kPose.translation[0], r(1, 0), r(1, 1), kPose.translation[1],
                         r(2, 0), r(2, 1), kPose.translation[2]);
    const double step = 1.0 / 512;
    // Takes an output pixel's centre to page units, with the page spanning -0.5 to 0.5. Pixel 0
    // gives 0.5/512 - 0.5, about -0.499, and pixel 511 gives about 0.499.
    const cv::Matx33d toPage(step, 0, 0.5 * step - 0.5, 0, step, 0.5 * step - 0.5, 0, 0, 1);
    // Read from right to left: output pixel to page, page to camera space, camera space to frame
    // pixel. That is already the output-to-source direction, so WARP_INVERSE_MAP below stops
    // OpenCV from inverting it.
    const cv::Mat h(kCamera.Matrix() * rt * toPage);
    // Kept outside the loop so that its buffer is allocated by the first warp and reused by the
    // later ones.
    cv::Mat out;
    for (auto _ : state) {
        cv::warpPerspective(frame, out, h, {512, 512}, cv::INTER_LINEAR | cv::WARP_INVERSE_MAP);
        benchmark::DoNotOptimize(out.data);
    }
}
BENCHMARK(BM_OpenCvWarpPerspective)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
