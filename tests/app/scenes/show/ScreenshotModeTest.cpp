// The screenshot mode: the living animal lifted off its page, handled, photographed and saved.
#include <gtest/gtest.h>

#include "app/core/GlobalData.h"
#include "app/helpers/PopupHelper.h"
#include "app/scenes/show/PicturePreviewView.h"
#include "app/scenes/show/ScreenshotView.h"
#include "app/scenes/show/ShowContent.h"
#include "platform/engine/Camera.h"
#include "platform/engine/DeviceClock.h"
#include "platform/services/Gallery.h"
#include "platform/ui/Localize.h"
#include "tests/app/scenes/show/ShowSceneFixture.h"

namespace {

using namespace showtest;
using zorp::Scene::Show::View::ScreenshotView;
using zorp::Scene::Show::View::ShowView;
using Preview = zorp::scene::show::view::PicturePreviewView;

const ar::TargetPose kPose = ar::TargetPose::Facing(1.8, 10, 30, 5);
// Has to match the album the app saves to. If the two drifted apart, the tests that expect no
// folder would pass without proving anything.
const fs::path kAlbum = "StarOrchard";

// The tests build on two steps, Lifted and then Take. Both return null when a wait runs out, so
// each result is asserted before the test goes on.
class ScreenshotModeTest : public ShowSceneTest {
  protected:
    // The rabbit alive, then the mode open with the animal lifted.
    engine::Handle<engine::GameObject> Lifted() {
        pages.push_back({kRabbit, kPose});
        OpenShow();
        if (!RunUntil([&] { return Page(kRabbit) && Page(kRabbit)->IsAlive(); })) return nullptr;
        Seconds(0.6);  // grown in
        // Returned as a handle, which turns false once the object is destroyed. That lets the
        // tests check that the animal has gone without touching a dead pointer.
        engine::GameObject* model = Page(kRabbit)->GetObjectEntity();
        ui.Tap(*Find<ShowView>()->btnOpenScreenshotView);
        auto* mode = Find<ScreenshotView>();
        if (!RunUntil([&] { return mode->element->IsVisible(); }, 2.0)) return nullptr;
        Frames(1);
        return model;
    }
    glm::vec2 OnScreen(const engine::Handle<engine::GameObject>& object) {
        // The depth is dropped, because the gestures work with flat screen points.
        return glm::vec2(engine::Camera::Main()->WorldToScreenPoint(object->Transform()->Position()));
    }
    // Takes the picture and waits for the preview.
    std::shared_ptr<engine::Texture2D> Take() {
        ui.Tap(*Find<ScreenshotView>()->btnTakeScreenshot);
        auto* preview = Find<Preview>();
        if (!RunUntil([&] { return preview->uiView->IsVisible(); }, 2.0)) return nullptr;
        return Presenter().Picture();
    }
    static fs::path GalleryFolder() { return services::HeadlessGalleryBackend::Root() / kAlbum; }
    static std::string ToastTerm() {
        for (auto* popup : engine::FindObjectsOfType<ui::UIPopup>(true)) {
            // The first toast that carries a localised text decides. With no toast the result is
            // empty, which fails the comparison with an expected term.
            if (popup->PopupName() != zorp::Project::Helper::PopupHelper::Toast) continue;
            if (auto* text = popup->GetComponentInChildren<ui::Localize>(true)) return text->Term();
        }
        return "";
    }
};

TEST_F(ScreenshotModeTest, LiftHandleTakeAndSaveUnderTheConfirmationTime) {
    engine::Handle<engine::GameObject> model = Lifted();
    ASSERT_TRUE(model);
    // The animal hangs from this container instead of its page, and tracking is off, so only the
    // gestures below move it.
    EXPECT_EQ(model->Transform()->Parent()->GameObject()->Name(), "MoveableObjectContainer");
    EXPECT_FALSE(ar::TrackerManager::GetObjectTracker().IsActive());
    EXPECT_FALSE(Find<ShowView>()->element->IsVisible());

    // Pinch, twist and drag it: it stays where the hands put it.
    const glm::vec3 scale = model->Transform()->LocalScale();
    // Spreading the fingers from 30 to 45 is a factor of 1.5, so the scale must grow by the same
    // factor, within 5 % of the starting scale.
    ui.Pinch(OnScreen(model), 30.0f, 45.0f);
    EXPECT_NEAR(model->Transform()->LocalScale().x, scale.x * 1.5f, 0.05f * scale.x);
    const glm::quat turn = model->Transform()->Rotation();
    ui.Twist(OnScreen(model), 40.0f, 60.0f);
    // The absolute value is needed because q and -q are the same rotation. The dot product is the
    // cosine of half the angle between them, so below 0.99 means a turn of more than about 16
    // degrees.
    EXPECT_LT(std::abs(glm::dot(model->Transform()->Rotation(), turn)), 0.99f) << "twisting turns it";
    const glm::vec2 before = OnScreen(model);
    ui.Drag(before, before + glm::vec2(0.0f, -50.0f));
    EXPECT_NEAR(OnScreen(model).y, before.y - 50.0f, 2.0f);

    // The picture: the camera image and the animal, none of the UI.
    const cv::Mat withAnimal = ToImage(*engine::Camera::ScreenBuffer());
    // withAnimal has to be read before this, because the take removes both the mode's buttons and
    // the animal.
    auto picture = Take();
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->Width(), engine::Screen::Width());
    EXPECT_EQ(picture->Height(), engine::Screen::Height());
    EXPECT_FALSE(model) << "the lifted animal goes after the screen is read";
    // Leaving stays blocked while the picture waits for an answer; the answer below lifts the
    // block.
    EXPECT_FALSE(::GlobalData::CanExit);
    const cv::Mat taken = ToImage(*picture);
    // Where the mode's buttons were, the picture shows the scene behind them.
    auto* mode = Find<ScreenshotView>();
    for (auto* button : {mode->btnClose.Get(), mode->btnTakeScreenshot.Get()}) {
        const glm::vec2 at = ui::testing::UiTester::ScreenCenterOf(*button);
        // Screen points count y from the bottom and image rows from the top, so y = 0 becomes the
        // last row, Height - 1.
        const cv::Vec3b px = taken.at<cv::Vec3b>(engine::Screen::Height() - 1 - static_cast<int>(at.y),
                                                 static_cast<int>(at.x));
        // Channels are in OpenCV's order of blue, green, red. The condition matches the buttons'
        // orange-yellow: red above 230, green from 181 to 224 and blue below 100.
        EXPECT_FALSE(px[2] > 230 && px[1] > 180 && px[1] < 225 && px[0] < 100) << "a button in the picture";
    }
    // The same scene as the frame before (its camera noise and the mode's buttons aside).
    EXPECT_GT(cv::PSNR(taken, withAnimal), 18.0);

    // "Yes" at 14:07:09 on 5 March 2024.
    engine::DeviceClock::SetFixed(engine::DeviceTime::FromLocal(2024, 3, 5, 14, 7, 9, std::chrono::hours(8)));
    // The clock is fixed after the take and before this tap, so the file name must come from the
    // moment of confirming. Each part is padded to two digits: 7 minutes become 07.
    ui.Tap(*Find<Preview>()->yesButton);
    Frames(3);
    EXPECT_TRUE(fs::exists(GalleryFolder() / "pic-2024-03-05-14-07-09.png"));
    EXPECT_EQ(ToastTerm(), "popup/toast/message");
    EXPECT_TRUE(::GlobalData::CanExit);
    EXPECT_TRUE(ar::TrackerManager::GetObjectTracker().IsActive());
    Seconds(2.1);
    EXPECT_FALSE(Presenter().Picture()) << "the picture is freed 2 s after the answer";
}

TEST_F(ScreenshotModeTest, AFailingGalleryShowsItsOwnMessage) {
    ASSERT_TRUE(Lifted());
    ASSERT_TRUE(Take());
    // Set up only after the picture is taken, so that saving is the one step that fails.
    services::Gallery::Headless().FailWith("no space left");
    ui.Tap(*Find<Preview>()->yesButton);
    Frames(3);
    EXPECT_EQ(ToastTerm(), "show/toast/save-failed");
    EXPECT_TRUE(log.Contains("no space left"));
    // A failed save must not even leave an empty album folder behind.
    EXPECT_FALSE(fs::exists(GalleryFolder()));
}

TEST_F(ScreenshotModeTest, NoSavesNothingAndFreesThePicture) {
    ASSERT_TRUE(Lifted());
    ASSERT_TRUE(Take());
    ui.Tap(*Find<Preview>()->noButton);
    Frames(2);
    // Two frames may be too few for the view to finish appearing, so being on its way counts too.
    EXPECT_TRUE(Find<ShowView>()->element->IsVisible() || Find<ShowView>()->element->IsShowing());
    // The animal went with the take, so there is nothing to lift until a page has come alive
    // again.
    EXPECT_FALSE(Find<ShowView>()->btnOpenScreenshotView->Interactable()) << "off until the next countdown";
    Seconds(2.1);
    EXPECT_FALSE(Presenter().Picture());
    EXPECT_FALSE(fs::exists(GalleryFolder()));
    EXPECT_TRUE(::GlobalData::CanExit);
}

TEST_F(ScreenshotModeTest, ClosingTheModeLetsThePageComeAliveAgain) {
    engine::Handle<engine::GameObject> model = Lifted();
    ASSERT_TRUE(model);
    // Keeping the old object alive also means that its address cannot be reused, so a different
    // pointer below really is a new object.
    auto first = Page(kRabbit);
    ui.Tap(*Find<ScreenshotView>()->btnClose);
    Frames(1);
    EXPECT_FALSE(model) << "the lifted animal is gone";
    ASSERT_TRUE(RunUntil([&] { return Page(kRabbit) && Page(kRabbit) != first; }, 3.0))
        << "the page still in view gets a new page object";
    EXPECT_TRUE(ar::TrackerManager::GetObjectTracker().IsActive());
    // The new object goes through the countdown of about 3 s again, which the limit of 5 s covers.
    ASSERT_TRUE(RunUntil([&] { return Page(kRabbit)->IsAlive(); }, 5.0));
}

}  // namespace
