/*
 * Tests how the AR dataset loader turns a list of dataset names into target objects, reports that
 * it is done, and lets its datasets go again. The fixture writes small real datasets to disk and
 * points the packaged assets path at them, so loading goes through actual files. Most tests start
 * the AR runtime, create a loader and run a frame, because loading happens only once the runtime
 * is up. Afterwards they compare object names, the tracker's active datasets, the log and the
 * counted notifications.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <opencv2/imgproc.hpp>
#include <random>

#include "app/artrack/ArTrackHelper.h"
#include "app/artrack/DynamicDataSetLoader.h"
#include "platform/ar/ArCamera.h"
#include "platform/ar/ArRuntime.h"
#include "platform/ar/DatasetBuilder.h"
#include "platform/ar/TrackerManager.h"
#include "platform/ar/TurnOffBehaviour.h"
#include "platform/engine/Application.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Text.h"
#include "tests/support/FrameDriver.h"

namespace {

using namespace platform;
using zorp::ArTrack::DynamicDataSetLoader;

// Random pixels give the target builder plenty of detail to work with. The seed sets the radius of
// the white circle, 20 to 39 pixels, which keeps it inside the 120 pixel image.
cv::Mat Noise(int seed) {
    cv::Mat image(120, 120, CV_8UC3);
    cv::randu(image, cv::Scalar::all(0), cv::Scalar::all(255));
    std::mt19937 rng(static_cast<unsigned>(seed));
    cv::circle(image, {60, 60}, 20 + static_cast<int>(rng() % 20), cv::Scalar(255, 255, 255), cv::FILLED);
    return image;
}

// Builds one picture per target, with seeds counting up from 1, and saves them as one dataset. It
// has to return void because ASSERT_TRUE leaves the function with a plain return; a failure here
// is recorded but does not stop the caller.
void SaveDataset(const std::filesystem::path& folder, const std::string& name,
                 const std::vector<std::string>& targets) {
    ar::DatasetBuildOptions options;
    options.referenceSide = 120;
    options.viewSides = {120};
    const ar::DatasetBuilder builder(options);
    std::vector<ar::TargetReference> refs;
    int seed = 1;
    for (const auto& target : targets) refs.push_back(builder.Build(target, Noise(seed++), {1.f, 1.f}));
    std::filesystem::create_directories(folder);
    ASSERT_TRUE(ar::Dataset(name, options.features, refs).Save(folder.string()));
}

class DynamicDataSetLoaderTest : public testsupport::FrameTest {
  protected:
    void SetUp() override {
        FrameTest::SetUp();
        packaged_ = DataDir() / "packaged";
        engine::Application::SetStreamingAssetsPath(packaged_.string());
        SaveDataset(packaged_ / "ArTrack", "Book", {"page01-a-color", "page02-b-color"});
        SaveDataset(packaged_ / "ArTrack", "Cards", {"card01-x"});
    }
    void TearDown() override {
        // The platform is a global setting that one test changes to Android; putting it back keeps
        // that from leaking into the next test.
        engine::Application::SetPlatform(engine::RuntimePlatform::Other);
        FrameTest::TearDown();
    }

    // Subscribes before any frame has run, so the counters also catch a notification sent during
    // the first one. The dataset names have to be set by then too.
    DynamicDataSetLoader* MakeLoader(std::vector<std::string> names) {
        auto* loader = engine::GameObject::Create("Loader")->AddComponent<DynamicDataSetLoader>();
        loader->dataSets = std::move(names);
        loader->OnInitialized().Subscribe([this](const rx::Unit&) { ++initialized_; }, {},
                                          [this] { ++completed_; });
        return loader;
    }

    static std::vector<std::string> Names(const DynamicDataSetLoader& loader) {
        std::vector<std::string> names;
        for (auto* handler : loader.targets) names.push_back(handler->GameObject()->Name());
        return names;
    }

    std::filesystem::path packaged_;
    int initialized_ = 0;
    int completed_ = 0;
};

// Numbering restarts for each dataset: Book gives 1 and 2, and Cards starts at 1 again. Equal
// numbers do not clash because each dataset has its own parent object in the container.
TEST_F(DynamicDataSetLoaderTest, EachDatasetNumbersItsTargetsFromOneUnderItsOwnObject) {
    ar::ArRuntime::Initialize();
    auto* loader = MakeLoader({"Book", "Cards"});
    Frames(1);

    EXPECT_EQ(Names(*loader), (std::vector<std::string>{"1:DynamicImageTarget-page01-a-color",
                                                        "2:DynamicImageTarget-page02-b-color",
                                                        "1:DynamicImageTarget-card01-x"}));
    EXPECT_NE(engine::GameObject::Find("TrackableObjectContainer/Book/1:DynamicImageTarget-page01-a-color"),
              nullptr);
    EXPECT_NE(engine::GameObject::Find("TrackableObjectContainer/Cards/1:DynamicImageTarget-card01-x"),
              nullptr);
    for (auto* handler : loader->targets) {
        EXPECT_NE(handler->GetComponent<ar::TurnOffBehaviour>(), nullptr);
        EXPECT_NE(handler->GetComponent<ar::ImageTargetBehaviour>(), nullptr);
    }
    EXPECT_EQ(ar::TrackerManager::GetObjectTracker().GetActiveDataSets().size(), 2u);
    EXPECT_TRUE(ar::TrackerManager::GetObjectTracker().IsActive());
    EXPECT_TRUE(
        log.Contains("<color=yellow>Warning: No augmentation object specified for: card01-x</color>"));
    // Two datasets were loaded, yet the notification comes once for the whole list.
    EXPECT_EQ(initialized_, 1);
    EXPECT_EQ(completed_, 1);
}

// Two names that cannot be loaded come first. Each leaves its own warning, and Cards still gets
// number 1, so failures use up no numbers.
TEST_F(DynamicDataSetLoaderTest, AFailedDatasetAddsNoTargetsAndTheNextStillLoads) {
    ar::ArRuntime::Initialize();
    auto* loader = MakeLoader({"Missing", "../Book", "Cards"});
    Frames(1);
    EXPECT_TRUE(log.Contains("<color=yellow>Failed to load dataset: 'Missing'</color>"));
    EXPECT_TRUE(log.Contains("<color=yellow>Failed to load dataset: '../Book'</color>"));
    EXPECT_EQ(Names(*loader), (std::vector<std::string>{"1:DynamicImageTarget-card01-x"}));
    EXPECT_EQ(initialized_, 1);
}

// Two frames without a runtime bring no notification. Starting the runtime does so at once, with
// no frame in between, and even an empty list creates the container.
TEST_F(DynamicDataSetLoaderTest, EmptyListEmitsOnceAndALateSubscriberGetsOnlyTheCompletion) {
    auto* loader = MakeLoader({});
    Frames(2);
    EXPECT_EQ(initialized_, 0) << "nothing before the runtime starts";
    ar::ArRuntime::Initialize();
    EXPECT_EQ(initialized_, 1);
    EXPECT_EQ(completed_, 1);
    EXPECT_NE(engine::GameObject::Find("TrackableObjectContainer"), nullptr);
    EXPECT_TRUE(loader->targets.empty());

    int late = 0, lateCompleted = 0;
    loader->OnInitialized().Subscribe([&](const rx::Unit&) { ++late; }, {}, [&] { ++lateCompleted; });
    // The value is not replayed: someone who subscribes afterwards learns only that loading is
    // over.
    EXPECT_EQ(late, 0);
    EXPECT_EQ(lateCompleted, 1);
}

// The same list gives opposite results. Elsewhere only Cards loads, from the packaged folder; on
// Android only the copy in the data folder loads, and the packaged Cards is not used.
TEST_F(DynamicDataSetLoaderTest, PackagedDataByNameElsewhereAndTheDataFolderCopyOnAndroid) {
    // Only a copy in the data folder: found on Android, never used elsewhere.
    const auto copy = engine::Application::PersistentDataPath() + "/ArTrack";
    SaveDataset(copy, "OnlyCopied", {"page09-z-color"});
    ar::ArRuntime::Initialize();
    auto* other = MakeLoader({"OnlyCopied", "Cards"});
    Frames(1);
    EXPECT_EQ(Names(*other), (std::vector<std::string>{"1:DynamicImageTarget-card01-x"}));
    // The first loader has to be gone before the second one starts, so that the two do not share
    // the scene.
    engine::Object::Destroy(other->GameObject());
    Frames(1);

    engine::Application::SetPlatform(engine::RuntimePlatform::Android);
    auto* android = MakeLoader({"OnlyCopied", "Cards"});
    Frames(1);
    EXPECT_EQ(Names(*android), (std::vector<std::string>{"1:DynamicImageTarget-page09-z-color"}));
}

TEST_F(DynamicDataSetLoaderTest, DatasetsAreReleasedWhenTheLoaderGoes) {
    ar::ArRuntime::Initialize();
    auto* loader = MakeLoader({"Book"});
    Frames(1);
    ASSERT_EQ(ar::TrackerManager::GetObjectTracker().GetActiveDataSets().size(), 1u);
    engine::Object::Destroy(loader->GameObject());
    Frames(1);
    EXPECT_TRUE(ar::TrackerManager::GetObjectTracker().GetActiveDataSets().empty());
    // Looks at the engine below the tracker as well, since a dataset could be dropped from one
    // list and stay active in the other.
    EXPECT_TRUE(ar::TrackerManager::GetObjectTracker().Engine().ActiveDatasets().empty());

    // The next AR scene's loader activates the same dataset again.
    MakeLoader({"Book"});
    Frames(1);
    // A dataset still held from the first loader would show up here as a failed activation.
    EXPECT_FALSE(log.Contains("Failed to Activate"));
    EXPECT_EQ(ar::TrackerManager::GetObjectTracker().GetActiveDataSets().size(), 1u);
}

TEST_F(DynamicDataSetLoaderTest, AugmentationCloneShowsTheTargetName) {
    ar::ArRuntime::Initialize();
    auto* loader = MakeLoader({"Cards"});
    // The label is created without text, so the name found later must have been written by the
    // loader. The template has to be set before the frame in which loading takes place.
    loader->augmentationObject = engine::Template("Label", [] {
        auto* label = engine::GameObject::Create("Label");
        label->AddComponent<ui::Text>();
        label->SetActive(false);
        return label;
    });
    Frames(1);
    ASSERT_EQ(loader->targets.size(), 1u);
    auto* text = loader->targets[0]->GetComponentInChildren<ui::Text>();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->GetText(), "card01-x");
}

// Found on every change into detected, tracked or extended-tracked; lost on every other change.
TEST_F(DynamicDataSetLoaderTest, FoundAndLostFollowEveryRealStatusChange) {
    ar::ArRuntime::Initialize();
    auto* loader = MakeLoader({"Cards"});
    Frames(2);  // the handler starts listening from its start on
    ASSERT_EQ(loader->targets.size(), 1u);
    std::string events;
    loader->targets[0]->OnTargetTrackingFound().Subscribe(
        [&](const TrackedTarget& t) { events += "F:" + t.Name() + " "; });
    loader->targets[0]->OnTargetTrackingLost().Subscribe([&](const TrackedTarget&) { events += "L "; });
    auto* target = loader->targets[0]->GetComponent<ar::ImageTargetBehaviour>();
    using S = ar::TrackingStatus;
    // The order matters, as each step starts from the status the previous one left. Going from
    // Detected to Tracked counts as found again, although the target was never lost in between.
    const struct {
        S status;
        const char* events;
    } steps[] = {
        {S::Limited, "L "},  // never found, still lost
        {S::Limited, ""},    // no change, no news
        {S::Detected, "F:card01-x "},
        {S::Tracked, "F:card01-x "},
        {S::ExtendedTracked, "F:card01-x "},
        {S::NoPose, "L "},
    };
    for (const auto& step : steps) {
        // Cleared before each change, so a step is compared with its own events only.
        events.clear();
        target->ChangeStatus(step.status);
        EXPECT_EQ(events, step.events) << ar::ToString(step.status);
    }
}

// The first start comes before the runtime is initialised and must leave the tracker inactive; the
// same call works afterwards. The second half checks that the camera helpers switch the AR camera
// component off and on.
TEST_F(DynamicDataSetLoaderTest, HelperControlsTrackerOnlyOnceTheRuntimeRuns) {
    auto& tracker = ar::TrackerManager::GetObjectTracker();
    zorp::ArTrack::ArTrackHelper::StartTracker();
    EXPECT_FALSE(tracker.IsActive());
    ar::ArRuntime::Initialize();
    zorp::ArTrack::ArTrackHelper::StartTracker();
    EXPECT_TRUE(tracker.IsActive());
    zorp::ArTrack::ArTrackHelper::StopTracker();
    EXPECT_FALSE(tracker.IsActive());

    auto* camera = ar::ArCamera::Create()->GetComponent<ar::ArCamera>();
    zorp::ArTrack::ArTrackHelper::StopCameraDevice();
    EXPECT_FALSE(camera->Enabled());
    zorp::ArTrack::ArTrackHelper::StartCameraDevice();
    EXPECT_TRUE(camera->Enabled());
}

}  // namespace
