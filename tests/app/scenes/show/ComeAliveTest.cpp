// A coloured page found by the real tracker in synthetic camera frames comes alive in the child's
// own colours.
#include <gtest/gtest.h>

#include <fstream>

#include "app/artrack/RegionCapture.h"
#include "app/scenes/show/ChangeSkinBehaviour.h"
#include "app/scenes/show/LookAtCameraBehaviour.h"
#include "app/scenes/show/ShowContent.h"
#include "platform/engine/Animator.h"
#include "platform/engine/Camera.h"
#include "platform/engine/SpriteRenderer.h"
#include "platform/media/AudioSource.h"
#include "tests/app/scenes/show/ShowSceneFixture.h"

namespace {

using namespace showtest;
using zorp::Scene::Show::ShowContent;

// The page is drawn with this pose and later cut out of the camera image with it, so the captured
// and the expected skin share one geometry.
const ar::TargetPose kPose = ar::TargetPose::Facing(1.8, 10, 30, 5);

// Follows one page through its whole life in time order. Each stage starts from the clock and
// state left by the one before, so a wait added or moved here shifts the timing checks after it.
TEST_F(ShowSceneTest, APageInViewComesAliveWearingItsCapturedColours) {
    UseCamera({960, 720});
    pages.push_back({kRabbit, kPose});
    OpenShow();
    ASSERT_TRUE(RunUntil([&] { return Page(kRabbit) != nullptr; })) << "the tracker never found the page";
    EXPECT_GE(engine::Time::Scaled(), 2.0) << "nothing is reported before the tracker's delayed start";
    auto page = Page(kRabbit);
    engine::GameObject* model = page->GetObjectEntity();
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->Transform()->LocalScale(), glm::vec3(0.0f)) << "hidden at first";
    auto* tap = model->GetComponent<services::TapGesture>();
    ASSERT_NE(tap, nullptr);
    auto* animator = model->GetComponentInChildren<engine::Animator>();
    // Base for the later timing: the countdown is measured from here, and the sound is expected at
    // found + 3.0 + 2.0.
    const double found = engine::Time::Scaled();

    // A tap before the animal lives does nothing.
    tap->StateUpdated.Invoke("test", *tap);
    EXPECT_EQ(animator->TriggerCount(ShowContent::kPlayShortTrigger), 0);

    ASSERT_TRUE(RunUntil([&] { return page->IsAlive(); }, 10.0));
    EXPECT_NEAR(engine::Time::Scaled() - found, 3.0, 0.1) << "captured when the countdown ends";
    auto skin = std::dynamic_pointer_cast<engine::Texture2D>(ShowContent::SkinOf(*model));
    ASSERT_TRUE(skin);
    EXPECT_EQ(skin->Width(), 512);
    EXPECT_EQ(skin->Height(), 512);
    // Steps one back from the source's current frame index to get the frame to compare with. The
    // size of 512 has to match the skin's, because PSNR needs two images of equal size.
    const cv::Mat expected =
        TruePageRegion(source->Render(Shot(), source->FrameIndex() - 1), camera, kPose, 512);
    const double psnr = cv::PSNR(ToImage(*skin), expected);
    // Set SHOW_DUMP to compare the two images by eye. The folder /tmp/x must already exist, as
    // imwrite does not create folders.
    if (std::getenv("SHOW_DUMP")) {
        cv::imwrite("/tmp/x/skin.png", ToImage(*skin));
        cv::imwrite("/tmp/x/expected.png", expected);
    }
    std::printf("[ skin ] PSNR %.1f dB\n", psnr);
    // 30 dB means a mean squared error of 255 * 255 / 1000, about 65, or some 8 levels out of 255
    // per channel. That leaves room for camera noise and resampling but not for a wrong or shifted
    // page.
    EXPECT_GT(psnr, 30.0);
    EXPECT_TRUE(fs::exists(DataDir() / "textures" / (std::string(kRabbit) + ".png")));
    Frames(1);
    EXPECT_EQ(Find<RegionCapture>(), nullptr) << "the plane is gone";
    EXPECT_EQ(model->Transform()->Parent()->GameObject()->GetComponentInChildren<engine::SpriteRenderer>(),
              nullptr)
        << "the outline is gone";
    auto* view = Find<zorp::Scene::Show::View::ShowView>();
    EXPECT_TRUE(view->btnOpenScreenshotView->Interactable());
    EXPECT_TRUE(view->btnLookAtCamera->Interactable());

    // Long enough for the model to grow from the zero scale seen at the start to its full size.
    Seconds(0.6);
    EXPECT_NEAR(model->Transform()->LocalScale().x, 1.0f, 1e-3f);
    EXPECT_NEAR(view->imgName->Transform()->LocalScale().x, 1.0f, 1e-3f) << "the name grew in";
    EXPECT_EQ(view->imgName->GetSprite(), page->Data().Name);
    if (std::getenv("SHOW_DUMP")) cv::imwrite("/tmp/x/screen.png", ToImage(*engine::Camera::ScreenBuffer()));

    // The sound at +2 s, then the voice; only then do taps play the short animation.
    auto* audio = model->GetComponent<media::AudioSource>();
    const auto& data = page->Data();
    double soundAt = -1, voiceAt = -1;
    // The nominal moment, not a measured one, so the 0.15 s allowed for the sound also has to
    // absorb the 0.1 s allowed for the countdown.
    const double alive = found + 3.0;
    ASSERT_TRUE(RunUntil(
        [&] {
            // Only the first sighting of each clip sets its time; -1 means not heard yet. If the
            // voice came without the sound, soundAt would stay -1 and the 2 s check would fail.
            for (const auto& shot : audio->OneShots()) {
                if (shot.clip == data.Sound && soundAt < 0) soundAt = engine::Time::Scaled();
                if (shot.clip == data.Voice && voiceAt < 0) voiceAt = engine::Time::Scaled();
            }
            return voiceAt >= 0;
        },
        10.0));
    EXPECT_NEAR(soundAt - alive, 2.0, 0.15);
    // The voice waits for the sound to end: a sound of 1.5 s started at +2 s puts the voice at
    // +3.5 s.
    EXPECT_NEAR(voiceAt - soundAt, data.Sound->Length(), 0.1);
    tap->StateUpdated.Invoke("test", *tap);
    EXPECT_EQ(animator->TriggerCount(ShowContent::kPlayShortTrigger), 0) << "not while the voice speaks";
    Seconds(data.Voice->Length() + 0.1);
    EXPECT_TRUE(page->CanTap());
    // The same gesture is sent for the third time. The trigger count stayed at 0 for the first
    // two, so the state reached below comes from this tap alone.
    tap->StateUpdated.Invoke("test", *tap);
    Frames(2);
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Base Layer.PlayShort"));

    // Another scene's model of the same page wears the same skin.
    engine::GameObject* elsewhere = ShowContent::MakePageModel(1, nullptr);
    ASSERT_NE(elsewhere, nullptr);
    Frames(1);
    auto worn = std::dynamic_pointer_cast<engine::Texture2D>(ShowContent::SkinOf(*elsewhere));
    ASSERT_TRUE(worn);
    // Stricter than the camera comparison, because both textures come from one capture: 45 dB is a
    // mean squared error of about 2, so the copies must be nearly identical.
    EXPECT_GT(cv::PSNR(ToImage(*worn), ToImage(*skin)), 45.0);
}

// A skin that cannot be written is logged and the animal still comes alive; the look-at switch
// set before that is what the animal takes.
TEST_F(ShowSceneTest, AFailedSkinWriteStillRevealsTheAnimalWithTheCurrentLookAt) {
    // A plain file takes the name of the textures folder, so no skin can be written beneath it. It
    // has to be there before the capture.
    std::ofstream(DataDir() / "textures") << "not a folder";
    pages.push_back({kRabbit, kPose});
    OpenShow();
    ASSERT_TRUE(RunUntil([&] { return Page(kRabbit) != nullptr; }));
    auto* view = Find<zorp::Scene::Show::View::ShowView>();
    EXPECT_FALSE(Model().IsLookAtCamera.Value());
    ui.Tap(*view->btnLookAtCamera);
    EXPECT_FALSE(Model().IsLookAtCamera.Value()) << "not interactive before an animal lives";
    // Set on the model directly, since the button does not respond yet. True differs from the
    // starting value, so the check on the animal below shows that it took the current value and
    // not a default.
    Model().IsLookAtCamera.SetValue(true);
    ASSERT_TRUE(RunUntil([&] { return Page(kRabbit)->IsAlive(); }, 6.0));
    EXPECT_TRUE(log.Contains("could not be written"));
    Frames(1);
    auto* look = Page(kRabbit)->GetObjectEntity()->GetComponentInChildren<LookAtCameraBehaviour>();
    ASSERT_NE(look, nullptr);
    EXPECT_TRUE(look->IsLookAtCamera);
    // The same tap that was ignored above now goes through: true becomes false, and one frame
    // later the living animal has followed.
    ui.Tap(*view->btnLookAtCamera);
    EXPECT_FALSE(Model().IsLookAtCamera.Value()) << "the button flips it";
    Frames(1);
    EXPECT_FALSE(look->IsLookAtCamera);
}

}  // namespace
