/*
 * Checks that a singleton component is created when first asked for, is kept across scene changes,
 * and tolerates just one living instance. Frames are run after scene loads and object destruction,
 * so that their effects are in place before the instance is examined.
 */
#include <gtest/gtest.h>

#include "app/core/GenericSingleton.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneManager.h"
#include "tests/support/FrameDriver.h"

namespace singletontest {

class Jukebox : public GenericSingleton<Jukebox> {};

}  // namespace singletontest

namespace {

using platform::engine::GameObject;
using platform::engine::SceneManager;
using singletontest::Jukebox;

class GenericSingletonTest : public testsupport::FrameTest {
  protected:
    void SetUp() override {
        FrameTest::SetUp();
        SceneManager::RegisterScene("A", [](platform::engine::Scene&) {});
        SceneManager::RegisterScene("B", [](platform::engine::Scene&) {});
        SceneManager::LoadScene("A");
        Frames(1);
    }
};

TEST_F(GenericSingletonTest, TheInstanceIsMadeOnDemandAndSurvivesSceneChanges) {
    Jukebox* made = Jukebox::Instance();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GameObject()->Name(), "Jukebox");
    EXPECT_EQ(Jukebox::Instance(), made);

    // Leaving scene A would take an ordinary object with it; the same pointer must still be alive
    // and current afterwards.
    SceneManager::LoadScene("B");
    Frames(2);
    EXPECT_TRUE(made->IsAlive());
    EXPECT_EQ(Jukebox::Instance(), made);
}

TEST_F(GenericSingletonTest, APlacedInstanceIsTakenAndASecondOneRemovesItself) {
    Jukebox* placed = GameObject::Create("PlacedJukebox")->AddComponent<Jukebox>();
    EXPECT_EQ(Jukebox::Instance(), placed);
    // The placed object was created in the loaded scene and has to be moved to the persistent one
    // to outlive it.
    EXPECT_TRUE(placed->GameObject()->Scene()->IsPersistent());

    GameObject* second = GameObject::Create("AnotherJukebox");
    second->AddComponent<Jukebox>();
    // The duplicate's object is dead as soon as AddComponent returns, before any frame runs.
    EXPECT_FALSE(second->IsAlive()) << "a duplicate destroys its own object";
    Frames(1);
    EXPECT_EQ(Jukebox::Instance(), placed);

    platform::engine::Object::Destroy(placed->GameObject());
    Frames(1);
    // After the holder is destroyed, the old pointer must not be handed out again.
    Jukebox* replacement = Jukebox::Instance();
    ASSERT_NE(replacement, nullptr);
    EXPECT_EQ(replacement->GameObject()->Name(), "Jukebox") << "a new one, made on demand";
}

}  // namespace
