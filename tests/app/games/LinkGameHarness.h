#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/games/link/LinkGameButtonGroup.h"
#include "app/games/link/LinkGameFeedback.h"
#include "app/games/link/LinkGameLineDrawer.h"
#include "app/games/link/LinkGameModel.h"
#include "app/games/link/LinkGamePresenter.h"
#include "app/games/link/LinkGameView.h"
#include "platform/ar/SyntheticCamera.h"
#include "platform/ui/testing/UiTester.h"
#include "tests/support/FrameDriver.h"

namespace linktest {

// A small AR scene that hosts the link game as the Show scene does: the canvas "Show", the AR
// camera, a loader of the marker's dataset, and a stand-in for the Show scene's route, which
// opens the game when a target whose name holds "game" is found while the tracker runs.
class LinkGameHarness : public testsupport::FrameTest {
  public:
    static constexpr const char* kScene = "LinkHarness";
    static constexpr const char* kDataSet = "LinkMarker";
    static constexpr const char* kMarker = "game01-link";

    // Items "i0".."i{n-1}" with the texts "I0"...
    static std::vector<LinkGameModel::Setting::Item> Items(int count);

  protected:
    static constexpr double kStep = 1.0 / 30.0;

    void SetUp() override;
    void TearDown() override;

    // Loads the harness scene with these items; with `marker` the synthetic camera shows the
    // game's printed marker (from `markerFrom` seconds on).
    void Open(std::vector<LinkGameModel::Setting::Item> items, bool marker = false);
    // Opens the game directly, as the Show scene's route does.
    void OpenGame();

    void Run(double seconds) { Seconds(seconds, kStep); }
    void Step(int frames = 1) { Frames(frames, kStep); }

    // Taps a column's button by its index.
    void TapMain(int index);
    void TapSub(int index);
    void Link(int main, int sub) {
        TapMain(main);
        TapSub(sub);
    }
    void TapCheck();
    void TapFeedbackButton();
    void TapClose();

    LinkGamePresenter& Presenter() const;
    LinkGameModel& Model() const;
    LinkGameView& View() const;
    LinkGameFeedback& Feedback() const;
    LinkGameLineDrawer& Drawer() const;
    LinkGameButtonGroup& Main() const;
    LinkGameButtonGroup& Sub() const;
    bool GameShown() const;
    bool FeedbackShown() const;
    bool CheckShown() const;
    std::vector<std::string> LineNames() const;
    // main index -> linked sub index, -1 when unlinked, in main index order.
    std::vector<int> Links() const;
    std::vector<std::string> Ids(const LinkGameButtonGroup& group) const;
    bool AnyToggleOn() const;
    static bool TrackerRunning();

    std::vector<std::uint32_t> seeds{1};
    std::size_t seedCalls = 0;
    std::shared_ptr<platform::ar::SyntheticShot> shot = std::make_shared<platform::ar::SyntheticShot>();
    platform::ar::SyntheticTarget MarkerSheet() const;
    platform::ui::testing::UiTester ui{kStep};
    int opened = 0;
};

}  // namespace linktest
