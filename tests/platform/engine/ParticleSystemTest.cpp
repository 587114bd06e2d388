/*
 * Checks a particle effect's timing, repeatability and drawing. A system is created on a fresh
 * object, configured through its public fields and then played, and time is advanced by stepping
 * frames. The timing tests read the playing, emitting and count state. The drawing test renders
 * through two cameras and reads pixels back from their target textures.
 */
#include <gtest/gtest.h>

#include "platform/engine/ParticleSystem.h"
#include "tests/platform/engine/RenderFixture.h"

namespace {

using platform::engine::ParticleSystem;
using platform::engine::ParticleSystemRenderer;
using namespace rendertest;

class ParticleSystemTest : public RenderTest {
  protected:
    // Gives a system that is not playing yet, so tests can set its fields before calling Play.
    ParticleSystem* Make(glm::vec3 position = glm::vec3(0.0f)) {
        GameObject* object = GameObject::Create("Effect");
        object->Transform()->SetPosition(position);
        return object->AddComponent<ParticleSystem>();
    }
};

TEST_F(ParticleSystemTest, EmitsForItsDurationThenPlaysUntilTheLastParticleDies) {
    ParticleSystem* system = Make();
    EXPECT_NE(system->GetComponent<ParticleSystemRenderer>(), nullptr);
    EXPECT_FALSE(system->IsPlaying()) << "nothing plays before Play unless playOnAwake";
    // Emission ends at 0.5 s and a particle lives 0.4 s, so the last one is gone by about 0.9 s.
    // The checks fall at 0.25 s, 0.55 s and 1.0 s, one in each stage.
    system->duration = 0.5f;
    system->startLifetime = 0.4f;
    system->Play();
    EXPECT_TRUE(system->IsPlaying());
    Seconds(0.25);
    EXPECT_TRUE(system->IsEmitting());
    EXPECT_GT(system->ParticleCount(), 0);
    Seconds(0.3);
    EXPECT_FALSE(system->IsEmitting());
    EXPECT_TRUE(system->IsPlaying()) << "particles still live after emission ends";
    Seconds(0.45);
    EXPECT_EQ(system->ParticleCount(), 0);
    EXPECT_FALSE(system->IsPlaying());
}

TEST_F(ParticleSystemTest, StopClearsAndPlayRestartsTheSameWay) {
    ParticleSystem* system = Make();
    system->Play();
    Seconds(0.3);
    const int count = system->ParticleCount();
    const glm::vec3 first = system->Particles().front().position;
    ASSERT_GT(count, 0);
    system->Stop();
    EXPECT_EQ(system->ParticleCount(), 0);
    EXPECT_FALSE(system->IsPlaying());
    // Play after Stop starts from the beginning, so the same 0.3 s must give the same count and
    // the same first position.
    system->Play();
    Seconds(0.3);
    ASSERT_EQ(system->ParticleCount(), count) << "same seed, same steps, same particles";
    EXPECT_EQ(system->Particles().front().position, first);
}

TEST_F(ParticleSystemTest, LoopKeepsEmittingAndPlayOnAwakeStartsAtOnce) {
    GameObject* object = GameObject::Create("Looping");
    // The object is made inactive first, so the fields can be set before Awake reads them. On an
    // active object, adding the component would wake it with the defaults.
    object->SetActive(false);
    auto* system = object->AddComponent<ParticleSystem>();
    system->playOnAwake = true;
    system->loop = true;
    system->duration = 0.2f;
    object->SetActive(true);
    EXPECT_TRUE(system->IsEmitting());
    // Ten times the 0.2 s duration, so emission can only still be running because of the loop
    // flag.
    Seconds(2.0);
    EXPECT_TRUE(system->IsEmitting());
    EXPECT_GT(system->ParticleCount(), 0);
}

// Seen from the front and from the side, the particles show: they are quads facing whichever camera
// draws them, not flat in one plane.
TEST_F(ParticleSystemTest, DrawnAsBillboardsFacingEachCamera) {
    ParticleSystem* system = Make({0.0f, 0.0f, 4.0f});
    system->startSpeed = 0.0f;  // all at the origin
    system->startSize = 1.0f;
    system->startColor = system->endColor = Color(1.0f, 0.0f, 0.0f, 1.0f);
    system->Play();
    Frames(3);
    ASSERT_GT(system->ParticleCount(), 0);
    Camera* front = MakeCamera("Front", 64, 64);
    // Stands 4 units to the side of the effect and is turned 90 degrees about y, so it looks
    // across the first camera's view.
    Camera* side = MakeCamera("Side", 64, 64, {-4.0f, 0.0f, 4.0f}, {0.0f, 90.0f, 0.0f});
    Frames(1);
    for (Camera* camera : {front, side}) {
        // The middle of the 64 by 64 target, where the effect is centred for both cameras. Limits
        // rather than exact values leave room for soft edges and blending.
        const Color32 centre = PixelAt(*camera->TargetTexture(), {32, 32});
        EXPECT_GT(centre.r, 200) << camera->GameObject()->Name();
        EXPECT_LT(centre.g, 40) << camera->GameObject()->Name();
        const Color32 corner = PixelAt(*camera->TargetTexture(), {1, 1});
        EXPECT_EQ(corner.r, 0) << "the disc is round and small: " << camera->GameObject()->Name();
    }
    system->Stop();
    // The target keeps its old picture until the cameras draw again, so one frame is needed after
    // Stop.
    Frames(1);
    EXPECT_EQ(PixelAt(*front->TargetTexture(), {32, 32}).r, 0) << "stopped particles are not drawn";
}

}  // namespace
