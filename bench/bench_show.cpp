// Cost of one frame of the Show scene at 1280 x 720 with a living animal on a coloured page (the
// tracker following the page, the animal and the UI drawn), beside a frame of tracking alone (the AR
// camera and the dataset, nothing placed on the page), and the frame in which the page is captured.
// Needs the app's packaged assets (the app_assets target): <build>/app/assets.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <opencv2/imgcodecs.hpp>

#include "app/artrack/DynamicDataSetLoader.h"
#include "app/core/ProjectInstaller.h"
#include "app/core/ProjectSettingsInstaller.h"
#include "app/helpers/popups/PopupTemplates.h"
#include "app/scenes/show/ColorableObject.h"
#include "app/scenes/show/ShowModel.h"
#include "app/scenes/show/ShowSceneData.h"
#include "platform/ar/ArCamera.h"
#include "platform/ar/ArRuntime.h"
#include "platform/ar/CameraDevice.h"
#include "platform/ar/SyntheticCamera.h"
#include "platform/async/ThreadPool.h"
#include "platform/di/ProjectContext.h"
#include "platform/di/SceneContextComponent.h"
#include "platform/engine/Application.h"
#include "platform/engine/FrameLoop.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Screen.h"
#include "platform/engine/Time.h"
#include "platform/l10n/LocalizationManager.h"

namespace {

namespace fs = std::filesystem;
using namespace platform;

constexpr double kStep = 1.0 / 30.0;
constexpr const char* kPage = "page01-rabbit-color";

fs::path Packaged() {
    return fs::canonical("/proc/self/exe").parent_path().parent_path() / "app" / "assets";
}

// A fresh loop with the screen and camera at 1280 x 720 and the coloured page held in view.
bool Prepare() {
    engine::Log::SetEcho(false);
    di::ProjectContext::Get().Reset();
    engine::FrameLoop::Get().Reset();
    const fs::path packaged = Packaged();
    const cv::Mat page = cv::imread((packaged / "book" / "colored" / (std::string(kPage) + ".png")).string());
    if (page.empty()) {
        std::fprintf(stderr, "bench_show: build the app_assets target first (%s)\n", packaged.c_str());
        return false;
    }
    static const fs::path data = fs::temp_directory_path() / "starorchard-bench-show";
    fs::remove_all(data);
    fs::create_directories(data);
    engine::Application::SetStreamingAssetsPath(packaged.string());
    engine::Application::SetPersistentDataPath(data.string());
    engine::Screen::SetSize(1280, 720);
    engine::Screen::SetOrientation(engine::ScreenOrientation::LandscapeLeft);
    auto camera =
        std::make_shared<ar::SyntheticCamera>(ar::CameraIntrinsics::FromFieldOfView({1280, 720}, 60), 1);
    ar::SyntheticShot shot;
    shot.targets.push_back({page, {1.f, 1.f}, ar::TargetPose::Facing(1.8, 10, 30, 5)});
    camera->SetScript([shot](int) { return shot; });
    ar::CameraDevice::SetFrameSource(camera);
    return true;
}

bool RunUntil(const std::function<bool()>& done, double seconds) {
    const double end = engine::Time::Scaled() + seconds;
    while (!done()) {
        if (engine::Time::Scaled() > end) return false;
        async::ThreadPool::Get().WaitIdle();
        engine::FrameLoop::Get().Step(kStep);
    }
    return true;
}

std::shared_ptr<zorp::Scene::Show::ColorableObject> Page() {
    auto* context = engine::FindObjectOfType<di::SceneContextComponent>();
    if (!context || !context->Context()) return nullptr;
    std::shared_ptr<zorp::Scene::Show::ColorableObject> page;
    context->Context()
        ->GetContainer()
        .Resolve<zorp::Scene::Show::ShowModel>()
        .ColorableObjectList.TryGetValue(kPage, page);
    return page;
}

// The Show scene opened as the app has it, up to the page object's creation.
bool OpenShow() {
    if (!Prepare()) return false;
    l10n::LocalizationManager::Initialize();
    zorp::Project::Helper::PopupTemplates::RegisterAll();
    zorp::Scene::Show::ShowSceneData::Register();
    auto& project = di::ProjectContext::Get();
    project.AddInstaller(std::make_unique<zorp::Project::ProjectSettingsInstaller>());
    project.AddInstaller(std::make_unique<zorp::Project::ProjectInstaller>());
    project.Build();
    ar::ArRuntime::Initialize();
    engine::SceneManager::LoadScene(zorp::Scene::Show::ShowSceneData::kSceneName);
    return RunUntil([] { return Page() != nullptr; }, 20.0);
}

void Finish() {
    async::ThreadPool::Get().WaitIdle();
    di::ProjectContext::Get().Reset();
    engine::FrameLoop::Get().Reset();
}

void BM_ShowFrameWithALivingAnimal(benchmark::State& state) {
    if (!OpenShow() || !RunUntil([] { return Page()->IsAlive(); }, 10.0)) {
        state.SkipWithError("the page never came alive");
        Finish();
        return;
    }
    RunUntil([] { return false; }, 1.0);  // grown in, the effect over
    for (auto _ : state) engine::FrameLoop::Get().Step(kStep);
    Finish();
}
BENCHMARK(BM_ShowFrameWithALivingAnimal)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// The frame in which the countdown ends: the region read back into the skin, encoded and stored.
void BM_ShowCaptureFrame(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        if (!OpenShow()) {
            state.SkipWithError("the page was never found");
            Finish();
            return;
        }
        RunUntil([] { return engine::Time::Scaled() >= 0; }, 0.0);
        const auto page = Page();
        // Up to the frame before the capture.
        const double found = engine::Time::Scaled();
        RunUntil([&] { return engine::Time::Scaled() - found >= 3.0 - 1.5 * kStep; }, 5.0);
        state.ResumeTiming();
        while (!page->IsAlive() && engine::Time::Scaled() - found < 4.0) engine::FrameLoop::Get().Step(kStep);
        state.PauseTiming();
        Finish();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ShowCaptureFrame)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_TrackingFrameAlone(benchmark::State& state) {
    if (!Prepare()) {
        state.SkipWithError("no assets");
        return;
    }
    ar::ArRuntime::Initialize();
    ar::ArCamera::Create();
    auto* loader = engine::GameObject::Create("Loader")->AddComponent<zorp::ArTrack::DynamicDataSetLoader>();
    loader->dataSets = {zorp::Scene::Show::ShowSceneData::kDataSet};
    const bool found = RunUntil(
        [&] {
            for (auto* target : loader->targets)
                if (target->GetComponent<ar::ImageTargetBehaviour>() &&
                    ar::IsFound(target->GetComponent<ar::ImageTargetBehaviour>()->CurrentStatus()))
                    return true;
            return false;
        },
        20.0);
    if (!found) {
        state.SkipWithError("the page was never found");
        Finish();
        return;
    }
    for (auto _ : state) engine::FrameLoop::Get().Step(kStep);
    Finish();
}
BENCHMARK(BM_TrackingFrameAlone)->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace

BENCHMARK_MAIN();
