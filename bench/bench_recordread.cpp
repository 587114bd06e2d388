// The recording work of the Record and Story scenes beside a 60 Hz frame budget (16.7 ms): what a
// stop costs the frame (the clip turned into PCM), the encode of a 30 s take on the worker, the
// decode of a page's take on entering it, and the longest frame while that load runs.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>

#include "app/helpers/FileHelper.h"
#include "platform/async/ThreadPool.h"
#include "platform/engine/Application.h"
#include "platform/engine/FrameLoop.h"
#include "platform/engine/Log.h"
#include "platform/media/AudioClip.h"
#include "platform/media/Mp3Decoder.h"
#include "platform/media/Mp3Writer.h"
#include "platform/media/Wav.h"

namespace {

namespace fs = std::filesystem;
using platform::media::AudioClip;
using zorp::Project::Helper::FileHelper;

constexpr double kFrameBudgetMs = 1000.0 / 60.0;

// A full take: 30 s of mono 44.1 kHz, voice-like.
std::shared_ptr<AudioClip> Take() {
    constexpr int rate = 44100;
    auto clip = AudioClip::Create("take", 30 * rate, 1, rate);
    std::vector<float> data(static_cast<std::size_t>(clip->Samples()));
    for (std::size_t i = 0; i < data.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        data[i] =
            static_cast<float>((0.5 + 0.5 * std::sin(2 * M_PI * 3 * t)) *
                               (0.5 * std::sin(2 * M_PI * 200 * t) + 0.2 * std::sin(2 * M_PI * 900 * t)));
    }
    clip->SetData(data, 0);
    return clip;
}

std::vector<std::uint8_t> TakeMp3() {
    const auto pcm = platform::media::Wav::Read(platform::media::Wav::Encode(*Take()));
    return platform::media::Mp3Writer::Encode(pcm->samples, pcm->sampleRate, pcm->channels);
}

// The part of a stop that the frame pays: the clip read into the in-memory WAVE image.
void StopTakeOnTheFrame(benchmark::State& state) {
    const auto clip = Take();
    for (auto _ : state) {
        auto wave = platform::media::Wav::Encode(*clip);
        benchmark::DoNotOptimize(wave.data());
    }
    state.counters["frame_budget_ms"] = kFrameBudgetMs;
}
BENCHMARK(StopTakeOnTheFrame)->Unit(benchmark::kMillisecond);

// The worker's part: the WAVE image to MP3 (LAME preset V9).
void EncodeThirtySecondTakeOnTheWorker(benchmark::State& state) {
    const auto wave = platform::media::Wav::Encode(*Take());
    for (auto _ : state) {
        const auto pcm = platform::media::Wav::Read(wave);
        auto mp3 = platform::media::Mp3Writer::Encode(pcm->samples, pcm->sampleRate, pcm->channels);
        benchmark::DoNotOptimize(mp3.data());
    }
    state.counters["frame_budget_ms"] = kFrameBudgetMs;
}
BENCHMARK(EncodeThirtySecondTakeOnTheWorker)->Unit(benchmark::kMillisecond);

// The load's worker part on entering a page: a 30 s take decoded.
void DecodePageTake(benchmark::State& state) {
    const auto mp3 = TakeMp3();
    for (auto _ : state) {
        auto clip = platform::media::Mp3Decoder::Decode(mp3, "page-1");
        benchmark::DoNotOptimize(clip.get());
    }
    state.counters["frame_budget_ms"] = kFrameBudgetMs;
}
BENCHMARK(DecodePageTake)->Unit(benchmark::kMillisecond);

// The page's take loaded as the Story scene does, with the frames stepping meanwhile: the longest
// frame shows that the load never blocks one.
void FramesWhileAPageTakeLoads(benchmark::State& state) {
    platform::engine::Log::SetEcho(false);  // the path lookups log three lines each
    const fs::path data = fs::temp_directory_path() / "starorchard-bench-recordread";
    fs::create_directories(data / FileHelper::RecordFolder);
    platform::engine::Application::SetPersistentDataPath(data.string());
    FileHelper::WriteFileAtomically(data / FileHelper::RecordFolder / "page-1.mp3", TakeMp3());
    double longestMs = 0.0;
    for (auto _ : state) {
        auto load = FileHelper::GetRecord(1);
        while (!load.IsCompleted()) {
            const auto start = std::chrono::steady_clock::now();
            platform::engine::FrameLoop::Get().Run(1, 1.0 / 60.0);
            const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
            longestMs = std::max(longestMs, took.count());
        }
        benchmark::DoNotOptimize(load.Result().get());
    }
    state.counters["longest_frame_ms"] = longestMs;
    state.counters["frame_budget_ms"] = kFrameBudgetMs;
    platform::async::ThreadPool::Get().WaitIdle();
    fs::remove_all(data);
}
BENCHMARK(FramesWhileAPageTakeLoads)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
