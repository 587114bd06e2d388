/*
 * Records from a synthetic microphone through the record helper and checks the clips it hands
 * over, then saves and reloads one as a file. The microphone source and the expected values come
 * from the same signal function, so single samples can be compared exactly by position. Frame time
 * decides how much is captured: a start, some seconds of frames and a stop give seconds x 44100
 * frames. The helper keeps its state between calls, so several tests record again after an unusual
 * stop to show that it has recovered.
 */
#include <gtest/gtest.h>

#include "app/helpers/FileHelper.h"
#include "app/helpers/RecordHelper.h"
#include "platform/engine/FrameLoop.h"
#include "platform/media/Microphone.h"
#include "platform/rx/FrameStreams.h"
#include "tests/app/helpers/HelperTestSupport.h"

namespace {

using platform::media::AudioClip;
using platform::media::Microphone;
using zorp::Project::Helper::RecordHelper;

class RecordHelperTest : public helpertest::DataFolderTest {
  protected:
    void SetUp() override {
        DataFolderTest::SetUp();
        // Installed after the base setup and with one channel by default. A captured sample at
        // frame n must equal Voice(n, channel).
        Microphone::SetTestSource(
            [](std::int64_t frame, int channel) { return helpertest::Voice(frame, channel); });
    }
    // Stops and returns what the callback got (null if it was not called), and how often it ran.
    std::pair<std::shared_ptr<AudioClip>, int> Stop() {
        std::shared_ptr<AudioClip> got;
        int calls = 0;
        // The callback runs before StopRecording returns, if at all; that is why locals can be
        // captured by reference and returned right after.
        RecordHelper::StopRecording([&](std::shared_ptr<AudioClip> clip) {
            got = std::move(clip);
            ++calls;
        });
        return {got, calls};
    }
};

TEST_F(RecordHelperTest, AStopAfterTwoAndAHalfSecondsGivesJustTheCapturedFrames) {
    RecordHelper::StartRecording(RecordHelper::LengthSec);
    ASSERT_TRUE(RecordHelper::IsRecording());
    std::shared_ptr<AudioClip> buffer = RecordHelper::Clip();
    ASSERT_NE(buffer, nullptr);
    EXPECT_FLOAT_EQ(buffer->Length(), 31.0f);  // the length asked for, plus one second
    Seconds(2.5);
    auto [clip, calls] = Stop();
    ASSERT_EQ(calls, 1);
    ASSERT_NE(clip, nullptr);
    // 2.5 s x 44100 = 110250 frames; the unused rest of the 31-second buffer is cut off.
    EXPECT_EQ(clip->Samples(), 110250);
    EXPECT_EQ(clip->Channels(), 1);
    EXPECT_EQ(clip->Frequency(), RecordHelper::Frequency);
    EXPECT_EQ(clip->Name(), buffer->Name());
    EXPECT_FLOAT_EQ(clip->Data()[110249], helpertest::Voice(110249, 0));  // the last captured sample
    EXPECT_FALSE(buffer->IsAlive());  // the buffer is destroyed; the trimmed clip replaces it
    EXPECT_EQ(RecordHelper::Clip(), clip);
    EXPECT_FALSE(RecordHelper::IsRecording());
    EXPECT_FALSE(Microphone::IsRecording(""));
    // The log shows both sizes: 31 x 44100 = 1367100 samples in the buffer against 110250 kept.
    for (const char* line : {"clip: Microphone (AudioClip)", "length: 31", "channels: 1", "samples: 1367100",
                             "position: 110250", "soundData: 1367100", "newData: 110250"}) {
        EXPECT_TRUE(log.Contains(line)) << line;
    }
}

TEST_F(RecordHelperTest, AFullThirtySecondsEndsOnTheLastCapturedSampleAndKeepsTheChannels) {
    // The second argument makes the microphone stereo; the trimmed clip must keep both channels.
    Microphone::SetTestSource(
        [](std::int64_t frame, int channel) { return helpertest::Voice(frame, channel); }, 2);
    // Started from inside a frame, as the scene does, and stopped on a one-second interval's 30th tick.
    std::pair<std::shared_ptr<AudioClip>, int> result;
    // Declared after the result so that it is destroyed first, ending the subscription before the
    // variable its callback writes to.
    platform::rx::ScopedDisposable ticks;
    // Lives outside the hook so that the hook can remove itself by id on its first run; otherwise
    // recording would start anew every frame.
    platform::engine::HookId start = 0;
    start = platform::engine::FrameLoop::Get().Add(platform::engine::Phase::Update, [&] {
        platform::engine::FrameLoop::Get().Remove(start);
        RecordHelper::StartRecording(30);
        ticks = platform::rx::Interval(1.0).Subscribe([&](const std::int64_t& tick) {
            // Ticks count from 0, so tick 29 is the thirtieth and falls 30 s after the start.
            if (tick == 29) result = Stop();
        });
    });
    // One second more than needed, so the last tick is surely reached.
    Seconds(31);
    ASSERT_EQ(result.second, 1);
    const auto& clip = result.first;
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->Samples(), 30 * 44100);
    EXPECT_EQ(clip->Channels(), 2);
    // The last element of interleaved stereo data is channel 1 of the last frame. A stop that is
    // one frame off would show here.
    EXPECT_FLOAT_EQ(clip->Data()[clip->Data().size() - 1], helpertest::Voice(30 * 44100 - 1, 1));
}

TEST_F(RecordHelperTest, StoppingWithNothingCapturedHandsOverNoClipAndEndsTheRecording) {
    // A stop before any frame, then a second stop.
    RecordHelper::StartRecording(30);
    // No frame has run, so there are no samples and the callback is not called at all, not even
    // with null.
    EXPECT_EQ(Stop().second, 0);
    EXPECT_FALSE(RecordHelper::IsRecording());
    EXPECT_EQ(RecordHelper::Clip(), nullptr);
    EXPECT_TRUE(log.Contains(platform::engine::LogLevel::Warning, "nothing was recorded"));
    // Stopping while idle is allowed and stays silent towards the caller.
    EXPECT_EQ(Stop().second, 0);

    RecordHelper::StartRecording(30);
    Seconds(0.5);
    auto [clip, calls] = Stop();
    EXPECT_EQ(calls, 1);  // and the helper records normally afterwards
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->Samples(), 22050);
}

TEST_F(RecordHelperTest, ABufferThatRanFullHandsOverTheWholeBuffer) {
    // One second asked for gives a buffer of 1 + 1 = 2 seconds.
    RecordHelper::StartRecording(1);
    Seconds(0.5);
    // A stall: the microphone follows real time, which runs on while frame time barely moves.
    platform::engine::FrameLoop::Get().Run(1, 3.0);
    EXPECT_FALSE(Microphone::IsRecording(""));  // the 2-second buffer is full; the capture has ended
    // The helper's state does not follow the microphone's: it counts as recording until it is
    // stopped, even when the capture has ended by itself.
    EXPECT_TRUE(RecordHelper::IsRecording());
    auto [clip, calls] = Stop();
    ASSERT_EQ(calls, 1);
    ASSERT_NE(clip, nullptr);
    // All 88200 frames are valid here, so a full buffer must not be mistaken for an empty one.
    EXPECT_EQ(clip->Samples(), 2 * 44100);
    EXPECT_FLOAT_EQ(clip->Data()[2 * 44100 - 1], helpertest::Voice(2 * 44100 - 1, 0));
    EXPECT_FALSE(RecordHelper::IsRecording());

    RecordHelper::StartRecording(30);
    Seconds(0.5);
    const auto next = Stop().first;
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->Samples(), 22050);  // the next take records normally
}

TEST_F(RecordHelperTest, WithoutAMicrophoneAStartLogsAnErrorAndLeavesTheHelperIdle) {
    Microphone::SetTestDevices({});
    EXPECT_FALSE(RecordHelper::HasMicrophone());
    RecordHelper::StartRecording(30);
    EXPECT_TRUE(log.Contains(platform::engine::LogLevel::Error, "no microphone"));
    EXPECT_FALSE(RecordHelper::IsRecording());
    Seconds(1);
    // A failed start leaves nothing to stop, so the callback is not called.
    EXPECT_EQ(Stop().second, 0);

    Microphone::SetTestDevices({"Built-in", "Headset"});
    // Cleared so that the exact comparison below sees only the lines of the one device query.
    log.Clear();
    EXPECT_TRUE(RecordHelper::HasMicrophone());
    EXPECT_EQ(log.Lines(),
              (std::vector<std::string>{"Microphone.device: Built-in", "Microphone.device: Headset"}));
}

TEST_F(RecordHelperTest, ASavedClipLoadsBackByItsUrlUnderTheGivenName) {
    const std::string path = (data_ / "own.mp3").string();
    auto recorded = helpertest::VoiceClip(1.0);
    RecordHelper::SaveRecordClip(recorded, path);
    // The file is written by a worker. Loading before it is idle could find no file or half of
    // one.
    platform::async::ThreadPool::Get().WaitIdle();
    // Loading gives a pending result that is completed in a later frame, so it may be read only
    // after Finish.
    auto loaded = RecordHelper::GetRecordClip("file://" + path, "Page one");
    auto missing = RecordHelper::GetRecordClip("file://" + (data_ / "none.mp3").string(), "none");
    Finish();
    ASSERT_TRUE(loaded.IsCompletedSuccessfully());
    EXPECT_EQ(loaded.Result()->Name(), "Page one");
    // The encoding is lossy, so the samples are compared by shape and not for equality.
    EXPECT_GT(helpertest::Correlation(*recorded, *loaded.Result()), 0.9);
    EXPECT_TRUE(log.Contains(" -> load clip: file://" + path));
    EXPECT_TRUE(log.Contains(" -> clip loaded: Page one"));
    // A missing file surfaces in the pending result; the call itself does not throw.
    EXPECT_TRUE(missing.IsFaulted());
}

}  // namespace
