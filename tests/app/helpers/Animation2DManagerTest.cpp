/*
 * Drives several animations on one object by name, first through the manager's calls and then
 * through the buttons of a small panel. The object carries two animations named "Fly" and one
 * named "Walk", so a call for a name must reach each match and leave the others alone. Frames are
 * simulated, and state is read after enough of them have passed for a step to take effect.
 */
#include <gtest/gtest.h>

#include "app/helpers/Animation2DManager.h"
#include "app/helpers/Example.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/SpriteRenderer.h"
#include "platform/engine/Texture2D.h"
#include "platform/ui/Gui.h"
#include "platform/ui/testing/UiTester.h"
#include "tests/support/FrameDriver.h"

namespace {

namespace engine = platform::engine;

class Animation2DManagerTest : public testsupport::FrameTest {
  protected:
    void SetUp() override {
        FrameTest::SetUp();
        object = engine::GameObject::Create("Bird");
        object->AddComponent<engine::SpriteRenderer>();
        // The repeated "Fly" is what shows that a name stands for a group and not for its first
        // match.
        for (const char* name : {"Fly", "Walk", "Fly"}) {
            auto* animation = object->AddComponent<Animation2D>();
            animation->animationName = name;
            animation->speed = 0.1f;
            for (int i = 0; i < 3; ++i) {
                animation->frames.push_back(
                    engine::Sprite::Create(std::make_shared<engine::Texture2D>(2, 2), {0, 0, 2, 2}));
            }
            animations.push_back(animation);
        }
        // The manager comes after the animations, and one frame runs before the tests use its list
        // of them.
        manager = object->AddComponent<Animation2DManager>();
        Frames(1);
    }
    engine::GameObject* object = nullptr;
    std::vector<Animation2D*> animations;
    Animation2DManager* manager = nullptr;
};

TEST_F(Animation2DManagerTest, ControlsEveryAnimationOfAName) {
    ASSERT_EQ(manager->animations.size(), 3u);
    // Looped, so that a false isPlaying later can come from the pause and not from the animation's
    // end.
    manager->Play("Fly", false, true, true);
    Seconds(0.1);
    EXPECT_TRUE(animations[0]->isPlaying);
    EXPECT_FALSE(animations[1]->isPlaying);
    EXPECT_TRUE(animations[2]->isPlaying);
    EXPECT_TRUE(manager->isPlaying("Fly"));
    EXPECT_FALSE(manager->isPlaying("Walk"));
    // A name without an animation counts as not playing and is no error.
    EXPECT_FALSE(manager->isPlaying("Swim"));

    manager->Pause("Fly");
    Seconds(0.1);
    EXPECT_FALSE(manager->isPlaying("Fly"));
    EXPECT_TRUE(animations[2]->paused);
    manager->Resume("Fly");
    Seconds(0.1);
    EXPECT_TRUE(manager->isPlaying("Fly"));
}

TEST_F(Animation2DManagerTest, TheExamplePanelDrivesItsAnimationByName) {
    auto* panel = engine::GameObject::Create("Panel")->AddComponent<Example>();
    panel->manager = manager;
    panel->name = "Walk";
    platform::ui::testing::UiTester user;
    Frames(1);
    ASSERT_NE(platform::ui::Gui::Find(Example::kResume), nullptr);  // nothing plays yet
    EXPECT_EQ(platform::ui::Gui::Find(Example::kPause), nullptr);

    ASSERT_TRUE(user.TapGuiButton(Example::kPlayLooped));
    Seconds(0.2);
    // The looped button also plays back and forth, as the panel's reverse setting is on.
    EXPECT_TRUE(animations[1]->loop);
    EXPECT_TRUE(animations[1]->reverse);
    EXPECT_TRUE(manager->isPlaying("Walk"));
    ASSERT_TRUE(user.TapGuiButton(Example::kPause));
    Seconds(0.2);
    EXPECT_FALSE(manager->isPlaying("Walk"));
    ASSERT_TRUE(user.TapGuiButton(Example::kResume));
    Seconds(0.2);
    EXPECT_TRUE(manager->isPlaying("Walk"));

    ASSERT_TRUE(user.TapGuiButton(Example::kPlayOnce));
    EXPECT_FALSE(animations[1]->loop);
    // The six steps show the frames 1, 2, 2, 1, 0, 0, so at 0.1 seconds each one second leaves
    // room to spare.
    Seconds(1.0);  // a ping-pong of three frames ends after six steps
    EXPECT_FALSE(manager->isPlaying("Walk"));
    // The panel's name is "Walk", so its buttons must not have started a "Fly" animation.
    EXPECT_FALSE(animations[0]->isPlaying);
}

}  // namespace
