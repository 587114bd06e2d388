// The link game through taps on its harness scene.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/GameObject.h"
#include "platform/media/AudioSource.h"
#include "platform/ui/RectTransform.h"
#include "tests/app/games/LinkGameHarness.h"

namespace linktest {
namespace {

// Each test starts inside an opened game: six items are set, of which every column deals four. No
// marker is in front of the camera, so the game is opened directly instead of through the tracker.
class LinkGameTest : public LinkGameHarness {
  protected:
    void SetUp() override {
        LinkGameHarness::SetUp();
        Open(Items(6));
        OpenGame();
    }
    // Links every main button to the sub button of the same item, or shifts them all by one.
    void LinkAll(bool right) {
        // The columns hold the same ids in different orders, so a right link has to be looked up
        // by id. If main 0 holds "i3" and "i3" sits at sub 1, a right game links 0 to 1 and a
        // wrong one links 0 to 2.
        const auto mainIds = Ids(Main());
        const auto subIds = Ids(Sub());
        for (int m = 0; m < 4; ++m) {
            // The search has no bound of its own; it relies on both columns holding the same ids.
            int match = 0;
            while (subIds[static_cast<std::size_t>(match)] != mainIds[static_cast<std::size_t>(m)]) ++match;
            // The shift by one, wrapping from 3 to 0, still uses each sub button once. No link is
            // stolen, so a wrong game also ends with four links and brings up the check.
            Link(m, right ? match : (match + 1) % 4);
        }
        // Gives the check button time to appear before a caller taps it.
        Run(0.5);
    }
};

TEST_F(LinkGameTest, OpeningDealsTheSameFourItemsToBothColumnsInDifferentOrders) {
    EXPECT_TRUE(GameShown());
    EXPECT_FALSE(TrackerRunning());
    EXPECT_TRUE(LineNames().empty());
    const auto mainIds = Ids(Main());
    const auto subIds = Ids(Sub());
    // Sets compare the items without their order; the order is compared separately below.
    EXPECT_EQ(std::set<std::string>(mainIds.begin(), mainIds.end()),
              std::set<std::string>(subIds.begin(), subIds.end()));
    // A set drops repeats, so a size of four shows that no item was dealt twice.
    EXPECT_EQ(std::set<std::string>(mainIds.begin(), mainIds.end()).size(), 4u);
    EXPECT_NE(mainIds, subIds) << "seed 1 gives the two columns different orders";
    auto* text =
        Main().GetLinkGameButtonByIndex(0)->GameObject()->GetComponentInChildren<platform::ui::Text>();
    // Ids and texts differ in their first letter alone: "i3" without its "i" gives "3", and the
    // text must be "I3".
    EXPECT_EQ(text->GetText(), "I" + mainIds[0].substr(1)) << "the item's text as it is";
}

// One row of the table: taps done in order on a fresh game, and the state they must leave behind.
struct LinkCase {
    const char* name;
    std::vector<std::pair<char, int>> taps;  // 'm' main or 's' sub, and the button's index
    std::vector<int> links;                  // sub index linked to each main button, -1 none
    // Names have the form main-sub and are expected in main index order, not in the order of
    // linking: "0-2" comes first even where it was linked last.
    std::vector<std::string> lines;
    bool check;
};

// GoogleTest finds this function through the type's namespace and prints the case's name in place
// of the struct's raw bytes.
void PrintTo(const LinkCase& c, std::ostream* os) {
    *os << c.name;
}

class LinkCaseTest : public LinkGameTest, public ::testing::WithParamInterface<LinkCase> {};

TEST_P(LinkCaseTest, PairsMakeLinksAndLines) {
    const LinkCase& c = GetParam();
    for (const auto& [column, index] : c.taps) {
        if (column == 'm') {
            TapMain(index);
        } else {
            TapSub(index);
        }
    }
    Run(0.5);
    EXPECT_EQ(Links(), c.links);
    EXPECT_EQ(LineNames(), c.lines);
    EXPECT_EQ(CheckShown(), c.check);
    // An odd number of taps does not tell whether a pick is still waiting for its partner, as in
    // the case with three taps, so the toggles are judged for even numbers alone.
    EXPECT_FALSE(AnyToggleOn() && c.taps.size() % 2 == 0) << "after a pair every toggle is off";

    // Each line runs from one button's line point to the other's.
    for (auto* child : Drawer().Transform()->Children()) {
        // The name gives the two ends: "3-0" is main 3 and sub 0. Single characters are enough
        // because a column has four buttons.
        const std::string name = child->GameObject()->Name();
        const int m = name[0] - '0';
        const int s = name[2] - '0';
        const glm::vec3 a = Main().GetLinkGameButtonByIndex(m)->LinePoint;
        const glm::vec3 b = Sub().GetLinkGameButtonByIndex(s)->LinePoint;
        auto* rect = child->GameObject()->GetComponent<platform::ui::RectTransform>();
        // A line is a thin rectangle centred between its ends and turned towards the second. From
        // (0, 0) to (30, 40) it is 50 long, sits at (15, 20) and is turned by about 53 degrees.
        EXPECT_NEAR(rect->SizeDelta().x, glm::distance(glm::vec2(a), glm::vec2(b)), 1e-3f) << name;
        EXPECT_NEAR(rect->SizeDelta().y, 12.0f, 1e-6f);
        EXPECT_NEAR(child->LocalPosition().x, (a.x + b.x) / 2, 1e-3f);
        EXPECT_NEAR(child->LocalPosition().y, (a.y + b.y) / 2, 1e-3f);
        const float angle = std::atan2(b.y - a.y, b.x - a.x) * 57.29578f;
        // The remainder folds full turns away, so 350 and -10 degrees count as the same angle.
        EXPECT_NEAR(std::remainder(child->LocalEulerAngles().z - angle, 360.0f), 0.0f, 1e-2f) << name;
    }
}

// A button takes part in one link at most. In the last case main 0 leaves sub 3 for sub 2, which
// main 1 held: {3, 2, 1, 0} becomes {2, -1, 1, 0}, and with three links left the check has to go.
INSTANTIATE_TEST_SUITE_P(
    Cases, LinkCaseTest,
    ::testing::Values(
        LinkCase{"ALaterMainPickWins", {{'m', 1}, {'m', 3}, {'s', 0}}, {-1, -1, -1, 0}, {"3-0"}, false},
        LinkCase{"SubFirstThenMain", {{'s', 2}, {'m', 0}}, {2, -1, -1, -1}, {"0-2"}, false},
        LinkCase{"RelinkingMovesTheLine",
                 {{'m', 0}, {'s', 1}, {'m', 0}, {'s', 2}},
                 {2, -1, -1, -1},
                 {"0-2"},
                 false},
        LinkCase{"LinkingATakenSubStealsIt",
                 {{'m', 2}, {'s', 1}, {'m', 0}, {'s', 1}},
                 {1, -1, -1, -1},
                 {"0-1"},
                 false},
        LinkCase{"FourLinksBringTheCheck",
                 {{'m', 0}, {'s', 3}, {'m', 1}, {'s', 2}, {'m', 2}, {'s', 1}, {'m', 3}, {'s', 0}},
                 {3, 2, 1, 0},
                 {"0-3", "1-2", "2-1", "3-0"},
                 true},
        LinkCase{"AStealAfterFourHidesTheCheck",
                 {{'m', 0},
                  {'s', 3},
                  {'m', 1},
                  {'s', 2},
                  {'m', 2},
                  {'s', 1},
                  {'m', 3},
                  {'s', 0},
                  {'m', 0},
                  {'s', 2}},
                 {2, -1, 1, 0},
                 {"0-2", "2-1", "3-0"},
                 false}),
    [](const ::testing::TestParamInfo<LinkCase>& param) { return std::string(param.param.name); });

TEST_F(LinkGameTest, ASelectedButtonStaysSelectedWhenTappedAgain) {
    TapMain(1);
    TapMain(1);
    Step(2);
    EXPECT_TRUE(Main().GetLinkGameButtonByIndex(1)->Toggle()->IsOn());
    // The pick must have survived the second tap, or this sub tap would have no partner and no
    // link would form.
    TapSub(0);
    Step(2);
    EXPECT_EQ(Links(), (std::vector<int>{-1, 0, -1, -1}));
}

TEST_F(LinkGameTest, CheckTakesTapsOnlyWithFourLinks) {
    Link(0, 0);
    Link(1, 1);
    Link(2, 2);
    Run(0.5);
    EXPECT_FALSE(CheckShown());
    // With three links the tap must neither show a result nor end the round.
    TapCheck();
    Run(0.5);
    EXPECT_FALSE(FeedbackShown());
    EXPECT_TRUE(Presenter().Playing());
}

TEST_F(LinkGameTest, CheckDuringItsHideWithThreeLinksJudgesNothing) {
    LinkAll(true);
    ASSERT_TRUE(CheckShown());
    // The point is taken while the button is still fully shown, so the later tap goes to the same
    // place on the screen while the button shrinks.
    const auto center = platform::ui::testing::UiTester::ScreenCenterOf(
        *platform::engine::GameObject::Find("CheckButton")->Transform());
    Link(0, Links()[1]);  // steals main 1's link: three links, the check shrinks away
    ui.Tap(center);
    Run(0.5);
    EXPECT_FALSE(FeedbackShown());
    const std::vector<int> links = Links();
    // Exactly one main button lost its link through the steal; the tap on the check changed
    // nothing more.
    EXPECT_EQ(std::count(links.begin(), links.end(), -1), 1);
}

TEST_F(LinkGameTest, ARightGameLeadsToFourNewItemsThroughTheFeedbackButton) {
    const auto before = Ids(Main());
    LinkAll(true);
    TapCheck();
    Run(0.5);
    EXPECT_TRUE(FeedbackShown());
    EXPECT_TRUE(Feedback().right->ActiveSelf());
    EXPECT_FALSE(Feedback().wrong->ActiveSelf());
    EXPECT_FALSE(Presenter().Playing()) << "no linking while the result shows";
    // Longer than the three seconds after which a wrong game starts over, which shows that a right
    // one has no such timer.
    Run(3.5);
    EXPECT_TRUE(FeedbackShown()) << "a right result waits for its button";

    // The new seed has to be in place before the tap that leads to the next deal. With the first
    // seed again, the deal could not be told from the old one.
    seeds = {5};
    seedCalls = 0;
    TapFeedbackButton();
    Run(0.5);
    EXPECT_FALSE(FeedbackShown());
    EXPECT_TRUE(LineNames().empty());
    EXPECT_EQ(Links(), (std::vector<int>{-1, -1, -1, -1}));
    const auto mainIds = Ids(Main());
    const auto subIds = Ids(Sub());
    EXPECT_EQ(std::set<std::string>(mainIds.begin(), mainIds.end()),
              std::set<std::string>(subIds.begin(), subIds.end()));
    EXPECT_NE(mainIds, before) << "a new deal";
    EXPECT_NE(mainIds, subIds);
    Link(0, 0);
    Run(0.2);
    EXPECT_EQ(LineNames(), (std::vector<std::string>{"0-0"}));
}

TEST_F(LinkGameTest, AWrongGameStartsOverWithTheSameItemsThreeSecondsLater) {
    const auto mainIds = Ids(Main());
    const auto subIds = Ids(Sub());
    LinkAll(false);
    TapCheck();
    Run(0.5);
    EXPECT_TRUE(FeedbackShown());
    EXPECT_TRUE(Feedback().wrong->ActiveSelf());
    EXPECT_FALSE(Feedback().right->ActiveSelf());
    // The result has now been up for 2.5 seconds, just short of the restart; the next second
    // carries it past three.
    Run(2.0);
    EXPECT_TRUE(FeedbackShown());
    EXPECT_EQ(LineNames().size(), 4u);
    Run(1.0);
    EXPECT_FALSE(FeedbackShown());
    EXPECT_TRUE(LineNames().empty());
    EXPECT_EQ(Links(), (std::vector<int>{-1, -1, -1, -1}));
    // Compared as ordered lists: the restart clears the links but neither deals nor shuffles
    // again.
    EXPECT_EQ(Ids(Main()), mainIds);
    EXPECT_EQ(Ids(Sub()), subIds);
    Link(1, 2);
    Run(0.2);
    EXPECT_EQ(LineNames(), (std::vector<std::string>{"1-2"}));
}

TEST_F(LinkGameTest, TheFeedbackButtonWithinThreeSecondsCancelsTheRestart) {
    LinkAll(false);
    TapCheck();
    // The restart of the wrong game is now pending, with about two seconds to go, when the button
    // starts a new game.
    Run(1.0);
    TapFeedbackButton();
    Run(0.5);
    const auto dealt = Ids(Main());
    // The log spans the whole test and the first game may have logged the same pair, so the
    // difference is what counts.
    const std::size_t before = log.Count(": 0-1</color>");
    Link(0, 1);
    Link(2, 3);
    // This runs well past the moment of the old restart, which would have wiped both lines had it
    // still been pending.
    Run(3.0);
    EXPECT_EQ(LineNames(), (std::vector<std::string>{"0-1", "2-3"})) << "the links made meanwhile stay";
    EXPECT_EQ(Ids(Main()), dealt);
    // One pair is handled once: one link line in the log per pair made in this game.
    EXPECT_EQ(log.Count(": 0-1</color>") - before, 1u);
}

TEST_F(LinkGameTest, ClosingStopsTheMusicStartsTheTrackerAndNothingReopensIt) {
    // The scene's music has no clip and stays silent, so a one-second clip (44100 samples at 44100
    // Hz) is set and the music started again. Otherwise there would be nothing for closing to
    // stop.
    View().GameObject()->GetComponent<platform::media::AudioSource>()->SetClip(
        platform::media::AudioClip::Create("music", 44100, 1, 44100));
    Presenter().PlayBGM();
    Step();
    EXPECT_TRUE(View().IsBGMPlaying());
    LinkAll(false);
    TapCheck();
    Run(1.0);
    // Closing comes one second into a wrong result, so the restart is still pending. The four
    // seconds after it cover the moment when it would have fired.
    TapClose();
    Run(4.0);
    EXPECT_FALSE(GameShown());
    EXPECT_FALSE(FeedbackShown());
    EXPECT_FALSE(View().IsBGMPlaying());
    EXPECT_TRUE(TrackerRunning());
    EXPECT_FALSE(Presenter().Playing());
}

TEST_F(LinkGameTest, AVoiceTapPlaysTheItemsSoundAndNothingForAnUnknownId) {
    auto clip = platform::media::AudioClip::Create("voice", 44100, 1, 44100);
    LinkGameButton* button = Main().GetLinkGameButtonByIndex(0);
    // The sound is set on the model after the deal, so the tap has to find it through the button's
    // id.
    for (auto& item : Model().setting.Items) {
        if (item.Id == button->Id) item.Sound = clip;
    }
    ASSERT_NE(button->Button(), nullptr);
    ui.Tap(*button->Button());
    Step(2);
    // A one-shot sound plays on an object of its own with a fixed name, which is how the test gets
    // hold of it.
    auto* played = platform::engine::GameObject::Find(platform::media::AudioSource::OneShotObjectName);
    ASSERT_NE(played, nullptr);
    EXPECT_EQ(played->GetComponent<platform::media::AudioSource>()->Clip(), clip);
    EXPECT_FALSE(button->Toggle()->IsOn()) << "the voice button does not select";
    // The one-second voice has to end and its object vanish first, or the lookup after the second
    // tap would find the old one.
    Run(1.5);

    LinkGameButton* other = Main().GetLinkGameButtonByIndex(1);
    other->Id = "nobody";
    ui.Tap(*other->Button());
    Step(2);
    EXPECT_EQ(platform::engine::GameObject::Find(platform::media::AudioSource::OneShotObjectName), nullptr);
    EXPECT_EQ(Sub().GetLinkGameButtonByIndex(0)->Button(), nullptr) << "the sub column has no voice buttons";
}

}  // namespace
}  // namespace linktest
