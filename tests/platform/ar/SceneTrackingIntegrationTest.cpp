/*
 * Drives the camera, the object tracker and the scene objects together, with a synthetic camera
 * showing a page whose pose is known. The tracking tests save a page as a dataset, give the camera
 * device its frame source and start it, then load and activate the dataset, start the tracker and
 * step frames, reading status and position from the dataset's first trackable. A background search
 * begun in one frame is picked up in a later one, so how the frames are stepped decides what a
 * test may expect. The projection test needs no tracker and checks the pose and projection
 * conversions alone.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <opencv2/imgproc.hpp>

#include "platform/ar/ArCamera.h"
#include "platform/ar/ArPoseConversion.h"
#include "platform/ar/ArRuntime.h"
#include "platform/ar/CameraDevice.h"
#include "platform/ar/DatasetBuilder.h"
#include "platform/ar/SyntheticCamera.h"
#include "platform/ar/TrackerManager.h"
#include "platform/async/ThreadPool.h"
#include "platform/engine/Application.h"
#include "platform/engine/Camera.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Screen.h"
#include "tests/support/FrameDriver.h"

namespace {

using namespace platform;
using engine::ScreenOrientation;

class SceneTrackingIntegrationTest : public testsupport::FrameTest {
  protected:
    // Screen size and orientation are static state, so a size set by one test would carry over
    // into the next. They are put back before the base class tears down.
    void TearDown() override {
        engine::Screen::SetOrientation(ScreenOrientation::Portrait);
        engine::Screen::SetSize(engine::Screen::kDefaultWidth, engine::Screen::kDefaultHeight);
        FrameTest::TearDown();
    }

    // Frames, each after every background search has finished: what a search finds lands in the
    // next frame.
    void SearchedFrames(int count) {
        for (int i = 0; i < count; ++i) {
            // The wait comes before the frame, so a search started by the previous frame is
            // complete when this one looks for results. A search started by the last frame of the
            // loop may still be running when the helper returns.
            async::ThreadPool::Get().WaitIdle();
            Frames(1);
        }
    }
};

// A point of a posed page lands on screen where the turned, aspect-filled camera image shows it.
TEST_F(SceneTrackingIntegrationTest, ProjectionShowsTargetPointsWhereTheImageShowsThem) {
    // The image is 4:3 and the screens below are 16:9 or 9:16, so filling the screen pushes part
    // of the image off it and the fill scale affects the result.
    const auto intrinsics = ar::CameraIntrinsics::FromFieldOfView({400, 300}, 60);
    // An oblique, off-centre pose makes a swapped axis or a flipped sign show up as a wrong
    // corner.
    const ar::TargetPose pose = ar::TargetPose::Facing(2.0, 20, 60, 15, {0.1, -0.05});
    const struct {
        ScreenOrientation orientation;
        int width, height;
    } cases[] = {
        {ScreenOrientation::LandscapeLeft, 320, 180},
        {ScreenOrientation::LandscapeRight, 320, 180},
        {ScreenOrientation::Portrait, 180, 320},
        {ScreenOrientation::PortraitUpsideDown, 180, 320},
    };
    for (const auto& c : cases) {
        engine::Screen::SetSize(c.width, c.height);
        auto* camera = engine::GameObject::Create("ARCamera")->AddComponent<engine::Camera>();
        camera->SetProjectionMatrix(ar::ArCamera::ProjectionFor(intrinsics, glm::vec2(c.width, c.height),
                                                                c.orientation, 0.05f, 100.0f));
        auto* target = engine::GameObject::Create("Target");
        const ar::ScenePose placed = ar::ToScenePose(pose);
        target->Transform()->SetPositionAndRotation(placed.position, placed.rotation);
        // Object corners (x right, z up the page) against the sheet's corners in image order.
        const glm::vec3 corners[] = {{-0.5f, 0, 0.5f}, {0.5f, 0, 0.5f}, {0.5f, 0, -0.5f}, {-0.5f, 0, -0.5f}};
        // The corners follow from the printed size and the pose, so the sheet's picture can stay
        // empty.
        const ar::Quad truth = ar::SyntheticCamera::CornersOf(intrinsics, {cv::Mat(), {1.f, 1.f}, pose});
        const glm::vec2 fill =
            ar::ArCamera::FillScale(intrinsics, glm::vec2(c.width, c.height), c.orientation);
        for (int i = 0; i < 4; ++i) {
            const glm::vec3 viewport =
                camera->WorldToViewportPoint(target->Transform()->TransformPoint(corners[i]));
            // Pixel coordinates name pixel centres, hence the half pixel: x = 199.5 gives 200 /
            // 400 = 0.5, the middle of the image.
            const glm::vec2 tex((truth[i].x + 0.5f) / 400.0f, (truth[i].y + 0.5f) / 300.0f);
            const glm::vec2 fraction = ar::ArCamera::TextureToScreenFraction(tex, c.orientation);
            // The fill scale stretches about the screen's centre, not its corner. With a fill of
            // 1.2, a fraction of 0.75 lands at 0.25 * 1.2 + 0.5 = 0.8.
            EXPECT_NEAR(viewport.x, (fraction.x - 0.5f) * fill.x + 0.5f, 1e-4f) << i;
            EXPECT_NEAR(viewport.y, (fraction.y - 0.5f) * fill.y + 0.5f, 1e-4f) << i;
            // Viewport z is compared with the depth in camera space. The sheet's y runs down the
            // page while the object's z runs up it, so the sign flips: object corner (-0.5, 0,
            // 0.5) is sheet point (-0.5, -0.5, 0).
            EXPECT_NEAR(viewport.z, pose.ToCamera({corners[i].x, -corners[i].z, 0}).z, 1e-4f);
        }
        engine::Object::DestroyImmediate(camera->GameObject());
        engine::Object::DestroyImmediate(target);
    }
}

// Keeps the new status of each reported change in order and ignores the old one. It is registered
// by address, so it has to be unregistered before it goes out of scope.
struct Recorder : ar::TrackableEventHandlerBase {
    std::vector<ar::TrackingStatus> seen;
    void OnTrackableStateChanged(ar::TrackingStatus, ar::TrackingStatus now) override { seen.push_back(now); }
};

// A textured page saved as the dataset "Scene" in the data folder.
cv::Mat SaveScenePage(const std::filesystem::path& folder) {
    cv::Mat page(240, 240, CV_8UC3);
    // Random pixels give texture all over the page. The blur turns them into blobs a few pixels
    // wide, which survive the page being drawn smaller in the camera image.
    cv::randu(page, cv::Scalar::all(0), cv::Scalar::all(255));
    cv::GaussianBlur(page, page, {0, 0}, 1.5);
    ar::DatasetBuildOptions options;
    options.referenceSide = 240;
    options.viewSides = {240, 160};
    const ar::DatasetBuilder builder(options);
    // The dataset's name decides the file the tests load, Scene.xml. The page is returned so that
    // the camera can show the very picture the dataset was built from.
    ar::Dataset("Scene", options.features, {builder.Build("page-a", page, {1.f, 1.f})}).Save(folder.string());
    return page;
}

TEST_F(SceneTrackingIntegrationTest, StoppingFreezesStatusAndPoseAndReportsNothing) {
    const cv::Mat page = SaveScenePage(DataDir());

    const auto intrinsics = ar::CameraIntrinsics::FromFieldOfView({320, 240}, 60);
    auto source = std::make_shared<ar::SyntheticCamera>(intrinsics, 2);
    ar::SyntheticShot shot;
    shot.targets.push_back({page, {1.f, 1.f}, ar::TargetPose::Facing(1.6, 15, 0, 5)});
    bool moved = false;
    // The script reads shot and moved by reference, so setting moved later changes the next
    // rendered frame without a new script.
    source->SetScript([&](int) {
        ar::SyntheticShot s = shot;
        if (moved) s.targets[0].pose = ar::TargetPose::Facing(1.6, 15, 0, 5, {0.3, 0.1});
        return s;
    });
    ar::CameraDevice::SetFrameSource(source);
    ASSERT_TRUE(ar::CameraDevice::Start());

    auto& tracker = ar::TrackerManager::GetObjectTracker();
    ar::DataSet* dataSet = tracker.CreateDataSet();
    ASSERT_TRUE(dataSet->Load((DataDir() / "Scene.xml").string(), ar::DataSet::StorageType::Absolute));
    ASSERT_TRUE(tracker.ActivateDataSet(dataSet));
    tracker.Start();
    ar::ImageTargetBehaviour* target = dataSet->GetTrackables().at(0);
    // The tracked object keeps the default object name; it does not take the target's name,
    // page-a.
    EXPECT_EQ(target->GameObject()->Name(), engine::GameObject::kDefaultName);
    Recorder recorder;
    target->RegisterTrackableEventHandler(&recorder);
    SearchedFrames(3);
    ASSERT_FALSE(recorder.seen.empty());
    ASSERT_TRUE(ar::IsFound(target->CurrentStatus()));
    const glm::vec3 expected = ar::ToScenePose(shot.targets[0].pose).position;
    EXPECT_NEAR(glm::distance(target->Transform()->Position(), expected), 0.0f, 0.03f);

    tracker.Stop();
    // Cleared after the stop, so the check below covers only what the following frames report.
    recorder.seen.clear();
    const auto status = target->CurrentStatus();
    const glm::vec3 held = target->Transform()->Position();
    moved = true;
    // Plain frames are enough here, as the stopped tracker has no search to wait for.
    Frames(3);
    EXPECT_TRUE(recorder.seen.empty());
    EXPECT_EQ(target->CurrentStatus(), status);
    // Compared exactly, because a stopped tracker must not write the position at all, not even a
    // nearly equal one.
    EXPECT_EQ(target->Transform()->Position(), held);

    tracker.Start();
    SearchedFrames(5);
    EXPECT_TRUE(ar::IsFound(target->CurrentStatus()));
    // The page moved by (0.3, 0.1), about 0.32 in length, so a distance above 0.2 cannot come from
    // jitter around the old place.
    EXPECT_GT(glm::distance(target->Transform()->Position(), held), 0.2f) << "follows the page again";
    target->UnregisterTrackableEventHandler(&recorder);
}

// The search never holds a frame up; what it finds arrives a frame later, and whatever the scene
// does to the tracker meanwhile (stop, start, release the dataset, a reset that drops the tracker)
// leaves nothing dangling and reports nothing stale.
TEST_F(SceneTrackingIntegrationTest, SearchRunsBesideTheFramesAndItsStaleResultsAreDropped) {
    const cv::Mat page = SaveScenePage(DataDir());
    const auto intrinsics = ar::CameraIntrinsics::FromFieldOfView({320, 240}, 60);
    auto source = std::make_shared<ar::SyntheticCamera>(intrinsics, 2);
    ar::SyntheticShot shot;
    shot.targets.push_back({page, {1.f, 1.f}, ar::TargetPose::Facing(1.6, 15, 0, 5)});
    // Captured by reference: later changes to shot appear in the next frame.
    source->SetScript([&](int) { return shot; });
    ar::CameraDevice::SetFrameSource(source);
    ASSERT_TRUE(ar::CameraDevice::Start());
    auto& tracker = ar::TrackerManager::GetObjectTracker();
    // Used again after the first dataset is destroyed. Each call returns a new pointer, and
    // trackables taken from the old dataset must not be used any more.
    auto load = [&] {
        ar::DataSet* dataSet = tracker.CreateDataSet();
        EXPECT_TRUE(dataSet->Load((DataDir() / "Scene.xml").string(), ar::DataSet::StorageType::Absolute));
        EXPECT_TRUE(tracker.ActivateDataSet(dataSet));
        return dataSet;
    };
    ar::DataSet* dataSet = load();
    tracker.Start();
    ar::ImageTargetBehaviour* target = dataSet->GetTrackables().at(0);

    // This frame only starts the search. The next call waits for it and then runs the frame that
    // takes up the result.
    Frames(1);
    EXPECT_EQ(target->CurrentStatus(), ar::TrackingStatus::NoPose) << "not in the frame that searched";
    SearchedFrames(1);
    EXPECT_EQ(target->CurrentStatus(), ar::TrackingStatus::Detected);
    EXPECT_FALSE(tracker.Searching()) << "a followed page needs no search";

    // A search that a stop overtakes finds nothing for anyone.
    tracker.Stop();
    tracker.Start();
    shot.targets[0].pose = ar::TargetPose::Facing(1.6, 15, 0, 5, {0.25, 0});
    // Starts a search on the moved page; the stop and start that follow overtake it.
    Frames(1);
    tracker.Stop();
    tracker.Start();
    // Still the position from the first detection, 0.25 away from where the page is now, so the
    // 0.1 check below passes only once a new result has been applied.
    const glm::vec3 held = target->Transform()->Position();
    // Lets the overtaken search finish, then runs a frame that must ignore it and search afresh.
    // The frame after that takes up the fresh result.
    SearchedFrames(1);
    EXPECT_EQ(target->CurrentStatus(), ar::TrackingStatus::NoPose) << "the overtaken result was dropped";
    SearchedFrames(1);
    EXPECT_TRUE(ar::IsFound(target->CurrentStatus()));
    EXPECT_GT(glm::distance(target->Transform()->Position(), held), 0.1f) << "moved with the new result";

    // Released while its search runs: the targets go, the search's result with them.
    tracker.Stop();
    tracker.Start();
    Frames(1);
    EXPECT_TRUE(tracker.DestroyDataSet(dataSet, true));
    // The first frame gives the orphaned result its chance to land, and the second shows that
    // nothing comes back afterwards.
    SearchedFrames(2);
    EXPECT_TRUE(tracker.Engine().Targets().empty());

    // A fresh dataset of the same name is found again; a reset while its search runs drops all.
    dataSet = load();
    SearchedFrames(2);
    EXPECT_TRUE(ar::IsFound(dataSet->GetTrackables().at(0)->CurrentStatus()));
    tracker.Stop();
    tracker.Start();
    Frames(1);
    engine::FrameLoop::Get().Reset();
    // The reset has dropped the tracker, so neither it nor the dataset is touched from here on.
    // Waiting makes the leftover search finish within this test, where a use of released objects
    // would show.
    async::ThreadPool::Get().WaitIdle();
}

// The test hook: the search runs within the frame and lands there.
TEST_F(SceneTrackingIntegrationTest, InlineSearchLandsInTheFrameThatSearched) {
    const cv::Mat page = SaveScenePage(DataDir());
    auto source =
        std::make_shared<ar::SyntheticCamera>(ar::CameraIntrinsics::FromFieldOfView({320, 240}, 60), 2);
    ar::SyntheticShot shot;
    shot.targets.push_back({page, {1.f, 1.f}, ar::TargetPose::Facing(1.6, 15, 0, 5)});
    source->SetScript([&](int) { return shot; });
    ar::CameraDevice::SetFrameSource(source);
    ASSERT_TRUE(ar::CameraDevice::Start());
    // Switched on before the tracker is fetched and before any frame runs, so the very first
    // search is already inline.
    ar::ObjectTracker::SetInlineSearch(true);
    auto& tracker = ar::TrackerManager::GetObjectTracker();
    ar::DataSet* dataSet = tracker.CreateDataSet();
    ASSERT_TRUE(dataSet->Load((DataDir() / "Scene.xml").string(), ar::DataSet::StorageType::Absolute));
    ASSERT_TRUE(tracker.ActivateDataSet(dataSet));
    tracker.Start();
    // A plain frame, without waiting for the thread pool. With a background search the status
    // would still be NoPose here, so Detected after one frame shows that the result landed in the
    // same frame.
    Frames(1);
    EXPECT_FALSE(tracker.Searching());
    EXPECT_EQ(dataSet->GetTrackables().at(0)->CurrentStatus(), ar::TrackingStatus::Detected);
}

}  // namespace
