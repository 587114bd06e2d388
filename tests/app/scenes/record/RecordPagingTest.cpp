/*
 * Checks moving between pages by button, list item and model call: the direction event, the
 * clamped page number, the slide directions, the delayed animal model and the scroll position of
 * the list. A move changes the current page at once, while the model follows about 0.4 s later and
 * the list starts to centre a frame later, so the tests check some things right after a move and
 * others after letting time pass. The last test needs no scene and covers the scroll arithmetic by
 * itself.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "app/scenes/record/ScrollRectHelper.h"
#include "platform/tween/Tweens.h"
#include "tests/app/scenes/record/RecordSceneFixture.h"

namespace recordtest {
namespace {

using platform::ui::MoveDirection;

// Starts each test with the scene open and its start button tapped, and records the direction
// events in the order they arrive.
class RecordPagingTest : public RecordSceneTest {
  protected:
    void SetUp() override {
        RecordSceneTest::SetUp();
        // Has to precede the subscriptions, because Model() resolves from the container of the
        // loaded scene.
        Open();
        Model().OnNext().Subscribe([this] { events.push_back("next"); }).AddTo(subscriptions);
        Model().OnPrevious().Subscribe([this] { events.push_back("previous"); }).AddTo(subscriptions);
    }
    static ui::UIView* PageAt(int page) {
        return Pager().Pages().at(static_cast<std::size_t>(page - 1)).Get();
    }
    // Moves to `page` through the model, then lets the slide and the model call finish.
    void Settle() { Seconds(1.0); }

    std::vector<std::string> events;
};

TEST_F(RecordPagingTest, MovesSendTheirDirectionFirstAndLandOnAClampedPage) {
    struct Case {
        const char* label;
        int from;
        int request;
        std::vector<std::string> events;
        int landsOn;
    };
    // The direction follows the raw request and the landing page the clamped one: a request for 0
    // from page 1 sends "previous" yet stays on 1, and 18 from page 7 sends "next" and lands on
    // 13. Asking for the current page sends nothing.
    const Case cases[] = {
        {"to page 0 from page 1", 1, 0, {"previous"}, 1},
        {"to the current page", 4, 4, {}, 4},
        {"to the page total + 5 from a middle page", 7, 18, {"next"}, 13},
        {"back from the last page", 13, 12, {"previous"}, 12},
    };
    for (const Case& c : cases) {
        Model().GotoPage(c.from);
        Settle();
        // Going to the starting page sends events of its own, which must not count towards the
        // case.
        events.clear();
        Model().GotoPage(c.request);
        EXPECT_EQ(events, c.events) << c.label;
        EXPECT_EQ(Model().CurrentPage.Value(), c.landsOn) << c.label;
        Settle();
        EXPECT_EQ(ShownModel(), c.landsOn) << c.label;
        EXPECT_TRUE(PageAt(c.landsOn)->IsVisible()) << c.label;
        // The range check also rejects NaN and infinity, which a division by zero scroll room
        // would give.
        const glm::vec2 position = List().scrollRect->NormalizedPosition();
        EXPECT_TRUE(std::isfinite(position.x) && position.x >= 0.0f && position.x <= 1.0f) << c.label;
        EXPECT_TRUE(List().Item(c.landsOn)->IsOn()) << c.label;
    }
}

TEST_F(RecordPagingTest, TappingItemSevenFromPageTwoSlidesForwardShowsTheModelLaterAndCentresTheItem) {
    ui.Tap(*Pager().nextButton.Get());
    Settle();
    ASSERT_EQ(Model().CurrentPage.Value(), 2);
    events.clear();
    const float before = List().scrollRect->NormalizedPosition().x;
    ui.Tap(*List().Item(7));
    EXPECT_EQ(events, std::vector<std::string>{"next"});
    EXPECT_EQ(Model().CurrentPage.Value(), 7);
    EXPECT_EQ(PageAt(2)->HideBehavior().animation.direction, MoveDirection::Left);
    EXPECT_EQ(PageAt(7)->ShowBehavior().animation.direction, MoveDirection::Right);
    EXPECT_TRUE(PageAt(7)->IsShowing());
    EXPECT_TRUE(PageAt(2)->IsHiding());
    // The old page's model is hidden as soon as the move begins, so for a while no model shows.
    EXPECT_EQ(ShownModel(), -1);
    EXPECT_FLOAT_EQ(List().scrollRect->NormalizedPosition().x, before) << "the list centres a frame later";
    // Brackets the 0.4 s delay: at 0.3 s there is still no model, and at 0.45 s page 7's is there.
    Seconds(0.3);
    EXPECT_EQ(ShownModel(), -1);
    Seconds(0.15);
    EXPECT_EQ(ShownModel(), 7);
    EXPECT_TRUE(List().Item(7)->IsOn());
    EXPECT_FALSE(List().Item(2)->IsOn());
    EXPECT_NEAR(List().scrollRect->NormalizedPosition().x, 0.5f, 0.01f);  // item 7 of 13 is the middle one

    // Previous from page 7 slides back; the end pages hide their button's image.
    ui.Tap(*Pager().previousButton.Get());
    EXPECT_EQ(PageAt(7)->HideBehavior().animation.direction, MoveDirection::Right);
    EXPECT_EQ(PageAt(6)->ShowBehavior().animation.direction, MoveDirection::Left);
    // Comes while the slide from 7 to 6 is still running, so a move has to cope with being
    // interrupted by another.
    Model().GotoPage(1);
    Settle();
    EXPECT_FALSE(Pager().previousButton->TargetGraphic()->Enabled());
    EXPECT_TRUE(Pager().nextButton->TargetGraphic()->Enabled());
    EXPECT_FLOAT_EQ(List().scrollRect->NormalizedPosition().x, 0.0f);  // clamped at the list's start
    Model().GotoPage(13);
    Settle();
    EXPECT_TRUE(Pager().previousButton->TargetGraphic()->Enabled());
    EXPECT_FALSE(Pager().nextButton->TargetGraphic()->Enabled());
    EXPECT_FLOAT_EQ(List().scrollRect->NormalizedPosition().x, 1.0f);
}

TEST_F(RecordPagingTest, TwoFastChangesShowOnlyTheLatestPagesModel) {
    ui.Tap(*Pager().nextButton.Get());  // to page 2; its model call is due 0.4 s later
    Seconds(0.2);
    ui.Tap(*Pager().nextButton.Get());  // to page 3
    // Page 2's call would have been due 0.2 s into this loop. Checking after each frame catches a
    // model that shows only briefly, which a single check at the end would miss.
    for (int frame = 0; frame < 20; ++frame) {
        Frames(1);
        EXPECT_NE(ShownModel(), 2) << "an older change's model call never shows";
    }
    Seconds(0.3);
    EXPECT_EQ(ShownModel(), 3);
}

TEST_F(RecordPagingTest, AModelCallStillWaitingWhenTheSceneCloses) {
    ui.Tap(*Pager().nextButton.Get());
    // Proves that a call is pending before the scene closes; otherwise the checks below would pass
    // without testing anything. The pager's address identifies the tween.
    ASSERT_TRUE(platform::tween::Tweens::IsTweening(&Pager())) << "the model call waits on the pager";
    Close();
    Seconds(1.0);  // the call died with the pager
    // Looks the view up directly because Pager() dereferences the result, which is null by now.
    EXPECT_EQ(engine::FindObjectOfType<PageView>(), nullptr);
    EXPECT_EQ(platform::tween::Tweens::ActiveCount(), 0) << "the waiting call was dropped, not left to run";
}

// A list whose content is exactly as large as its viewport has nothing to scroll.
TEST(RecordScrollRectHelperTest, AnAxisWithoutRoomKeepsItsPosition) {
    testsupport::TempDir dir;
    // There is no fixture here, so the shared frame loop is reset by hand, both before and after
    // the test.
    engine::FrameLoop::Get().Reset();
    auto* canvas = ui::RectTransform::Create("Canvas");
    canvas->GameObject()->AddComponent<ui::Canvas>();
    auto* scrollRect = ui::RectTransform::Create("Scroll", canvas);
    scrollRect->Place({0.5f, 0.5f}, {400.0f, 100.0f});
    auto* scroll = scrollRect->GameObject()->AddComponent<ui::ScrollRect>();
    auto* viewport = ui::RectTransform::Create("Viewport", scrollRect);
    viewport->Stretch();
    auto* content = ui::RectTransform::Create("Content", viewport);
    // Stretching makes the content as wide as the viewport, so the room to scroll is 400 - 400 = 0
    // and cannot serve as a divisor.
    content->Stretch();
    auto* item = ui::RectTransform::Create("Item", content);
    item->Place({0.0f, 0.5f}, {100.0f, 100.0f}, {50.0f, 0.0f});
    scroll->SetViewport(viewport);
    scroll->SetContent(content);
    const glm::vec2 goal = zorp::Scene::Record::Component::ScrollRectHelper::CenterGoal(*scroll, *item);
    EXPECT_TRUE(std::isfinite(goal.x) && std::isfinite(goal.y));
    EXPECT_EQ(goal, scroll->NormalizedPosition());
    zorp::Scene::Record::Component::ScrollRectHelper::CenterTarget(scroll, item, 0.0f);
    // Read with no frame run since the call, so this sees what CenterTarget itself left behind.
    EXPECT_TRUE(std::isfinite(scroll->NormalizedPosition().x));
    engine::FrameLoop::Get().Reset();
}

}  // namespace
}  // namespace recordtest
