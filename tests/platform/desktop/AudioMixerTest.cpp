/*
 * Plays clips through audio sources and the sound manager, pulls the mixed samples straight out of
 * AudioMixer and compares them with computed values, so no audio device is involved. The mixer
 * finds the playing sources by itself: a test only calls Play() and then asks for a block of
 * frames. Most clips hold one constant value, so the level of the output shows the volume and the
 * length of the run shows the timing. Mixing moves the playback on without a frame being run, and
 * just one test advances both together.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <numbers>

#include "platform/desktop/AudioMixer.h"
#include "platform/engine/Application.h"
#include "platform/engine/GameObject.h"
#include "platform/media/AudioSource.h"
#include "platform/media/Wav.h"
#include "platform/ui/SoundManager.h"
#include "tests/support/FrameDriver.h"

namespace {

using platform::desktop::AudioMixer;
using platform::media::AudioClip;
using platform::media::AudioSource;

// A constant clip keeps its value under interpolation, so it can be resampled and still be
// compared by level. The data holds `frames` times `channels` values, since a frame has one value
// per channel.
std::shared_ptr<AudioClip> Constant(float value, int frames, int rate = 48000, int channels = 1) {
    auto clip = AudioClip::Create("constant", frames, channels, rate);
    std::vector<float> data(static_cast<std::size_t>(frames) * channels, value);
    clip->SetData(data, 0);
    return clip;
}

std::vector<float> Mix(AudioMixer& mixer, int frames) {
    // Filled with a value that no test expects, so a sample the mixer leaves unwritten shows up as
    // an error and not as silence.
    std::vector<float> out(static_cast<std::size_t>(frames) * mixer.Channels(), -9.0f);
    mixer.Mix(out);
    return out;
}

// How many leading values equal `value`, and whether all after them are silent.
std::pair<int, bool> RunOf(const std::vector<float>& out, float value) {
    // The level is compared with a tolerance because it comes from float arithmetic, but silence
    // must be exactly 0. When `value` is 0 and the whole block is silent, the run covers it all
    // and the flag stays true.
    int run = 0;
    while (run < static_cast<int>(out.size()) && std::abs(out[run] - value) < 1e-5f) ++run;
    bool silentAfter = true;
    for (std::size_t i = run; i < out.size(); ++i) silentAfter = silentAfter && out[i] == 0.0f;
    return {run, silentAfter};
}

class AudioMixerTest : public testsupport::FrameTest {
  protected:
    AudioSource* Source(std::shared_ptr<AudioClip> clip) {
        auto* source = platform::engine::GameObject::Create("Speaker")->AddComponent<AudioSource>();
        // Leaves the start of the sound to the explicit Play() calls in the tests.
        source->SetPlayOnAwake(false);
        source->SetClip(std::move(clip));
        return source;
    }
};

TEST(AudioMixerSampleTest, InterpolatesAndMapsChannels) {
    auto mono = AudioClip::Create("mono", 3, 1, 100);
    const float monoData[] = {0.0f, 1.0f, -1.0f};
    mono->SetData(monoData, 0);
    auto stereo = AudioClip::Create("stereo", 2, 2, 100);
    const float stereoData[] = {0.2f, 0.6f, 0.4f, 1.0f};
    stereo->SetData(stereoData, 0);
    struct Case {
        const AudioClip* clip;
        double frame;
        int channel;
        int outChannels;
        float expected;
    };
    // Position 1.25 in the mono clip blends 1 and -1 to 1 - 0.25 * 2 = 0.5. Past the last frame
    // its value is held, so 2.5 gives -1, but positions below 0 or from 3.0 on are silent. A mono
    // clip feeds either output channel, and a stereo clip on one output is averaged: (0.2 + 0.6) /
    // 2 = 0.4.
    const Case cases[] = {
        {mono.get(), 0.0, 0, 1, 0.0f},   {mono.get(), 0.5, 0, 1, 0.5f},   {mono.get(), 1.25, 0, 1, 0.5f},
        {mono.get(), 2.0, 0, 1, -1.0f},  {mono.get(), 1.5, 1, 2, 0.0f},   {mono.get(), -0.1, 0, 1, 0.0f},
        {mono.get(), 2.5, 0, 1, -1.0f},  {mono.get(), 3.0, 0, 1, 0.0f},   {stereo.get(), 0.0, 0, 2, 0.2f},
        {stereo.get(), 0.0, 1, 2, 0.6f}, {stereo.get(), 0.5, 1, 2, 0.8f}, {stereo.get(), 0.0, 0, 1, 0.4f},
        {stereo.get(), 1.0, 0, 1, 0.7f},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(AudioMixer::Sample(*c.clip, c.frame, c.channel, c.outChannels), c.expected, 1e-6f)
            << c.clip->Name() << " at " << c.frame << " channel " << c.channel << " of " << c.outChannels;
    }
}

TEST_F(AudioMixerTest, ResamplesAClipOfAnotherRateToTheDevice) {
    // A 441 Hz tone recorded at 22,050 Hz, as the app's recordings are, played on a 48 kHz device.
    const int rate = 22050;
    const int frames = rate / 2;
    auto clip = AudioClip::Create("tone", frames, 1, rate);
    std::vector<float> tone(frames);
    for (int i = 0; i < frames; ++i) tone[i] = 0.5f * std::sin(2 * std::numbers::pi * 441.0 * i / rate);
    clip->SetData(tone, 0);
    Source(clip)->Play();
    AudioMixer mixer(48000, 1);
    const std::vector<float> out = Mix(mixer, 30000);
    double error = 0.0;
    // One output frame moves 22050 / 48000 = 0.459375 clip frames, so output frame 23998 lies at
    // 11024.08, beyond the last clip sample, 11024. There is no next sample to blend with there,
    // so the sine no longer applies.
    const int played = 24000 - 3;  // half a second at the device rate, the last samples aside
    for (int i = 0; i < played; ++i) {
        const double expected = 0.5 * std::sin(2 * std::numbers::pi * 441.0 * i / 48000.0);
        error = std::max(error, std::abs(out[i] - expected));
    }
    // Linear blending of this tone is off by about 0.001 at worst, while a slip of one output
    // sample would give almost 0.03, so the limit separates the two.
    EXPECT_LT(error, 0.005);
    for (int i = 24002; i < 30000; ++i) ASSERT_EQ(out[i], 0.0f) << "silent after the clip, at " << i;
}

TEST_F(AudioMixerTest, VolumeMuteLoopAndTheEndOfAClip) {
    struct Case {
        const char* name;
        float volume;
        bool mute;
        bool loop;
        float level;
        int run;
    };
    // The clip lasts 4800 of the 12000 mixed frames. Muted and looping sounds run through the
    // whole block, one at level 0 and the other at full level.
    const Case cases[] = {
        {"full", 1.0f, false, false, 0.5f, 4800},
        {"half volume", 0.5f, false, false, 0.25f, 4800},
        {"muted", 1.0f, true, false, 0.0f, 12000},
        {"looping", 1.0f, false, true, 0.5f, 12000},
    };
    for (const Case& c : cases) {
        AudioSource* source = Source(Constant(0.5f, 4800));
        source->SetVolume(c.volume);
        source->SetMute(c.mute);
        source->SetLoop(c.loop);
        source->Play();
        AudioMixer mixer(48000, 1);
        const auto [run, silentAfter] = RunOf(Mix(mixer, 12000), c.level);
        EXPECT_EQ(run, c.run) << c.name;
        EXPECT_TRUE(silentAfter) << c.name;
        // The source goes away, and a frame runs, before the next case, so that it cannot sound in
        // the next mixer as well.
        platform::engine::Object::Destroy(source->GameObject());
        Frames(1);
    }
}

TEST_F(AudioMixerTest, PauseHoldsThePlaceAndStopOrAnotherPlayStartsOver) {
    AudioSource* source = Source(Constant(0.5f, 4800));
    source->Play();
    AudioMixer mixer(48000, 1);
    EXPECT_EQ(RunOf(Mix(mixer, 1000), 0.5f).first, 1000);
    source->Pause();
    EXPECT_EQ(RunOf(Mix(mixer, 1000), 0.0f).first, 1000) << "silent while paused";
    source->UnPause();
    // 1000 of the 4800 frames were played before the pause, so 3800 remain; the paused block uses
    // up none of them.
    EXPECT_EQ(RunOf(Mix(mixer, 6000), 0.5f), std::make_pair(3800, true)) << "on from where it paused";
    source->Stop();
    EXPECT_EQ(RunOf(Mix(mixer, 100), 0.0f).first, 100);
    EXPECT_EQ(mixer.VoiceCount(), 0u);
    source->Play();
    EXPECT_EQ(RunOf(Mix(mixer, 6000), 0.5f), std::make_pair(4800, true)) << "a new play starts from the top";
    // No Stop() comes in between and no frame has run, so the mixer has to recognise this as a new
    // play of a clip it has already finished.
    source->Play();
    EXPECT_EQ(RunOf(Mix(mixer, 6000), 0.5f), std::make_pair(4800, true)) << "again, after it ended";
}

TEST_F(AudioMixerTest, MixedFrameByFrameAClipPlaysOutWholeAndAStopCutsItShort) {
    // The source's clock ends the clip a frame before the mixer has played it all; a stop is a stop.
    struct Case {
        const char* name;
        int stopAfterFrames;  // 0: never
        int expectedRun;
    };
    // The clip fills 30 mixes of 800 frames. A stop in round 6 comes before that round's mix, so
    // five mixes are heard: 5 * 800 = 4000 frames.
    const Case cases[] = {{"played out", 0, 24000}, {"stopped before the sixth mix", 6, 4000}};
    for (const Case& c : cases) {
        AudioSource* source = Source(Constant(0.5f, 24000));  // half a second at 48 kHz
        source->Play();
        AudioMixer mixer(48000, 1);
        std::vector<float> out;
        for (int frame = 1; frame <= 60; ++frame) {
            Frames(1);
            if (frame == c.stopAfterFrames) source->Stop();
            const std::vector<float> chunk = Mix(mixer, 800);  // a 60th of a second
            out.insert(out.end(), chunk.begin(), chunk.end());
        }
        EXPECT_EQ(RunOf(out, 0.5f), std::make_pair(c.expectedRun, true)) << c.name;
        platform::engine::Object::Destroy(source->GameObject());
        Frames(1);
    }
}

TEST_F(AudioMixerTest, OneShotsAndSoundManagerSoundsMixOnTop) {
    AudioSource* source = Source(Constant(0.25f, 4800));
    source->Play();
    // At 24000 Hz the 2400 frames last 0.1 seconds, which is 4800 frames on the device, and volume
    // 2 raises 0.125 to 0.25.
    source->PlayOneShot(Constant(0.125f, 2400, 24000), 2.0f);  // half the rate: as long as the clip
    platform::ui::SoundManager::AddSound("Music", "HomeMusic", Constant(0.0625f, 960), 0.02f, true);
    platform::ui::SoundManager::Play("Music", "HomeMusic");
    AudioMixer mixer(48000, 2);
    const std::vector<float> out = Mix(mixer, 6000);
    EXPECT_NEAR(out[0], 0.25f + 0.25f + 0.0625f, 1e-6f);
    EXPECT_NEAR(out[1], out[0], 1e-6f) << "mono reaches both channels";
    // The output is interleaved, so frame n of the left channel is at index 2 * n. Frame 4799 is
    // the last one of both the clip and the one-shot.
    EXPECT_NEAR(out[2 * 4799], 0.25f + 0.25f + 0.0625f, 1e-6f);
    EXPECT_NEAR(out[2 * 5000], 0.0625f, 1e-6f) << "the looping sound plays on alone";
    platform::ui::SoundManager::StopAllSounds();
    // 100 frames on two channels make 200 values.
    EXPECT_EQ(RunOf(Mix(mixer, 100), 0.0f).first, 200);
}

TEST_F(AudioMixerTest, ASoundWithoutAClipPlaysItsPackagedFileOrIsSilentWithOneLine) {
    testsupport::TempDir assets;
    std::filesystem::create_directories(assets.Path() / "Sounds");
    const std::vector<float> ding(4410, 0.5f);
    const auto bytes = platform::media::Wav::Encode(std::span<const float>(ding), 1, 44100);
    // The stream is a temporary and closes at the end of this statement, so the file is complete
    // before the sound is played.
    std::ofstream(assets.File("Sounds/ding.wav"), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    platform::engine::Application::SetStreamingAssetsPath(assets.String());
    platform::ui::SoundManager::AddSound("Effects", "ding", 0.1f);
    platform::ui::SoundManager::AddSound("Effects", "missing", 0.1f);
    // Runs at the file's own rate, so the run length equals the 4410 frames written.
    AudioMixer mixer(44100, 1);
    platform::ui::SoundManager::Play("Effects", "ding");
    platform::ui::SoundManager::Play("Effects", "missing");
    EXPECT_EQ(RunOf(Mix(mixer, 5000), 0.5f), std::make_pair(4410, true));
    // Played a second time to show that the message is not repeated.
    platform::ui::SoundManager::Play("Effects", "missing");
    Mix(mixer, 100);
    EXPECT_EQ(log.Count("no clip for 'Effects/missing'"), 1u);
}

}  // namespace
