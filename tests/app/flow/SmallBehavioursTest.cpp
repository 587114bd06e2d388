/*
 * Drives small scene components through a simulated frame loop and checks what they change: scene
 * loads, active flags, sprites, triggers and grass. The tests build their objects in code, add the
 * component and then step frames by hand. Where an assertion stands relative to the first Frames
 * call therefore matters: before it, the test sees what adding the component did; after it, what
 * start-up or the update did. Scene changes have a fixture of their own, whose loading scene
 * records its openings; the other tests share a plain one.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/core/SceneLoader.h"
#include "app/helpers/AnimationImage.h"
#include "app/helpers/AudioClipExtensions.h"
#include "app/helpers/ButtonBoxBehaviour.h"
#include "app/helpers/ChangeImageBehaviour.h"
#include "app/helpers/ChangeSceneBehaviour.h"
#include "app/helpers/CowGrassController.h"
#include "app/helpers/IrregularImage.h"
#include "app/helpers/LoopTapAnimationBehaviour.h"
#include "app/helpers/ShieldBehaviour.h"
#include "platform/engine/Animator.h"
#include "platform/engine/Input.h"
#include "platform/engine/Texture2D.h"
#include "platform/engine/Time.h"
#include "platform/l10n/LocalizationManager.h"
#include "tests/app/flow/FlowTestSupport.h"

namespace {

using platform::engine::Animator;
using platform::engine::GameObject;
using platform::engine::Input;
using platform::engine::SceneManager;
using platform::engine::Time;

class SmallBehavioursTest : public flowtest::SceneFlowTest {};

class ChangeSceneBehaviourTest : public flowtest::SceneFlowTest {
  protected:
    // Runs once from the framework and again by hand for each row of the table below, so
    // everything done here has to stand being repeated.
    void SetUp() override {
        SceneFlowTest::SetUp();
        RegisterEmpty("Home");
        RegisterEmpty("Game");
        // The loading scene counts how often it is opened and with which target.
        SceneManager::RegisterScene("Loading", [this](platform::engine::Scene&) {
            GameObject::Create("LoadingRoot");
            // Read while the loading scene is being built, so the target must already be set when
            // the load is asked for.
            targets.push_back(zorp::Loading::SceneLoader::SceneToLoad());
            openedAt.push_back(Time::Scaled());
        });
    }
    // Grows in step with openedAt: entry 0 of one belongs to entry 0 of the other.
    std::vector<std::string> targets;
    std::vector<double> openedAt;
};

// The clicks come 0.1 s apart, so the third falls 0.2 s after the first. A wait counted from the
// first click would open the scene about 0.2 s after the last one and miss the lower bound; one
// load per click would leave three targets instead of one.
TEST_F(ChangeSceneBehaviourTest, BurstOfClicksOpensTheSceneOnce0_4SecondsAfterTheLast) {
    struct Case {
        const char* label;
        // False leaves the component's own initial SceneName untouched, so that row pins the
        // default.
        bool setScene;
        GlobalData::SceneName scene;
        const char* expected;
    };
    const Case cases[] = {
        {"initial value", false, GlobalData::SceneName::Home, "Home"},
        {"set in the scene data", true, GlobalData::SceneName::Game, "Game"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The framework calls SetUp once per test, not per row, so each row resets the loop and
        // sets up again. Without the clearing, the targets of the first row would fail the empty
        // check in the second.
        platform::engine::FrameLoop::Get().Reset();
        targets.clear();
        openedAt.clear();
        SetUp();
        platform::ui::Button* button =
            flowtest::MakeButton("Go", {300.0f, 300.0f}, flowtest::MakeCanvas("Canvas"));
        auto* behaviour = button->GameObject()->AddComponent<ChangeSceneBehaviour>();
        if (c.setScene) behaviour->SceneName = c.scene;
        Frames(1);

        double lastClick = 0.0;
        for (int click = 0; click < 3; ++click) {
            Input::SimulateClick({300.0f, 300.0f});
            Frames(2);  // down, then up: the click lands in the second frame
            lastClick = Time::Scaled();
            // At the third click the first is already 0.2 s old, and still nothing may have
            // opened.
            ASSERT_TRUE(targets.empty()) << "click " << click;
            // The two frames above are part of the 0.1 s between clicks, so they are taken off
            // here.
            Seconds(0.1 - 2 * kStep);
        }
        // Longer than the 0.4 s wait, so that a second, unwanted load would have time to show up
        // in targets.
        Seconds(1.0);
        ASSERT_EQ(targets, (std::vector<std::string>{c.expected}));
        const double delay = openedAt[0] - lastClick;
        // The small tolerance absorbs rounding in the summed frame times; the two extra frames
        // above 0.4 s allow for work that can only land on a frame boundary.
        EXPECT_GE(delay, 0.4 - 1e-6);
        EXPECT_LE(delay, 0.4 + 2 * kStep);
    }
}

// The button is looked up while the component is being added, and the box takes over its flag by
// the end of the next frame. With an inactive button the box switches itself off; with an active
// one it stays on.
TEST_F(SmallBehavioursTest, ButtonBoxFollowsItsButtonsOwnActiveFlag) {
    for (const bool buttonActive : {false, true}) {
        auto* box = platform::ui::RectTransform::Create("Box", flowtest::MakeCanvas("Canvas"))->GameObject();
        // A child without a button comes first, so the lookup has to pass over it.
        GameObject::Create("Label", box);
        platform::ui::Button* button = flowtest::MakeButton("Button", {50.0f, 50.0f}, box->Transform());
        GameObject* buttonObject = button->GameObject();
        // Done before the component is added, so the lookup must also find a button that is
        // switched off.
        buttonObject->SetActive(buttonActive);
        auto* behaviour = box->AddComponent<ButtonBoxBehaviour>();
        EXPECT_EQ(behaviour->button.Get(), button);
        Frames(1);
        EXPECT_EQ(box->ActiveSelf(), buttonActive);
    }
}

// The button sits two levels down, under Middle. It must not be picked up, and a box without a
// button has to stay active.
TEST_F(SmallBehavioursTest, ButtonBoxTakesOnlyADirectChild) {
    auto* box = platform::ui::RectTransform::Create("Box", flowtest::MakeCanvas("Canvas"))->GameObject();
    auto* middle = platform::ui::RectTransform::Create("Middle", box->Transform())->GameObject();
    flowtest::MakeButton("Deep", {50.0f, 50.0f}, middle->Transform());
    auto* behaviour = box->AddComponent<ButtonBoxBehaviour>();
    EXPECT_FALSE(behaviour->button);
    Frames(1);
    EXPECT_TRUE(box->ActiveSelf());
}

// Each call gives a separate sprite. The tests compare pointers, so the pixels don't matter.
std::shared_ptr<platform::engine::Sprite> MakeSprite() {
    auto texture = std::make_shared<platform::engine::Texture2D>(4, 4);
    return platform::engine::Sprite::Create(texture, platform::engine::Rect(0, 0, 4, 4));
}

// The language is chosen before the object's first frame, because that is when the sprites are
// picked. A list of one goes onto the Image; a list of two goes to the AnimationImage as its
// frames.
TEST_F(SmallBehavioursTest, ChangeImageShowsTheSpritesOfTheLanguageInUse) {
    ASSERT_TRUE(platform::l10n::LocalizationManager::Initialize());
    const auto tw1 = MakeSprite(), tw2 = MakeSprite(), cn1 = MakeSprite(), cn2 = MakeSprite();
    struct Case {
        const char* language;
        int spritesPerLanguage;
        std::shared_ptr<platform::engine::Sprite> shown;                // on the image, for one sprite
        std::vector<std::shared_ptr<platform::engine::Sprite>> frames;  // for more
    };
    const Case cases[] = {
        {"Chinese (Simplified)", 1, cn1, {}},
        {"Chinese (Traditional)", 1, tw1, {}},
        {"Chinese (Simplified)", 2, nullptr, {cn1, cn2}},
        {"Chinese (Traditional)", 2, nullptr, {tw1, tw2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.language) + " x" + std::to_string(c.spritesPerLanguage));
        ASSERT_TRUE(platform::l10n::LocalizationManager::SetCurrentLanguage(c.language));
        auto* object = GameObject::Create("Sign");
        auto* image = object->AddComponent<platform::ui::Image>();
        auto* animation = object->AddComponent<AnimationImage>();
        auto* behaviour = object->AddComponent<ChangeImageBehaviour>();
        behaviour->imagesTW = {tw1, tw2};
        behaviour->imagesCN = {cn1, cn2};
        // With 1, {tw1, tw2} shrinks to {tw1} and the single-image case applies; with 2, nothing
        // changes.
        behaviour->imagesTW.resize(c.spritesPerLanguage);
        behaviour->imagesCN.resize(c.spritesPerLanguage);
        Frames(1);
        if (c.shown) {
            EXPECT_EQ(image->GetSprite(), c.shown);
        }
        // In the one-sprite rows c.frames is empty, so this also checks that a single sprite is
        // not handed to the animation.
        EXPECT_EQ(animation->frames, c.frames);
        // A later change of language leaves a started object alone.
        platform::l10n::LocalizationManager::SetCurrentLanguage("Chinese (Traditional)");
        // The switch is a real change for the Simplified rows; the Traditional rows were already
        // in that language.
        Frames(1);
        if (c.shown) {
            EXPECT_EQ(image->GetSprite(), c.shown);
        }
        platform::engine::Object::Destroy(object);
    }
}

// The component sits on the button's own object and sets the threshold on the Image beside it, by
// the end of the first frame.
TEST_F(SmallBehavioursTest, IrregularImageSetsTheHitThresholdOfItsImage) {
    platform::ui::Button* button =
        flowtest::MakeButton("Shape", {50.0f, 50.0f}, flowtest::MakeCanvas("Canvas"));
    button->GameObject()->AddComponent<IrregularImage>();
    Frames(1);
    EXPECT_FLOAT_EQ(button->GetComponent<platform::ui::Image>()->AlphaHitTestMinimumThreshold(), 0.5f);
}

// The root has an Animator of its own, which must stay untouched, and the one expected to react is
// a grandchild, so the search has to skip the root and go deeper than its direct children.
TEST_F(SmallBehavioursTest, LoopTapSetsTheTriggerOfTheFirstDescendantAnimatorEveryFrame) {
    auto* root = GameObject::Create("Model");
    Animator* own = root->AddComponent<Animator>();
    auto* child = GameObject::Create("Child", root);
    Animator* below = GameObject::Create("Rig", child)->AddComponent<Animator>();
    root->AddComponent<LoopTapAnimationBehaviour>();
    Frames(3);
    EXPECT_EQ(own->TriggerCount("IsTap"), 0);
    // A lower bound, because the first frame may go to start-up. Once running, the count is exact:
    // five more frames add five triggers.
    EXPECT_GE(below->TriggerCount("IsTap"), 2);
    const int before = below->TriggerCount("IsTap");
    Frames(5);
    EXPECT_EQ(below->TriggerCount("IsTap"), before + 5);
}

// The image stays enabled until the component's first frame switches it off. On and Off then act
// at once, with no frame in between.
TEST_F(SmallBehavioursTest, ShieldStartsOffAndSwitchesItsImage) {
    platform::ui::Button* button =
        flowtest::MakeButton("Shield", {50.0f, 50.0f}, flowtest::MakeCanvas("Canvas"));
    auto* shield = button->GameObject()->AddComponent<ShieldBehaviour>();
    auto* image = button->GetComponent<platform::ui::Image>();
    EXPECT_TRUE(image->Enabled());
    Frames(1);
    EXPECT_FALSE(image->Enabled());
    shield->On();
    EXPECT_TRUE(image->Enabled());
    shield->Off();
    EXPECT_FALSE(image->Enabled());
}

// The field is set by hand: although a child called Grass exists, HideGrass leaves it alone until
// the field points to it. No frame runs here, so both calls must take effect immediately.
TEST_F(SmallBehavioursTest, CowGrassSwitchesItsGrassAndToleratesNone) {
    auto* cow = GameObject::Create("Cow");
    auto* grass = GameObject::Create("Grass", cow);
    auto* controller = cow->AddComponent<CowGrassController>();
    controller->HideGrass();  // nothing set yet
    EXPECT_TRUE(grass->ActiveSelf());
    controller->grass = grass->Transform();
    controller->HideGrass();
    EXPECT_FALSE(grass->ActiveSelf());
    controller->ShowGrass();
    EXPECT_TRUE(grass->ActiveSelf());
}

// The clip is ready when the wait begins, so the value and the completion both arrive inside
// Subscribe, before any frame. The later frames check that nothing is emitted twice.
TEST_F(SmallBehavioursTest, ClipWaitEmitsTheLoadedClipOnceAndCompletes) {
    auto clip = platform::media::AudioClip::Create("voice", 100, 1, 8000);
    int values = 0;
    bool completed = false;
    AudioClipExtensions::WaitLoadCompleteAsync(clip).Subscribe(
        [&](const std::shared_ptr<platform::media::AudioClip>& got) {
            EXPECT_EQ(got, clip);
            ++values;
        },
        {}, [&] { completed = true; });
    EXPECT_EQ(values, 1);
    EXPECT_TRUE(completed);
    Frames(3);
    EXPECT_EQ(values, 1);
}

// The shared pointer keeps the C++ object alive after Destroy, so the wait can go on polling it.
// The frames before Dispose show that it emits nothing while waiting, those after it that nothing
// arrives late.
TEST_F(SmallBehavioursTest, ClipWaitOnAnUnloadedClipEmitsNothingAndCanBeDisposed) {
    auto clip = platform::media::AudioClip::Create("voice", 100, 1, 8000);
    platform::engine::Object::Destroy(clip.get());  // an ended clip never loads again
    int values = 0;
    auto subscription = AudioClipExtensions::WaitLoadCompleteAsync(clip).Subscribe([&] { ++values; });
    Frames(3);
    subscription.Dispose();
    Frames(2);
    EXPECT_EQ(values, 0);
}

}  // namespace
