#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <string>

#include "app/scenes/show/ColorableObject.h"
#include "app/scenes/show/ShowModel.h"
#include "app/scenes/show/ShowPresenter.h"
#include "app/scenes/show/ShowSceneData.h"
#include "platform/ar/ArRuntime.h"
#include "platform/ar/CameraDevice.h"
#include "platform/ar/ObjectTracker.h"
#include "platform/ar/SyntheticCamera.h"
#include "platform/ar/TargetPose.h"
#include "platform/ar/TrackerManager.h"
#include "platform/di/SceneContextComponent.h"
#include "platform/engine/Application.h"
#include "platform/engine/Screen.h"
#include "platform/engine/Texture2D.h"
#include "platform/engine/Time.h"
#include "platform/services/Gesture.h"
#include "platform/ui/testing/UiTester.h"
#include "tests/app/flow/FlowTestSupport.h"
#include "tests/support/TruePageRegion.h"

namespace showtest {

namespace fs = std::filesystem;
using namespace platform;

inline const fs::path kBuilt = STARORCHARD_TEST_BUILT_ASSETS;
inline const fs::path kSource = fs::path(STARORCHARD_SOURCE_DIR) / "assets";
inline constexpr const char* kRabbit = "page01-rabbit-color";
inline constexpr const char* kCat = "page02-cat-color";

// What the camera sees of one page: its coloured picture at a pose, or nothing.
struct PageInView {
    std::string id;
    ar::TargetPose pose;
    bool visible = true;
    cv::Size2f printedSize{1.f, 1.f};
};

// The Show scene on the real tracker, fed with synthetic camera frames of the book's coloured pages,
// in a data folder of its own, with the packaged assets the binary would have.
class ShowSceneTest : public flowtest::ProjectFlowTest {
  public:
    using FrameTest::DataDir;
    using FrameTest::Frames;
    using FrameTest::Seconds;

    void SetUp() override {
        ProjectFlowTest::SetUp();
        const fs::path packaged = DataDir() / "packaged";
        fs::create_directories(packaged / "book");
        for (const char* folder : {"settings", "l10n"})
            fs::create_directory_symlink(kSource / folder, packaged / folder);
        for (const char* folder : {"ArTrack", "Sounds", "show"})
            fs::create_directory_symlink(kBuilt / folder, packaged / folder);
        fs::create_symlink(kSource / "book" / "show.json", packaged / "book" / "show.json");
        fs::create_directory_symlink(kBuilt / "book" / "print", packaged / "book" / "print");
        engine::Application::SetStreamingAssetsPath(packaged.string());
        engine::Application::SetPersistentDataPath(DataDir().string());
        engine::Screen::SetSize(320, 180);
        engine::Screen::SetOrientation(engine::ScreenOrientation::LandscapeLeft);
        UseCamera({640, 480});
        // The scene is what is tested here: searches land in the frame that asked for them.
        ar::ObjectTracker::SetInlineSearch(true);
        zorp::Scene::Show::ShowSceneData::Register();
    }
    void TearDown() override {
        if (HasFailure())
            for (const auto& line : log.Lines()) std::printf("  log: %s\n", line.c_str());
        ProjectFlowTest::TearDown();
        engine::Screen::SetOrientation(engine::ScreenOrientation::Portrait);
        engine::Screen::SetSize(engine::Screen::kDefaultWidth, engine::Screen::kDefaultHeight);
    }

    // Decoded once per page: the camera asks for the picture on every frame.
    // The synthetic camera the tracker reads, at this frame size; cases that compare the capture's
    // pixels want the phone's full frame, the rest see the same scene at a cheaper size.
    void UseCamera(cv::Size frame) {
        camera = ar::CameraIntrinsics::FromFieldOfView(frame, 60);
        source = std::make_shared<ar::SyntheticCamera>(camera, 3);
        source->SetScript([this](int) { return Shot(); });
        ar::CameraDevice::SetFrameSource(source);
    }

    static const cv::Mat& Colored(const std::string& id) {
        static std::map<std::string, cv::Mat> decoded;
        auto at = decoded.find(id);
        if (at == decoded.end())
            at = decoded
                     .emplace(id, cv::imread((kBuilt / "book" / "colored" / (id + ".png")).string(),
                                             cv::IMREAD_COLOR))
                     .first;
        return at->second;
    }
    ar::SyntheticShot Shot() const {
        ar::SyntheticShot shot;
        for (const PageInView& page : pages)
            if (page.visible) shot.targets.push_back({Colored(page.id), page.printedSize, page.pose});
        return shot;
    }

    // Opens Show with the AR runtime started, up to the tracker's delayed start.
    void OpenShow() {
        BuildProject();
        FinishWork();
        ar::ArRuntime::Initialize();
        engine::SceneManager::LoadScene("Show");
        Frames(1);
    }
    zorp::Scene::Show::ShowModel& Model() { return Scene().Resolve<zorp::Scene::Show::ShowModel>(); }
    zorp::Scene::Show::ShowPresenter& Presenter() {
        return Scene().Resolve<zorp::Scene::Show::ShowPresenter>();
    }
    template <class T>
    static T* Find() {
        return engine::FindObjectOfType<T>(true);
    }
    static di::Container& Scene() { return Find<di::SceneContextComponent>()->Context()->GetContainer(); }
    std::shared_ptr<zorp::Scene::Show::ColorableObject> Page(const std::string& id) {
        std::shared_ptr<zorp::Scene::Show::ColorableObject> page;
        Model().ColorableObjectList.TryGetValue(id, page);
        return page;
    }
    // Frames until `done`, at most `seconds` of them; whether it held.
    bool RunUntil(const std::function<bool()>& done, double seconds = 20.0) {
        const double end = engine::Time::Scaled() + seconds;
        while (!done()) {
            if (engine::Time::Scaled() > end) return false;
            Frames(1);
        }
        return true;
    }

    ar::CameraIntrinsics camera;
    std::shared_ptr<ar::SyntheticCamera> source;
    std::vector<PageInView> pages;
    ui::testing::UiTester ui;
};

using testsupport::TruePageRegion;

// A texture as an image, top row first (BGR).
inline cv::Mat ToImage(const engine::Texture& texture) {
    cv::Mat rgb(texture.Height(), texture.Width(), CV_8UC3);
    for (int y = 0; y < texture.Height(); ++y)
        for (int x = 0; x < texture.Width(); ++x) {
            const auto c = texture.GetTexel(x, texture.Height() - 1 - y);
            rgb.at<cv::Vec3b>(y, x) = {c.b, c.g, c.r};
        }
    return rgb;
}

}  // namespace showtest
