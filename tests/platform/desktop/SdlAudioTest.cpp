#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "platform/desktop/SdlAudio.h"
#include "platform/desktop/SdlMicrophone.h"
#include "platform/engine/GameObject.h"
#include "platform/media/AudioSource.h"
#include "platform/media/Microphone.h"
#include "tests/support/FrameDriver.h"

namespace {

using platform::desktop::SdlAudio;
using platform::media::AudioClip;

// SDL reads its driver choice when the audio starts; each test sets its own and restores the old.
class AudioDriver {
  public:
    explicit AudioDriver(const char* driver) {
        if (const char* old = std::getenv("SDL_AUDIODRIVER")) old_ = old;
        setenv("SDL_AUDIODRIVER", driver, 1);
    }
    ~AudioDriver() {
        old_.empty() ? unsetenv("SDL_AUDIODRIVER") : setenv("SDL_AUDIODRIVER", old_.c_str(), 1);
    }

  private:
    std::string old_;
};

class SdlAudioTest : public testsupport::FrameTest {
  protected:
    void TearDown() override {
        platform::desktop::SdlMicrophone::Uninstall();
        SdlAudio::Close();
        FrameTest::TearDown();
    }
};

// A known sound: a rising chirp under a noise-like wobble, so one place matches and no other.
std::shared_ptr<AudioClip> KnownClip(int rate, double seconds) {
    const int frames = static_cast<int>(rate * seconds);
    auto clip = AudioClip::Create("known", frames, 1, rate);
    std::vector<float> data(frames);
    std::uint32_t seed = 12345;
    for (int i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / rate;
        seed = seed * 1664525u + 1013904223u;
        const double noise = static_cast<double>(seed >> 8) / (1u << 24) - 0.5;
        data[i] = static_cast<float>(0.4 * std::sin(2 * M_PI * (300 + 1500 * t) * t) + 0.2 * noise);
    }
    clip->SetData(data, 0);
    return clip;
}

TEST_F(SdlAudioTest, AClipPlayedThroughTheDiskDriverIsFoundInTheWrittenSamples) {
    testsupport::TempDir out;
    const std::string file = out.File("sound.raw");
    AudioDriver driver("disk");
    setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    ASSERT_TRUE(SdlAudio::Open()) << "the disk driver is part of SDL";
    const platform::desktop::AudioMixer& mixer = *SdlAudio::Mixer();
    const int rate = mixer.Rate();
    const int channels = mixer.Channels();

    // Played at another rate than the device's, so the resampling is in the path too.
    const auto clip = KnownClip(22050, 0.3);
    auto* source =
        platform::engine::GameObject::Create("Speaker")->AddComponent<platform::media::AudioSource>();
    source->SetPlayOnAwake(false);
    source->SetClip(clip);
    source->Play();
    Seconds(0.5);
    // The device plays what was queued in its own time; wait for it, not for a set time.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (SdlAudio::Queued() > 0.0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(SdlAudio::Queued(), 0.0) << "the disk device never played the queue";
    SdlAudio::Close();
    unsetenv("SDL_DISKAUDIOFILE");

    std::ifstream in(file, std::ios::binary);
    std::vector<float> written;
    for (float value; in.read(reinterpret_cast<char*>(&value), sizeof value);) written.push_back(value);
    std::vector<float> left;
    for (std::size_t i = 0; i + channels <= written.size(); i += channels) left.push_back(written[i]);

    // The clip as the device rate hears it, resampled here independently of the mixer.
    std::vector<double> expected;
    for (int i = 0;; ++i) {
        const double at = static_cast<double>(i) * clip->Frequency() / rate;
        if (at >= clip->Samples() - 1) break;
        const int k = static_cast<int>(at);
        const double t = at - k;
        expected.push_back(clip->Data()[k] * (1 - t) + clip->Data()[k + 1] * t);
    }
    ASSERT_GT(left.size(), expected.size());
    double best = 0.0;
    std::size_t bestAt = 0;
    double energy = 0.0;
    for (double e : expected) energy += e * e;
    for (std::size_t offset = 0; offset + expected.size() <= left.size(); offset += 1) {
        double dot = 0.0;
        double power = 0.0;
        for (std::size_t i = 0; i < expected.size(); i += 4) {  // every fourth sample is plenty
            dot += left[offset + i] * expected[i];
            power += left[offset + i] * left[offset + i];
        }
        const double score = power > 0 ? dot / std::sqrt(power * energy / 4) : 0.0;
        if (score > best) {
            best = score;
            bestAt = offset;
        }
    }
    EXPECT_GT(best, 0.99) << "the clip's shape is in the output, at sample " << bestAt;
    // It starts behind the silence queued before it, within a few leads.
    EXPECT_LT(static_cast<double>(bestAt) / rate, 4 * SdlAudio::kLeadSeconds);
}

TEST_F(SdlAudioTest, TheDummyDriverMeansSilenceSaidOnceAndNoMicrophone) {
    AudioDriver driver("dummy");
    EXPECT_FALSE(SdlAudio::Open());
    EXPECT_FALSE(SdlAudio::IsOpen());
    EXPECT_EQ(log.Count("runs silent"), 1u);
    auto* source =
        platform::engine::GameObject::Create("Speaker")->AddComponent<platform::media::AudioSource>();
    source->SetClip(KnownClip(44100, 0.1));
    source->Play();
    Frames(10);  // nothing to feed, nothing breaks
    EXPECT_EQ(log.Count("runs silent"), 1u);

    ASSERT_TRUE(platform::desktop::SdlMicrophone::Install());
    EXPECT_TRUE(platform::media::Microphone::Devices().empty());
    EXPECT_TRUE(log.Contains("no capture device"));
    EXPECT_EQ(platform::media::Microphone::Start("", false, 31, 44100), nullptr);
    EXPECT_TRUE(log.Contains("no microphone device"));
    EXPECT_FALSE(platform::media::Microphone::IsRecording(""));
}

}  // namespace
