// The link game opened by its printed marker through the real tracker, and its bad settings.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/GameObject.h"
#include "platform/ui/RectTransform.h"
#include "tests/app/games/LinkGameHarness.h"

namespace linktest {
namespace {

class LinkGameRouteTest : public LinkGameHarness {};

TEST_F(LinkGameRouteTest, TheMarkerOpensTheGameWithTheTrackerStoppedAndCloseStartsItAgain) {
    Open(Items(6), true);
    for (int i = 0; i < 60 && opened == 0; ++i) Step();
    ASSERT_EQ(opened, 1) << "the tracker did not find the marker";
    Run(0.5);
    EXPECT_TRUE(GameShown());
    EXPECT_FALSE(TrackerRunning());
    EXPECT_EQ(Ids(Main()).size(), 4u);

    // The music needs its clip, which the packaged sounds provide; here it has none and stays silent.
    EXPECT_FALSE(View().IsBGMPlaying());
    EXPECT_EQ(log.Count("Sounds/game-music.wav"), 1u);

    Link(0, 1);
    // The marker is taken away, else the running tracker would find it again at once.
    shot->targets.clear();
    TapClose();
    Run(0.5);
    EXPECT_FALSE(GameShown());
    EXPECT_TRUE(TrackerRunning());
    EXPECT_EQ(opened, 1);

    // Found again: a fresh game with new items and no lines.
    const auto before = Ids(Main());
    seeds = {9};
    seedCalls = 0;
    shot->targets = {MarkerSheet()};
    for (int i = 0; i < 90 && opened == 1; ++i) Step();
    ASSERT_EQ(opened, 2);
    Run(0.5);
    EXPECT_TRUE(GameShown());
    EXPECT_TRUE(LineNames().empty());
    EXPECT_NE(Ids(Main()), before);
}

struct BadCase {
    const char* name;
    std::vector<LinkGameModel::Setting::Item> items;
    const char* error;
};

void PrintTo(const BadCase& c, std::ostream* os) {
    *os << c.name;
}

class LinkGameBadSettingsTest : public LinkGameHarness, public ::testing::WithParamInterface<BadCase> {};

TEST_P(LinkGameBadSettingsTest, AnErrorLineAndNoGame) {
    const BadCase& c = GetParam();
    Open(c.items);
    EXPECT_FALSE(Presenter().GameStart(true));
    Run(0.5);
    EXPECT_TRUE(log.Contains(platform::engine::LogLevel::Error, c.error)) << c.error;
    EXPECT_FALSE(GameShown());
    EXPECT_FALSE(Presenter().Playing());
}

std::vector<LinkGameModel::Setting::Item> Duplicated() {
    auto items = LinkGameHarness::Items(5);
    items[4].Id = items[1].Id;
    return items;
}

INSTANTIATE_TEST_SUITE_P(Cases, LinkGameBadSettingsTest,
                         ::testing::Values(BadCase{"NoItems", {}, "0 items"},
                                           BadCase{"ThreeItems", LinkGameHarness::Items(3), "3 items"},
                                           BadCase{"DuplicateIds", Duplicated(), "\"i1\" is used twice"}),
                         [](const ::testing::TestParamInfo<BadCase>& param) {
                             return std::string(param.param.name);
                         });

TEST_F(LinkGameRouteTest, AColumnWithoutExactlyFourButtonsIsAnErrorAndNoGame) {
    Open(Items(6));
    // A column of three buttons beside the game's own.
    auto* column = platform::ui::RectTransform::Create("Short", Main().Transform()->Parent());
    for (int i = 0; i < 3; ++i) {
        platform::ui::RectTransform::Create("Item", column)->GameObject()->AddComponent<LinkGameButton>();
    }
    auto* shortGroup = column->GameObject()->AddComponent<LinkGameButtonGroup>();
    EXPECT_FALSE(shortGroup->IsValid());
    EXPECT_FALSE(shortGroup->InitGroup(Items(6)));
    EXPECT_TRUE(log.Contains(platform::engine::LogLevel::Error, "exactly four buttons"));
    EXPECT_FALSE(Main().InitGroup(Items(3))) << "fewer items than buttons";
}

}  // namespace
}  // namespace linktest
