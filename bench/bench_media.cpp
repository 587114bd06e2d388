// Encoding costs of the stored works: a page recording to MP3 and a page picture to JPEG.
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "platform/engine/Texture2D.h"
#include "platform/media/ImageConversion.h"
#include "platform/media/Mp3Writer.h"
#include "platform/media/Wav.h"

namespace {

// A full page recording: 30 s of mono 44.1 kHz, voice-like.
std::vector<std::int16_t> Recording() {
    constexpr int rate = 44100;
    std::vector<std::int16_t> pcm(30 * rate);
    for (std::size_t i = 0; i < pcm.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        const double s =
            (0.5 + 0.5 * std::sin(2 * std::numbers::pi * 3 * t)) *
            (0.5 * std::sin(2 * std::numbers::pi * 200 * t) + 0.2 * std::sin(2 * std::numbers::pi * 900 * t));
        pcm[i] = platform::media::Wav::ToPcm16(static_cast<float>(s));
    }
    return pcm;
}

void EncodeRecordingToMp3(benchmark::State& state) {
    const auto pcm = Recording();
    for (auto _ : state) {
        auto mp3 = platform::media::Mp3Writer::Encode(pcm, 44100, 1);
        benchmark::DoNotOptimize(mp3.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(pcm.size()));
}
BENCHMARK(EncodeRecordingToMp3)->Unit(benchmark::kMillisecond);

// A 1024 x 768 page picture with gradients and edges, as the Cloud scene stores it.
void EncodePictureToJpeg(benchmark::State& state) {
    platform::engine::Texture2D picture(1024, 768, platform::engine::TextureFormat::RGBA32, true);
    auto raw = picture.RawData();
    for (int y = 0; y < 768; ++y) {
        for (int x = 0; x < 1024; ++x) {
            std::uint8_t* p = raw.data() + (static_cast<std::size_t>(y) * 1024 + x) * 4;
            p[0] = static_cast<std::uint8_t>(x / 4);
            p[1] = static_cast<std::uint8_t>(y / 3);
            p[2] = ((x / 32 + y / 32) % 2) ? 230 : 20;
            p[3] = 255;
        }
    }
    for (auto _ : state) {
        auto jpeg = platform::media::ImageConversion::EncodeToJPG(picture);
        benchmark::DoNotOptimize(jpeg.data());
    }
}
BENCHMARK(EncodePictureToJpeg)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
