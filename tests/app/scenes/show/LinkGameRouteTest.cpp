// The link game's printed marker found in the Show scene opens the game over the scene.
#include <gtest/gtest.h>

#include "app/artrack/ArTrackHelper.h"
#include "app/games/link/LinkGamePresenter.h"
#include "app/games/link/LinkGameView.h"
#include "app/scenes/show/ShowView.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/UIView.h"
#include "tests/app/scenes/show/ShowSceneFixture.h"

namespace {

using namespace showtest;
using zorp::ArTrack::ArTrackHelper;

constexpr const char* kMarker = "game01-link";
const ar::TargetPose kPose = ar::TargetPose::Facing(1.8, 10, 0, 0);

class LinkGameRouteTest : public ShowSceneTest {
  protected:
    void ShowMarker() { pages.push_back({kMarker, kPose, true, {1.0f, 0.6f}}); }
    static bool GameShown() {
        auto* view = Find<LinkGameView>();
        return view && !view->element->IsHidden();
    }
    // Lines the game logs for each item it deals.
    std::size_t Deals() const { return log.Count("LinkGamePresenter : "); }
};

TEST_F(LinkGameRouteTest, TheMarkerOpensTheGameOverTheSceneAndClosingTracksAgain) {
    ShowMarker();
    OpenShow();
    ASSERT_TRUE(RunUntil(GameShown)) << "the marker never opened the game";
    Seconds(0.5);
    EXPECT_FALSE(ArTrackHelper::IsTrackerRunning()) << "the tracker stops while the game is open";
    EXPECT_EQ(Scene().Resolve<LinkGamePresenter>().MainItems().size(), 4u);
    EXPECT_TRUE(Find<LinkGameView>()->GetComponent<media::AudioSource>()->IsPlaying()) << "its music plays";

    // Over the scene: the last child of the scene's canvas, so drawn and hit after the views.
    engine::GameObject* canvas = engine::GameObject::Find("Show");
    ASSERT_NE(canvas, nullptr);
    const auto children = canvas->Transform()->Children();
    ASSERT_FALSE(children.empty());
    EXPECT_TRUE(Find<LinkGameView>()->Transform()->IsChildOf(children.back()));

    // The marker is still in view, but no new game is dealt while it is open.
    const std::size_t deals = Deals();
    Seconds(2.0);
    EXPECT_EQ(Deals(), deals);

    // Closing starts the tracker again; with the marker out of view the game stays closed.
    pages.clear();
    ui.Tap(*engine::GameObject::Find("CloseButton")->Transform());
    ASSERT_TRUE(RunUntil([] { return !GameShown(); }, 3.0));
    EXPECT_TRUE(ArTrackHelper::IsTrackerRunning());
    EXPECT_FALSE(Find<LinkGameView>()->GetComponent<media::AudioSource>()->IsPlaying());
    Seconds(2.0);
    EXPECT_FALSE(GameShown());

    // Shown again to the running tracker, the marker opens a new game.
    ShowMarker();
    ASSERT_TRUE(RunUntil(GameShown, 10.0));
    EXPECT_FALSE(ArTrackHelper::IsTrackerRunning());
    EXPECT_GT(Deals(), deals);
}

TEST_F(LinkGameRouteTest, WithoutItsSettingsTheMarkerKeepsTheTrackerRunning) {
    const fs::path settings = DataDir() / "packaged" / "settings";
    fs::remove(settings);
    fs::copy(kSource / "settings", settings, fs::copy_options::recursive);
    fs::remove(settings / "link-game.json");
    ShowMarker();
    OpenShow();
    ASSERT_TRUE(RunUntil([] { return ArTrackHelper::IsTrackerRunning(); }, 5.0));
    ASSERT_TRUE(RunUntil([&] { return log.Contains("LinkGamePresenter: "); }, 10.0))
        << "the found marker tries a game";
    Seconds(1.0);
    EXPECT_FALSE(GameShown());
    EXPECT_TRUE(ArTrackHelper::IsTrackerRunning()) << "the pages are still tracked";
}

}  // namespace
