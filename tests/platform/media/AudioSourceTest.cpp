/*
 * Drives audio sources frame by frame and checks their play state and position. A source plays its
 * clip and, next to it, a list of one-shots; Frames moves time on by 1/60 s a frame, so 30 frames
 * are half a second. The tests start, pause, stop and loop playback, and also let it end through a
 * disabled object, a destroyed clip or the temporary object of PlayClipAtPoint running out.
 */
#include <gtest/gtest.h>

#include "platform/engine/BuildScope.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "platform/media/AudioSource.h"
#include "tests/support/FrameDriver.h"

namespace {

using platform::engine::GameObject;
using platform::engine::Object;
using platform::media::AudioClip;
using platform::media::AudioSource;

class AudioSourceTest : public testsupport::FrameTest {
  protected:
    // A clip of exactly `seconds` at 1 kHz.
    static std::shared_ptr<AudioClip> Clip(double seconds) {
        // One sample a millisecond: 0.5 gives 500 samples, which at 1000 Hz last 0.5 s.
        return AudioClip::Create("tone", static_cast<int>(seconds * 1000), 1, 1000);
    }
    AudioSource* NewSource() {
        auto* source = GameObject::Create("Speaker")->AddComponent<AudioSource>();
        source->SetPlayOnAwake(false);
        return source;
    }
};

TEST_F(AudioSourceTest, PlaybackRunsWithFrameTimeStopsAtTheEndOrLoops) {
    auto* source = NewSource();
    source->SetClip(Clip(0.5));
    source->Play();
    Frames(15);
    EXPECT_TRUE(source->IsPlaying());
    EXPECT_NEAR(source->PlaybackTime(), 0.25, 1e-4);
    Frames(15);
    EXPECT_FALSE(source->IsPlaying());
    EXPECT_FLOAT_EQ(source->PlaybackTime(), 0.0f);

    source->SetLoop(true);
    source->Play();
    Frames(36);  // 0.6 s into a 0.5 s clip
    EXPECT_TRUE(source->IsPlaying());
    // One full turn of 0.5 s is taken off the 0.6 s played, which leaves 0.1 s.
    EXPECT_NEAR(source->PlaybackTime(), 0.1, 1e-4);
}

TEST_F(AudioSourceTest, PauseHoldsThePlaceStopRewindsAndSilencesOneShots) {
    auto* source = NewSource();
    source->SetClip(Clip(2.0));
    source->Play();
    source->PlayOneShot(Clip(1.0), 0.5f);
    Frames(30);
    source->Pause();
    EXPECT_FALSE(source->IsPlaying());
    Frames(30);
    EXPECT_NEAR(source->PlaybackTime(), 0.5, 1e-4);
    source->UnPause();
    Frames(6);
    EXPECT_TRUE(source->IsPlaying());
    EXPECT_NEAR(source->PlaybackTime(), 0.6, 1e-4);
    // By now 66 frames have passed but just 36 of them unpaused, so a one-second one-shot still
    // being here shows that Pause holds one-shots too. The 24 frames below bring it to 60.
    ASSERT_EQ(source->OneShots().size(), 1u);
    EXPECT_FLOAT_EQ(source->OneShots()[0].volume, 0.5f);
    Frames(24);  // the one-shot's second is over
    EXPECT_TRUE(source->OneShots().empty());

    source->PlayOneShot(Clip(1.0));
    source->Stop();
    EXPECT_FALSE(source->IsPlaying());
    EXPECT_TRUE(source->OneShots().empty());
    EXPECT_FLOAT_EQ(source->PlaybackTime(), 0.0f);
}

TEST_F(AudioSourceTest, PlayOnAwakeStartsWhenEnabledAndDisablingStops) {
    AudioSource* source = nullptr;
    AudioSource* quiet = nullptr;
    {
        platform::engine::BuildScope scope;  // fields are set before the components wake
        source = GameObject::Create("Music")->AddComponent<AudioSource>();
        source->SetClip(Clip(5.0));
        quiet = GameObject::Create("Voice")->AddComponent<AudioSource>();
        quiet->SetClip(Clip(5.0));
        quiet->SetPlayOnAwake(false);
    }
    EXPECT_TRUE(source->IsPlaying());
    EXPECT_FALSE(quiet->IsPlaying());
    source->GameObject()->SetActive(false);
    EXPECT_FALSE(source->IsPlaying());
}

TEST_F(AudioSourceTest, ADestroyedClipStopsPlayingAndIsNotStartedAgain) {
    auto* source = NewSource();
    auto clip = Clip(2.0);
    source->SetClip(clip);
    source->Play();
    // The test still holds the clip, so its memory stays; the source has to stop because the clip
    // is marked as destroyed.
    Object::Destroy(clip.get());
    Frames(1);
    EXPECT_FALSE(source->IsPlaying());
    source->Play();
    EXPECT_FALSE(source->IsPlaying());
}

TEST_F(AudioSourceTest, PlayClipAtPointPlaysOnATemporaryObjectThatGoesWhenTheClipIsOver) {
    platform::engine::Time::SetTimeScale(0.5f);  // the object's lifetime is counted in scaled time
    auto* source = AudioSource::PlayClipAtPoint(Clip(0.5), {1.0f, 2.0f, 3.0f}, 0.8f);
    ASSERT_NE(source, nullptr);
    // The handle turns false once the object is gone, which a raw pointer can't show. The source
    // pointer must not be used after that point.
    platform::engine::Handle<GameObject> object = source->GameObject();
    EXPECT_EQ(object->Name(), AudioSource::OneShotObjectName);
    EXPECT_FLOAT_EQ(object->Transform()->Position().y, 2.0f);
    EXPECT_FLOAT_EQ(source->Volume(), 0.8f);
    EXPECT_TRUE(source->IsPlaying());
    // At half speed a frame adds 1/120 s of scaled time. 25 frames make 0.21 s and 31 make 0.26 s,
    // so the object has to go at about 0.25 s, the clip's 0.5 s times the scale.
    Frames(25);
    EXPECT_TRUE(object);
    Frames(6);
    EXPECT_FALSE(object);
    EXPECT_EQ(AudioSource::PlayClipAtPoint(nullptr, {}), nullptr);
}

}  // namespace
