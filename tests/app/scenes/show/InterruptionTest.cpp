// What happens to a page's countdown and capture when the view of the book changes on the way.
#include <gtest/gtest.h>

#include <functional>

#include "app/scenes/show/ShowContent.h"
#include "platform/media/AudioSource.h"
#include "tests/app/scenes/show/ShowSceneFixture.h"

namespace {

using namespace showtest;
using zorp::Scene::Show::ColorableObject;

// Differs from kPartly only in the sideways offset, so nothing but the overhang can explain the
// different outcome of the two cases.
const ar::TargetPose kWhole = ar::TargetPose::Facing(1.8, 10, 30, 5);
// A quarter of the page hangs over the right edge of the camera image.
const ar::TargetPose kPartly = ar::TargetPose::Facing(1.8, 10, 30, 5, {0.75, 0.0});
// kLeft and kRight differ only in the sign of their offset, which puts two pages side by side in
// one camera image.
const ar::TargetPose kLeft = ar::TargetPose::Facing(2.6, 5, 0, 0, {-0.6, 0.0});
const ar::TargetPose kRight = ar::TargetPose::Facing(2.6, 5, 0, 0, {0.6, 0.0});

// Declared ahead because the two types need each other: a case holds a function taking the
// fixture, and the fixture is parameterised by the case.
class InterruptionTest;
// One scenario. The name becomes part of the test's name, so it must be unique and use only
// letters, digits and underscores; run holds all the steps and checks.
struct Interruption {
    const char* name;
    std::function<void(InterruptionTest&)> run;
};

// GoogleTest picks this up by argument-dependent lookup and shows the case's name instead of the
// struct's raw bytes.
void PrintTo(const Interruption& c, std::ostream* os) {
    *os << c.name;
}

// The helpers are public because the scenarios are lambdas outside the class and reach the fixture
// through a reference.
class InterruptionTest : public ShowSceneTest, public ::testing::WithParamInterface<Interruption> {
  public:
    // Opens Show with the rabbit in view (at `pose`) and waits until its page object exists.
    std::shared_ptr<ColorableObject> Found(const ar::TargetPose& pose = kWhole) {
        pages.push_back({kRabbit, pose});
        OpenShow();
        // An EXPECT, since ASSERT cannot be used in a function that returns a value. On a timeout
        // the result is null, so callers assert it before going on.
        EXPECT_TRUE(RunUntil([&] { return Page(kRabbit) != nullptr; })) << "the tracker never found the page";
        return Page(kRabbit);
    }
    // Seconds until the page's animal lives (-1 if it does not within `limit`).
    double UntilAlive(const std::string& id, double limit = 8.0) {
        // Counts from this call, not from when the page was found. It equals the countdown only
        // when called as soon as the page appears.
        const double from = engine::Time::Scaled();
        // The page is looked up anew on each try, because it may be missing for a while and come
        // back as a different object.
        if (!RunUntil([&] { return Page(id) && Page(id)->IsAlive(); }, limit)) return -1;
        return engine::Time::Scaled() - from;
    }
    bool SkinFileExists(const std::string& id) { return fs::exists(DataDir() / "textures" / (id + ".png")); }
};

TEST_P(InterruptionTest, Case) {
    // A failed ASSERT leaves only the lambda, so nothing that depends on its success should be
    // added after this call.
    GetParam().run(*this);
}

INSTANTIATE_TEST_SUITE_P(
    Show, InterruptionTest,
    ::testing::Values(
        Interruption{"LeavesAtTwoSecondsAndReturnsForANewFullCountdown",
                     [](InterruptionTest& f) {
                         // Held on to so that the old object can still be questioned, and compared
                         // with the new one, after the scene has dropped it.
                         auto first = f.Found();
                         ASSERT_TRUE(first);
                         f.Seconds(2.0);
                         f.pages[0].visible = false;
                         // About one second of the countdown was left when the page went out of
                         // view. The checks after this wait show that it did not run out into a
                         // capture before the loss was noticed.
                         ASSERT_TRUE(f.RunUntil([&] { return f.Page(kRabbit) == nullptr; }, 5.0))
                             << "never lost";
                         EXPECT_FALSE(f.SkinFileExists(kRabbit));
                         EXPECT_FALSE(first->IsAlive());
                         f.pages[0].visible = true;
                         ASSERT_TRUE(f.RunUntil([&] { return f.Page(kRabbit) != nullptr; }));
                         EXPECT_NE(f.Page(kRabbit), first) << "lost then found gives a new object";
                         // A resumed countdown would end after about one second; 3.0 shows that it
                         // began again from the start.
                         EXPECT_NEAR(f.UntilAlive(kRabbit), 3.0, 0.1);
                     }},
        Interruption{"APagePartlyInViewIsNeverCaptured",
                     [](InterruptionTest& f) {
                         ASSERT_TRUE(f.Found(kPartly));
                         // UntilAlive gives -1 on a timeout, so a negative result is the pass
                         // here. The limit of 6 s is twice the normal countdown.
                         EXPECT_LT(f.UntilAlive(kRabbit, 6.0), 0);
                         EXPECT_FALSE(f.SkinFileExists(kRabbit));
                     }},
        Interruption{"RepeatedFoundGivesOneObject",
                     [](InterruptionTest& f) {
                         // The real tracker reports the page once; the loop then repeats that
                         // report by hand with the same target and name.
                         auto page = f.Found();
                         ASSERT_TRUE(page);
                         for (int i = 0; i < 3; ++i)
                             f.Presenter().OnTargetTrackingFound(page->Target(), kRabbit);
                         EXPECT_EQ(f.Model().ColorableObjectList.Count(), 1u);
                         EXPECT_EQ(f.Page(kRabbit), page);
                         EXPECT_EQ(page->Target().Transform()->ChildCount(), 3)
                             << "one model, plane and outline";
                         // The repeated reports must not stop the countdown already under way
                         // either.
                         EXPECT_GT(f.UntilAlive(kRabbit), 0);
                     }},
        Interruption{"TwoPagesFoundASecondApartEachComeAliveAfterTheirOwnCountdown",
                     [](InterruptionTest& f) {
                         f.pages.push_back({kRabbit, kLeft});
                         // The last value keeps the cat out of view until pages[1] is switched on
                         // below, one second after the rabbit is found.
                         f.pages.push_back({kCat, kRight, false});
                         f.OpenShow();
                         ASSERT_TRUE(f.RunUntil([&] { return f.Page(kRabbit) != nullptr; }));
                         f.Seconds(1.0);
                         f.pages[1].visible = true;
                         ASSERT_TRUE(f.RunUntil([&] { return f.Page(kCat) != nullptr; }, 5.0));
                         EXPECT_EQ(f.Presenter().CurrentColorableObject(), f.Page(kCat).get())
                             << "the one found last";
                         ASSERT_GT(f.UntilAlive(kRabbit), 0);
                         // Taking the rabbit's find as 0 s, the cat is found at 1 s or later. The
                         // rabbit lives at about 3 s and the cat not before 4 s, so at this point
                         // the cat must still be waiting.
                         EXPECT_FALSE(f.Page(kCat)->IsAlive()) << "not on the rabbit's countdown";
                         EXPECT_GT(f.UntilAlive(kCat), 0);
                         EXPECT_TRUE(f.SkinFileExists(kRabbit));
                         EXPECT_TRUE(f.SkinFileExists(kCat));
                     }},
        Interruption{"DescriptionCardOpenedMidCountdown",
                     [](InterruptionTest& f) {
                         ASSERT_TRUE(f.Found());
                         f.Seconds(1.5);
                         auto* view = f.Find<zorp::Scene::Show::View::ShowView>();
                         auto* card = f.Find<zorp::Scene::Show::View::DescriptionView>();
                         // No animal lives yet, so the button is switched on and brought to full
                         // size by hand to give the tap something to hit.
                         view->btnOpenDescriptionView->GameObject()->SetActive(true);
                         view->btnOpenDescriptionView->Transform()->SetLocalScale(glm::vec3(1.0f));
                         f.ui.Tap(*view->btnOpenDescriptionView);
                         ASSERT_TRUE(f.RunUntil([&] { return card->element->IsVisible(); }, 2.0));
                         EXPECT_FALSE(ar::TrackerManager::GetObjectTracker().IsActive()) << "tracking stops";
                         auto* clip = card->GetComponent<media::AudioSource>();
                         EXPECT_TRUE(clip->IsPlaying()) << "the card's own clip";
                         // Together with the 1.5 s already run this makes 4.5 s, well past a 3 s
                         // countdown. An animal still not alive therefore means that the card held
                         // the capture back.
                         f.Seconds(3.0);
                         EXPECT_FALSE(f.Page(kRabbit)->IsAlive()) << "no capture while tracking is off";
                         f.ui.Tap(*card->btnClose);
                         EXPECT_FALSE(clip->IsPlaying());
                         EXPECT_TRUE(ar::TrackerManager::GetObjectTracker().IsActive());
                         // Measured from the closing of the card. Had the old countdown gone on
                         // where it stopped, the answer would be about 1.5 s.
                         const double alive = f.UntilAlive(kRabbit);
                         EXPECT_NEAR(alive, 3.0, 0.2) << "a new full countdown after the card";
                     }}),
    [](const ::testing::TestParamInfo<Interruption>& param) { return std::string(param.param.name); });

}  // namespace
