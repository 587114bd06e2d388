// Found targets routed by name, and leaving the scene at every awkward moment.
#include <gtest/gtest.h>

#include "app/artrack/ArTrackHelper.h"
#include "app/core/GlobalData.h"
#include "app/games/link/LinkGameView.h"
#include "app/scenes/show/DescriptionView.h"
#include "app/scenes/show/PicturePreviewView.h"
#include "app/scenes/show/ScreenshotView.h"
#include "app/scenes/show/ShowContent.h"
#include "platform/services/Gallery.h"
#include "platform/ui/Localize.h"
#include "tests/app/scenes/show/ShowSceneFixture.h"

namespace {

using namespace showtest;
using zorp::Scene::Show::ColorableData;
using zorp::Scene::Show::View::DescriptionView;
using zorp::Scene::Show::View::ScreenshotView;
using zorp::Scene::Show::View::ShowView;

const ar::TargetPose kPose = ar::TargetPose::Facing(1.8, 10, 30, 5);

// Gives the tests an empty Home scene to leave for and a real loaded target, so that found and
// lost reports can be made by hand under any name.
class RoutingTest : public ShowSceneTest {
  protected:
    void SetUp() override {
        ShowSceneTest::SetUp();
        RegisterEmpty("Home");
    }
    // Some loaded target to stand in for targets of any name.
    TrackedTarget AnyTarget() {
        // The loader and its targets appear only some time after the scene opens, so both are
        // polled. On a timeout the result is an empty target, which the caller detects by its
        // missing transform.
        if (!RunUntil(
                [] {
                    return Find<zorp::ArTrack::DynamicDataSetLoader>() &&
                           !Find<zorp::ArTrack::DynamicDataSetLoader>()->targets.empty();
                },
                3.0))
            return {};
        return TrackedTarget(Find<zorp::ArTrack::DynamicDataSetLoader>()
                                 ->targets.front()
                                 ->GetComponent<ar::ImageTargetBehaviour>());
    }
};

TEST_F(RoutingTest, FoundTargetsAreRoutedByName) {
    // No page is placed in view, so the found and lost reports in this test come from its own
    // calls.
    OpenShow();
    const TrackedTarget target = AnyTarget();
    ASSERT_TRUE(target.Transform());
    // An entry whose id has no key.
    ColorableData keyless = Model().setting.ColorableDataList.front();
    // All other fields are copied from the first entry, so this one is complete except for its
    // key. It is appended, which leaves the indexes of the existing entries unchanged.
    keyless.Id = "pagecolor";
    Model().setting.ColorableDataList.push_back(keyless);

    // Names are routed while the tracker runs, as when the camera finds them.
    ASSERT_TRUE(RunUntil([] { return zorp::ArTrack::ArTrackHelper::IsTrackerRunning(); }, 5.0));
    // The view exists, hidden, before any game is opened, so its hidden state is enough to tell
    // whether a name opened the game.
    auto* game = Find<LinkGameView>();
    ASSERT_NE(game, nullptr);

    // One target name and what it must cause. There is no field for the tracker, because it must
    // stop exactly when the game opens.
    struct Case {
        const char* name;
        bool makesPage;
        bool opensGame;
        const char* logs;  // a fragment of the line it logs, or ""
    };
    // The "-color" ending alone does not decide: the link game opens with or without it, and
    // "pagecolor" makes a page because it has an entry. A colour page without data is logged,
    // while the other names that match nothing are passed over.
    const Case cases[] = {
        {"card01-apple-color", false, false, ""},
        {"game01-link-color", false, true, ""},
        {"game01-link", false, true, ""},
        {"page99-unknown", false, false, ""},
        {"page99-zebra-color", false, false, "no page data for the colour target 'page99-zebra-color'"},
        {"pagecolor", true, false, ""},
        {kCat, true, false, ""},
    };
    for (const Case& c : cases) {
        Presenter().OnTargetTrackingFound(target, c.name);
        EXPECT_EQ(Model().ColorableObjectList.ContainsKey(c.name), c.makesPage) << c.name;
        EXPECT_EQ(!game->element->IsHidden(), c.opensGame) << c.name;
        EXPECT_EQ(zorp::ArTrack::ArTrackHelper::IsTrackerRunning(), !c.opensGame) << c.name;
        // The log is not cleared between rows, so a fragment has to name its own target to be
        // proof of this row.
        if (*c.logs) {
            EXPECT_TRUE(log.Contains(c.logs)) << c.name;
        }
        // Reported for each row, also for those that made no page. Afterwards the list must not
        // hold the name, so the next row starts without a page from this one.
        Presenter().OnTargetTrackingLost(target, c.name);
        EXPECT_FALSE(Model().ColorableObjectList.ContainsKey(c.name)) << c.name;
        if (c.opensGame) {
            // Found again while the game holds the tracker stopped: no new deal.
            const std::size_t deals = log.Count("LinkGamePresenter : ");
            // A deal writes lines with this prefix, so an unchanged count means that no items were
            // dealt again.
            Presenter().OnTargetTrackingFound(target, c.name);
            EXPECT_EQ(log.Count("LinkGamePresenter : "), deals) << c.name;
            Seconds(0.5);
            ui.Tap(*engine::GameObject::Find("CloseButton")->Transform());
            // The game has to be closed before the next row, which expects a hidden view and a
            // running tracker.
            ASSERT_TRUE(RunUntil([&] { return game->element->IsHidden(); }, 3.0)) << c.name;
            EXPECT_TRUE(zorp::ArTrack::ArTrackHelper::IsTrackerRunning()) << c.name;
        }
    }
    // The keyless id leaves the description's term images empty; a keyed one names its terms.
    auto* card = Find<DescriptionView>();
    Presenter().OnTargetTrackingFound(target, "pagecolor");
    EXPECT_EQ(card->imgLabel->GetComponent<ui::Localize>()->Term(), "");
    Presenter().OnTargetTrackingLost(target, "pagecolor");
    Presenter().OnTargetTrackingFound(target, kCat);
    // The key "cat" becomes the middle part of all three terms.
    EXPECT_EQ(card->imgLabel->GetComponent<ui::Localize>()->Term(), "show/description/cat/title");
    EXPECT_EQ(card->imgFootprint->GetComponent<ui::Localize>()->Term(), "show/description/cat/foot");
    EXPECT_EQ(card->txtDescription->GetComponent<ui::Localize>()->Term(), "show/description/cat/text");
    // Entry 1 is the cat's; the name shown in the scene follows the page found last.
    EXPECT_EQ(Find<ShowView>()->imgName->GetSprite(), Model().setting.ColorableDataList[1].Name);
    // Losing a card hides the animal UI although no page went.
    Presenter().OnTargetTrackingLost(target, "card01-apple");
    // The lost card is not in the list, so the cat's page, found just before, must stay.
    EXPECT_TRUE(Model().ColorableObjectList.ContainsKey(kCat));
}

TEST_F(RoutingTest, TheExitButtonGoesHome) {
    OpenShow();
    Frames(2);
    ui.Tap(*Find<ShowView>()->btnExit);
    ASSERT_TRUE(RunUntil([] { return IsLoaded("Home"); }, 10.0));
    // Shows that the presenter was disposed along with its scene.
    EXPECT_TRUE(log.Contains("<color=#FF0066>zorp::Scene::Show::ShowPresenter : Dispose</color>"));
}

// One moment at which to leave the scene. The function takes the base fixture because LeavingTest
// is declared only later and is itself parameterised by this type.
struct Leave {
    const char* name;
    std::function<void(RoutingTest&)> before;  // brings the scene to the moment of leaving
};

// Puts the moment's name into GoogleTest's messages in place of raw bytes.
void PrintTo(const Leave& c, std::ostream* os) {
    *os << c.name;
}

// Makes Page and RunUntil public for the lambdas in the table. They receive a RoutingTest and cast
// it down, which is valid only because these cases run solely in a LeavingTest.
class LeavingTest : public RoutingTest, public ::testing::WithParamInterface<Leave> {
  public:
    using ShowSceneTest::Page;
    using ShowSceneTest::RunUntil;
};

TEST_P(LeavingTest, NothingRunsAfterTheSceneHasGone) {
    pages.push_back({kRabbit, kPose});
    OpenShow();
    GetParam().before(*this);
    engine::SceneManager::LoadScene("Home");
    Frames(1);
    // Counted one frame after the switch, so what the scene logs while being torn down is allowed;
    // only lines from this index on are searched.
    const std::size_t lines = log.Lines().size();
    // Outlasts what was pending when the scene was left: about 1 s of the tracker's start delay in
    // one case, 1.5 s of countdown in the other.
    Seconds(4.0);
    EXPECT_TRUE(IsLoaded("Home"));
    for (std::size_t i = lines; i < log.Lines().size(); ++i) {
        const std::string& line = log.Lines()[i];
        EXPECT_EQ(line.find("Show"), std::string::npos) << line;
        EXPECT_EQ(line.find("Gallery"), std::string::npos) << line;
    }
    // A skin file would mean that the capture went on after its scene had gone.
    EXPECT_FALSE(fs::exists(DataDir() / "textures" / (std::string(kRabbit) + ".png")));
}

INSTANTIATE_TEST_SUITE_P(
    Show, LeavingTest,
    ::testing::Values(Leave{"DuringTheStartDelay", [](RoutingTest& f) { f.Seconds(1.0); }},
                      Leave{"MidCountdown",
                            [](RoutingTest& f) {
                                ASSERT_TRUE(static_cast<LeavingTest&>(f).RunUntil(
                                    [&] { return static_cast<LeavingTest&>(f).Page(kRabbit) != nullptr; }));
                                f.Seconds(1.5);
                            }}),
    [](const ::testing::TestParamInfo<Leave>& param) { return std::string(param.param.name); });

// Leaving mid-take and with a gallery answer still to come: the routine and the answer see the
// presenter gone.
class LeavingScreenshotTest : public RoutingTest, public ::testing::WithParamInterface<bool> {};

// The parameter picks the moment: false leaves while the picture is being taken, true after "Yes"
// but before the gallery has answered.
TEST_P(LeavingScreenshotTest, NoToastAndTheExitAllowedAgain) {
    const bool pendingAnswer = GetParam();
    pages = {{kRabbit, kPose}};
    OpenShow();
    ASSERT_TRUE(RunUntil([&] { return Page(kRabbit) && Page(kRabbit)->IsAlive(); }));
    Seconds(0.6);
    ui.Tap(*Find<ShowView>()->btnOpenScreenshotView);
    auto* mode = Find<ScreenshotView>();
    ASSERT_TRUE(RunUntil([&] { return mode->element->IsVisible(); }, 2.0));
    ui.Tap(*mode->btnTakeScreenshot);
    if (pendingAnswer) {
        auto* preview = Find<zorp::scene::show::view::PicturePreviewView>();
        ASSERT_TRUE(RunUntil([&] { return preview->uiView->IsVisible(); }, 2.0));
        // Set before the tap, so that the answer is still 30 frames away when the scene is
        // replaced.
        services::Gallery::SetAnswerDelayFrames(30);
        ui.Tap(*preview->yesButton);
    } else {
        // Still hiding at this point, so the scene is left before the take can finish.
        ASSERT_TRUE(mode->element->IsHiding()) << "the take starts once the mode has gone";
    }
    engine::SceneManager::LoadScene("Home");
    // Leaves time for the delayed answer to arrive and, if it were going to, raise a toast.
    Seconds(3.0);
    EXPECT_TRUE(IsLoaded("Home"));
    EXPECT_EQ(PopupCount("Toast"), 0) << "no toast from a scene that has gone";
    // The flag is global and outlives the scene. A take cut short has to give it back, or leaving
    // would stay blocked in the next scene.
    EXPECT_TRUE(::GlobalData::CanExit);
}

INSTANTIATE_TEST_SUITE_P(Show, LeavingScreenshotTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& param) {
                             return std::string(param.param ? "WithAGalleryAnswerPending" : "MidTake");
                         });

}  // namespace
