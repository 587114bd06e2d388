/*
 * Checks Microphone with its built-in test devices and test sources, where capture advances with
 * frame time instead of with a sound device. SetTestDevices only names devices, while
 * SetTestSource supplies the samples, either from a function of frame and channel or from a clip.
 * Each test starts a capture, lets frames or seconds pass, and compares position and clip data
 * with what the source must have given by then. An empty device name picks the default device
 * throughout.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/media/Microphone.h"
#include "tests/support/FrameDriver.h"

namespace {

using platform::media::AudioClip;
using platform::media::Microphone;

class MicrophoneTest : public testsupport::FrameTest {};

// Rises by 0.001 a frame, starts again every 1000 frames, and adds the channel number, so channels
// differ by a whole unit: frame 735 of channel 1 gives 1.735.
float Ramp(std::int64_t frame, int channel) {
    return static_cast<float>(frame % 1000) / 1000.0f + channel;
}

TEST_F(MicrophoneTest, WithoutDevicesThereIsNoMicrophoneToStart) {
    EXPECT_TRUE(Microphone::Devices().empty());
    EXPECT_EQ(Microphone::Start("", false, 1, 44100), nullptr);
    EXPECT_TRUE(log.Contains(platform::engine::LogLevel::Error, "no microphone"));
    EXPECT_FALSE(Microphone::IsRecording(""));
    EXPECT_EQ(Microphone::GetPosition(""), 0);

    Microphone::SetTestDevices({"USB"});
    // An unknown name and a length of zero both give no clip; the last call shows that the device
    // itself can be started.
    EXPECT_EQ(Microphone::Start("Other", false, 1, 44100), nullptr);
    EXPECT_EQ(Microphone::Start("USB", false, 0, 44100), nullptr);
    EXPECT_NE(Microphone::Start("USB", false, 1, 44100), nullptr);
}

TEST_F(MicrophoneTest, CaptureFollowsElapsedFrameTimeAndEndsWhenAPlainBufferIsFull) {
    Microphone::SetTestSource(Ramp);
    auto clip = Microphone::Start("", false, 2, 44100);
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->Samples(), 88200);
    EXPECT_EQ(clip->Channels(), 1);
    Frames(1);
    // One frame lasts 1/60 s, and 44100 / 60 = 735.
    EXPECT_EQ(Microphone::GetPosition(""), 735);
    // Together with the frame already run this makes exactly one second.
    Seconds(1.0 - 1.0 / 60);
    EXPECT_EQ(Microphone::GetPosition(Microphone::TestDeviceName), 44100);
    EXPECT_TRUE(Microphone::IsRecording(""));
    EXPECT_FLOAT_EQ(clip->Data()[44099], Ramp(44099, 0));
    EXPECT_FLOAT_EQ(clip->Data()[44100], 0.0f);  // not captured yet

    // Brings the total to 2.5 s, past the 2 s the clip can hold, so the capture ends by itself and
    // the position falls back to 0.
    Seconds(1.5);
    EXPECT_FALSE(Microphone::IsRecording(""));
    EXPECT_EQ(Microphone::GetPosition(""), 0);
    EXPECT_FLOAT_EQ(clip->Data()[88199], Ramp(88199, 0));
    EXPECT_FLOAT_EQ(clip->Data()[0], Ramp(0, 0));  // nothing wrapped over the start
}

TEST_F(MicrophoneTest, ALoopingCaptureWritesItsClipAsARingBuffer) {
    Microphone::SetTestSource(Ramp, 2);
    auto clip = Microphone::Start("", true, 1, 1000);
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->Channels(), 2);
    // 1500 frames go into a ring of 1000, so the second lap has reached frame 500.
    Seconds(1.5);
    EXPECT_TRUE(Microphone::IsRecording(""));
    EXPECT_EQ(Microphone::GetPosition(""), 500);
    const auto data = clip->Data();
    EXPECT_FLOAT_EQ(data[0], Ramp(1000, 0));  // overwritten in the second lap
    // Channels are interleaved: channel c of frame f is at 2 * f + c, here index 999, and the
    // expected value is 0.499 + 1 = 1.499.
    EXPECT_FLOAT_EQ(data[2 * 499 + 1], Ramp(1499, 1));
    EXPECT_FLOAT_EQ(data[2 * 500], Ramp(500, 0));  // still from the first lap
    Microphone::End("");
    EXPECT_FALSE(Microphone::IsRecording(""));
    EXPECT_EQ(Microphone::GetPosition(""), 0);
}

TEST_F(MicrophoneTest, ATestClipPlaysFromItsStartAtEveryCaptureThenSilence) {
    auto voice = AudioClip::Create("voice", 400, 2, 8000);
    std::vector<float> samples(800);
    // Starts at 0.001 rather than 0, so no voice sample can be mistaken for the silence after it.
    for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = 0.001f * static_cast<float>(i + 1);
    voice->SetData(samples, 0);
    Microphone::SetTestSource(voice);
    ASSERT_EQ(Microphone::Devices(), std::vector<std::string>{Microphone::TestDeviceName});

    // The second round would fail if the source went on from where the first capture left it.
    for (int round = 0; round < 2; ++round) {
        auto clip = Microphone::Start("", false, 1, 8000);
        ASSERT_NE(clip, nullptr);
        EXPECT_EQ(clip->Channels(), 2);
        // 0.1 s at 8000 Hz is 800 frames, or 1600 values in stereo; the voice fills the first 800
        // values and silence the rest.
        Seconds(0.1);
        ASSERT_EQ(Microphone::GetPosition(""), 800);
        const auto data = clip->Data();
        EXPECT_EQ(std::vector<float>(data.begin(), data.begin() + 800), samples);
        EXPECT_FLOAT_EQ(data[800], 0.0f);
        EXPECT_FLOAT_EQ(data[1599], 0.0f);
        Microphone::End("");
    }
}

}  // namespace
