/*
 * Gives helper tests a fixture with a data folder, a synthetic voice signal, and measures for
 * comparing audio before and after a lossy round trip. The signal depends only on frame, channel
 * and rate, so a test can recompute a sample at a known position instead of storing a reference.
 * Clips filled from it can be encoded and decoded, and the correlation then tells how much of the
 * shape survived.
 */
#pragma once

#include <cmath>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

#include "platform/async/ThreadPool.h"
#include "platform/engine/Application.h"
#include "platform/media/AudioClip.h"
#include "tests/support/FrameDriver.h"

namespace helpertest {

// A frame test with a fresh, empty data folder.
class DataFolderTest : public testsupport::FrameTest {
  protected:
    void SetUp() override {
        FrameTest::SetUp();
        data_ = DataDir();
    }
    void TearDown() override {
        // Runs before the base teardown so that no pool job is still at work while the test
        // environment is taken apart.
        platform::async::ThreadPool::Get().WaitIdle();
        FrameTest::TearDown();
    }
    // Lets the workers finish, then runs the frame that delivers their results.
    void Finish() {
        platform::async::ThreadPool::Get().WaitIdle();
        Frames(1);
    }

    std::filesystem::path data_;
};

// A voice-like signal: partials under a syllable-rate envelope.
inline float Voice(std::int64_t frame, int channel, int rate = 44100) {
    const double t = static_cast<double>(frame) / rate;
    // Swings between 0 and 1 three times a second. The partials add up to at most 0.9, so the
    // output stays within 0.7 x 0.9 = 0.63 and cannot clip.
    const double envelope = 0.5 + 0.5 * std::sin(2 * std::numbers::pi * 3.0 * t);
    // Channel 0 sits at 190 Hz and channel 1 at 220 Hz, so swapped or mixed channels give
    // different samples.
    const double f0 = 190.0 + 30.0 * channel;
    return static_cast<float>(0.7 * envelope *
                              (0.6 * std::sin(2 * std::numbers::pi * f0 * t) +
                               0.3 * std::sin(2 * std::numbers::pi * 2.5 * f0 * t)));
}

inline std::shared_ptr<platform::media::AudioClip> VoiceClip(double seconds, int channels = 1,
                                                             int rate = 44100) {
    // Truncates, so a fraction of a frame at the end is dropped.
    const int frames = static_cast<int>(seconds * rate);
    auto clip = platform::media::AudioClip::Create("voice", frames, channels, rate);
    // Interleaved storage: in stereo, frame 3 of channel 1 is element 3 x 2 + 1 = 7.
    std::vector<float> data(static_cast<std::size_t>(frames) * channels);
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            data[static_cast<std::size_t>(i) * channels + c] = Voice(i, c, rate);
    clip->SetData(data, 0);
    return clip;
}

// Correlation of the decoded clip with the recorded one, at the decoded clip's own rate.
inline double Correlation(const platform::media::AudioClip& recorded,
                          const platform::media::AudioClip& decoded) {
    const auto src = recorded.Data();
    const auto out = decoded.Data();
    // Recorded frames per decoded frame: 44100 against 22050 gives 2.
    const double step = static_cast<double>(recorded.Frequency()) / decoded.Frequency();
    // The bound keeps the interpolation's k + 1 inside the recording: 5 samples at step 2 give 2
    // frames, the last reading positions 2 and 3.
    const int frames = std::min(decoded.Samples(), static_cast<int>((recorded.Samples() - 1) / step));
    double sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0;
    for (int i = 0; i < frames; ++i) {
        const double at = i * step;
        const auto k = static_cast<std::size_t>(at);
        const double f = at - static_cast<double>(k);
        // Linear interpolation between neighbouring recorded frames. Only the first channel of
        // either clip is compared.
        const double x = src[k * recorded.Channels()] * (1 - f) + src[(k + 1) * recorded.Channels()] * f;
        const double y = out[static_cast<std::size_t>(i) * decoded.Channels()];
        sx += x, sy += y, sxx += x * x, syy += y * y, sxy += x * y;
    }
    const double n = frames;
    // Pearson coefficient, so a constant gain or offset does not lower it. Without frames or with
    // a constant signal it is 0 / 0, and the resulting NaN fails a greater-than check.
    return (n * sxy - sx * sy) / std::sqrt((n * sxx - sx * sx) * (n * syy - sy * sy));
}

// One MPEG frame of the decoded stream, in seconds.
inline double MpegFrameSeconds(const platform::media::AudioClip& decoded) {
    // Layer III frames hold 1152 samples from 32 kHz up and 576 below: 44100 Hz and 22050 Hz both
    // give about 26 ms.
    return (decoded.Frequency() >= 32000 ? 1152.0 : 576.0) / decoded.Frequency();
}

}  // namespace helpertest
