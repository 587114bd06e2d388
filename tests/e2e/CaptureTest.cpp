// A coloured page in synthetic camera frames, found by the real tracker, captured by the
// region-capture template as the Show scene places it, and compared with the page warped through
// the pose the frames were made with.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <opencv2/imgproc.hpp>
#include <random>

#include "app/artrack/DynamicDataSetLoader.h"
#include "app/artrack/RegionCapture.h"
#include "app/artrack/RegionCaptureTemplate.h"
#include "app/artrack/RenderTextureCamera.h"
#include "platform/ar/ArCamera.h"
#include "platform/ar/ArRuntime.h"
#include "platform/ar/CameraDevice.h"
#include "platform/ar/DatasetBuilder.h"
#include "platform/ar/SyntheticCamera.h"
#include "platform/async/ThreadPool.h"
#include "platform/engine/Application.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Screen.h"
#include "tests/support/FrameDriver.h"
#include "tests/support/TruePageRegion.h"

namespace {

using namespace platform;
using engine::ScreenOrientation;

constexpr int kPageSide = 360;
// 360 / 8 = 45 pixels. The corner checks at the end of the test rely on the same eighth, which is
// 64 pixels in a 512-pixel capture.
constexpr int kMarker = kPageSide / 8;
// Corner markers, BGR: top-left red, top-right green, bottom-right blue, bottom-left yellow.
const cv::Scalar kTopLeft(0, 0, 255), kTopRight(0, 200, 0), kBottomRight(255, 0, 0), kBottomLeft(0, 220, 255);

// Shapes in many colours over white, a detailed border, and the four markers.
cv::Mat MakePage() {
    cv::Mat page(kPageSide, kPageSide, CV_8UC3, cv::Scalar(255, 255, 255));
    // The fixed seed draws the same page on each run, so the measured PSNR does not vary with the
    // picture.
    std::mt19937 rng(7);
    // Centres lie from 45 to 315 and sizes reach 30, so shapes stay between 15 and 345 and never
    // touch the 8-pixel border strips at the top and bottom.
    std::uniform_int_distribution<int> pos(kMarker, kPageSide - kMarker), size(6, 30), colour(0, 255);
    for (int i = 0; i < 140; ++i) {
        const cv::Scalar c(colour(rng), colour(rng), colour(rng));
        const cv::Point p(pos(rng), pos(rng));
        if (i % 3 == 0) {
            cv::circle(page, p, size(rng), c, cv::FILLED, cv::LINE_AA);
        } else {
            cv::rectangle(page, p, p + cv::Point(size(rng), size(rng)), c, cv::FILLED, cv::LINE_AA);
        }
    }
    for (int x = 0; x < kPageSide; x += 12) {
        cv::rectangle(page, {x, 0}, {x + 5, 7}, cv::Scalar(40, 40, 40), cv::FILLED);
        cv::rectangle(page, {x, kPageSide - 8}, {x + 5, kPageSide - 1}, cv::Scalar(40, 40, 40), cv::FILLED);
    }
    // The markers are drawn last so that they cover the shapes and dashes beneath them and stay
    // flat colours, which the mean colour checks need.
    cv::rectangle(page, {0, 0}, {kMarker, kMarker}, kTopLeft, cv::FILLED);
    cv::rectangle(page, {kPageSide - 1 - kMarker, 0}, {kPageSide - 1, kMarker}, kTopRight, cv::FILLED);
    cv::rectangle(page, {kPageSide - 1 - kMarker, kPageSide - 1 - kMarker}, {kPageSide - 1, kPageSide - 1},
                  kBottomRight, cv::FILLED);
    cv::rectangle(page, {0, kPageSide - 1 - kMarker}, {kMarker, kPageSide - 1}, kBottomLeft, cv::FILLED);
    return page;
}

// The capture texture as an image, top row first (BGR).
cv::Mat ToImage(const engine::Texture2D& texture) {
    // Wraps the texture's bytes without copying them, which needs three bytes per pixel and no
    // padding between rows. The const_cast is there only because the Mat constructor takes a
    // mutable pointer; nothing writes through it.
    cv::Mat rgb(texture.Height(), texture.Width(), CV_8UC3,
                const_cast<std::uint8_t*>(texture.GetRawTextureData().data()));
    cv::Mat bgr;
    cv::cvtColor(rgb, bgr, cv::COLOR_RGB2BGR);
    // Texture rows start at the bottom and image rows at the top. The flip works on bgr, which has
    // its own buffer after cvtColor, so the texture keeps its order.
    cv::flip(bgr, bgr, 0);
    return bgr;
}

using testsupport::TruePageRegion;

// The area must lie wholly inside the image, or OpenCV throws.
cv::Scalar MeanOf(const cv::Mat& image, cv::Rect area) {
    return cv::mean(image(area));
}

// Straight-line distance over the three colour channels; the fourth Scalar entry is left out. The
// closest two markers, red and yellow, are 220 apart, so a limit of 60 cannot take one marker for
// another.
double Distance(const cv::Scalar& a, const cv::Scalar& b) {
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                     (a[2] - b[2]) * (a[2] - b[2]));
}

struct CaptureCase;
// GoogleTest finds PrintTo through the namespace of its argument, so it has to stay beside
// CaptureCase. Without it a failure would show the parameter as raw bytes.
void PrintTo(const CaptureCase& c, std::ostream* os);

struct CaptureCase {
    // Also used as the test name suffix, so it must be unique and made of letters, digits or
    // underscores.
    const char* name;
    ScreenOrientation orientation;
    ar::TargetPose pose;
};

void PrintTo(const CaptureCase& c, std::ostream* os) {
    *os << c.name;
}

// Gives each case a dataset of its own with one page in it, built from the same picture that the
// synthetic camera later shows.
class CaptureTest : public testsupport::FrameTest, public ::testing::WithParamInterface<CaptureCase> {
  protected:
    void SetUp() override {
        FrameTest::SetUp();
        const auto assets = DataDir() / "packaged";
        std::filesystem::create_directories(assets / "ArTrack");
        engine::Application::SetStreamingAssetsPath(assets.string());
        page_ = MakePage();
        ar::DatasetBuildOptions options;
        options.referenceSide = 360;
        options.viewSides = {360, 240, 160};
        const ar::DatasetBuilder builder(options);
        // The test's loader asks for this dataset by name. The page is 1 by 1 here and in the
        // camera shot, so tracked and true poses share one scale.
        ar::Dataset dataset("CaptureBook", options.features,
                            {builder.Build("page01-test-color", page_, {1.f, 1.f})});
        ASSERT_TRUE(dataset.Save((assets / "ArTrack").string()));
    }

    void TearDown() override {
        FrameTest::TearDown();
        // Screen size and orientation are static state that would carry over into later tests in
        // the same process.
        engine::Screen::SetOrientation(ScreenOrientation::Portrait);
        engine::Screen::SetSize(engine::Screen::kDefaultWidth, engine::Screen::kDefaultHeight);
    }

    cv::Mat page_;
};

// Follows the path a page takes in the app: the loader reads the dataset, the tracker finds the
// page, the capture template is placed on the target, and a texture comes back through a callback.
// That texture is compared with a warp that uses the pose the frame was drawn with, so tracking
// errors count against the result too.
TEST_P(CaptureTest, CapturedPageMatchesThePageUnderTheTruePose) {
    const CaptureCase& c = GetParam();
    const bool portrait = c.orientation == ScreenOrientation::Portrait ||
                          c.orientation == ScreenOrientation::PortraitUpsideDown;
    // A 4:3 camera on a 16:9 screen.
    engine::Screen::SetSize(portrait ? 180 : 320, portrait ? 320 : 180);
    engine::Screen::SetOrientation(c.orientation);
    const auto camera = ar::CameraIntrinsics::FromFieldOfView({480, 360}, 60);
    auto source = std::make_shared<ar::SyntheticCamera>(camera, 3);
    ar::SyntheticShot shot;
    shot.targets.push_back({page_, {1.f, 1.f}, c.pose});
    // The same shot is returned whatever the frame index, so the page stands still while the
    // tracker looks for it.
    source->SetScript([shot](int) { return shot; });
    ar::CameraDevice::SetFrameSource(source);

    ar::ArRuntime::Initialize();
    ar::ArCamera::Create();
    auto* loader = engine::GameObject::Create("Loader")->AddComponent<zorp::ArTrack::DynamicDataSetLoader>();
    loader->dataSets = {"CaptureBook"};
    engine::Handle<engine::GameObject> plane;
    rx::CompositeDisposable subscriptions;
    loader->OnInitialized()
        .Subscribe([&] {
            // The handlers are gone through only once the loader reports that it is initialized,
            // and each gets its subscription then.
            for (TrackableEventHandler* handler : loader->targets) {
                handler->OnTargetTrackingFound()
                    .Subscribe([&](const TrackedTarget& target) {
                        // Keeps the first placement if a target is reported found again, so there
                        // is a single plane to capture from.
                        if (plane) return;
                        // As the page object does: the template on the target, its own placement kept.
                        engine::GameObject* placed = zorp::ArTrack::RegionCaptureTemplate::Build();
                        placed->Transform()->SetParent(target.Transform(), false);
                        plane = placed;
                    })
                    .AddTo(subscriptions);
            }
        })
        .AddTo(subscriptions);

    // The tracker searches on the thread pool; its result lands with the frame after the search.
    for (int i = 0; i < 30 && !(plane && plane->GetComponent<RegionCapture>()->IsInitialized()); ++i) {
        // Waiting for the pool before each frame keeps slow searches from using up the 30 rounds.
        // Without it the frames could run ahead of the search and the loop could end before a
        // result arrives.
        async::ThreadPool::Get().WaitIdle();
        Frames(1);
    }
    ASSERT_TRUE(plane) << "the tracker never found the page";
    ASSERT_TRUE(plane->GetComponent<RegionCapture>()->IsInitialized());
    Frames(2);
    EXPECT_FALSE(plane->GetComponent<RegionCapture>()->PlaneIsOutOfBounds);

    auto* capture = plane->GetComponentInChildren<RenderTextureCamera>();
    ASSERT_NE(capture, nullptr);
    std::shared_ptr<engine::Texture2D> texture;
    capture->TakeScreenTexture([&](std::shared_ptr<engine::Texture2D> t) { texture = std::move(t); });
    // The callback must have run by the end of this one frame; otherwise texture is still null and
    // the next line stops the test.
    Frames(1);
    ASSERT_TRUE(texture);
    ASSERT_EQ(texture->Width(), 512);
    ASSERT_EQ(texture->Height(), 512);
    EXPECT_EQ(texture->Format(), engine::TextureFormat::RGB24);

    const cv::Mat captured = ToImage(*texture);
    // Renders the shot again with the same camera and cuts the page out with c.pose, not with the
    // tracker's estimate. It asks for 512 pixels because PSNR needs two images of equal size and
    // type.
    const cv::Mat expected = TruePageRegion(source->Render(shot, 0), camera, c.pose, 512);
    const double psnr = cv::PSNR(captured, expected);
    std::printf("[ capture ] %s: PSNR %.1f dB\n", c.name, psnr);
    // 30 dB means a mean squared error of 65025 / 1000, about 65, or roughly 8 levels out of 255
    // per channel.
    EXPECT_GT(psnr, 30.0);

    // No flip, mirror or turn: each marker at its own corner.
    const int m = 512 / 8 - 12;
    // A marker is 64 pixels wide in the capture, and m = 64 - 12 = 52 leaves 6 pixels free on
    // either side. The far patch runs from 512 - 6 - 52 = 454 to 506, inside the marker that
    // starts near 448, so blurred edges stay out of the mean.
    const int far = 512 - 6 - m;
    EXPECT_LT(Distance(MeanOf(captured, {6, 6, m, m}), kTopLeft), 60);
    EXPECT_LT(Distance(MeanOf(captured, {far, 6, m, m}), kTopRight), 60);
    EXPECT_LT(Distance(MeanOf(captured, {far, far, m, m}), kBottomRight), 60);
    EXPECT_LT(Distance(MeanOf(captured, {6, far, m, m}), kBottomLeft), 60);
}

// Each orientation is paired with a pose of its own. The last argument names each test after its
// case instead of its index.
INSTANTIATE_TEST_SUITE_P(
    Orientations, CaptureTest,
    ::testing::Values(CaptureCase{"LandscapeLeft", ScreenOrientation::LandscapeLeft,
                                  ar::TargetPose::Facing(2.0, 20, 30, 10)},
                      CaptureCase{"LandscapeRight", ScreenOrientation::LandscapeRight,
                                  ar::TargetPose::Facing(2.1, 25, 100, -15, {0.1, 0.05})},
                      CaptureCase{"Portrait", ScreenOrientation::Portrait,
                                  ar::TargetPose::Facing(2.0, 15, 200, 30)},
                      CaptureCase{"PortraitUpsideDown", ScreenOrientation::PortraitUpsideDown,
                                  ar::TargetPose::Facing(2.2, 30, 290, -5, {-0.1, 0.0})}),
    [](const ::testing::TestParamInfo<CaptureCase>& param) { return std::string(param.param.name); });

}  // namespace
