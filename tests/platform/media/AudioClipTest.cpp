/*
 * Checks a clip's sample buffer: offsets count sample frames rather than single values, and reads
 * and writes that pass the end go on at the start. Access to a destroyed clip is refused, and so
 * is creating one without samples, channels or a rate.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/media/AudioClip.h"

namespace {

using platform::media::AudioClip;

TEST(AudioClipTest, DataIsReadAndWrittenFromASampleFrameOffsetWrappingAtTheEnd) {
    auto clip = AudioClip::Create("ring", 4, 2, 100);  // 4 frames x 2 channels
    EXPECT_FLOAT_EQ(clip->Length(), 0.04f);
    ASSERT_TRUE(clip->SetData(std::vector<float>{1, 2, 3, 4, 5, 6}, 2));  // frames 2, 3, then 0
    EXPECT_EQ(std::vector<float>(clip->Data().begin(), clip->Data().end()),
              (std::vector<float>{5, 6, 0, 0, 1, 2, 3, 4}));
    std::vector<float> out(4);
    // Frame 3 holds 3 and 4; after it comes frame 0 again with 5 and 6.
    ASSERT_TRUE(clip->GetData(out, 3));
    EXPECT_EQ(out, (std::vector<float>{3, 4, 5, 6}));
    EXPECT_FALSE(clip->GetData(out, -1));
}

TEST(AudioClipTest, ADestroyedClipCountsAsNoneAndRefusesAccess) {
    auto clip = AudioClip::Create("gone", 10, 1, 44100);
    EXPECT_EQ(clip->ToString(), "gone (AudioClip)");
    platform::engine::Object::Destroy(clip.get());  // assets are only marked; holders keep the memory
    EXPECT_FALSE(clip->IsAlive());
    std::vector<float> out(2);
    // Buffer and offset are valid here, so the refusal comes from the clip being destroyed.
    EXPECT_FALSE(clip->GetData(out, 0));
    EXPECT_FALSE(clip->SetData(out, 0));
}

TEST(AudioClipTest, CreateRefusesEmptyOrShapelessClips) {
    EXPECT_THROW(AudioClip::Create("a", 0, 1, 44100), std::invalid_argument);
    EXPECT_THROW(AudioClip::Create("b", 10, 0, 44100), std::invalid_argument);
    EXPECT_THROW(AudioClip::Create("c", 10, 1, 0), std::invalid_argument);
}

}  // namespace
