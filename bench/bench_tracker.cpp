// Cost of the image tracker on the packaged book dataset (14 targets) with synthetic camera frames
// of a coloured page moving slowly: a detection, the per-frame cost while a page is followed
// (periodic detections and re-alignments included), and a baseline that detects on every frame.
// Needs the build's generated assets (the book_assets target): <build>/assets/ArTrack and
// <build>/assets/book, found next to this program's folder.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <opencv2/imgcodecs.hpp>
#include <string>
#include <vector>

#include "platform/ar/Dataset.h"
#include "platform/ar/ImageTracker.h"
#include "platform/ar/SyntheticCamera.h"
#include "platform/engine/Log.h"

namespace {

namespace fs = std::filesystem;
using namespace platform::ar;

fs::path AssetsDir() {
    return fs::canonical("/proc/self/exe").parent_path().parent_path() / "assets";
}

std::shared_ptr<const Dataset> BookDataset() {
    static const auto dataset = [] {
        platform::engine::Log::SetEcho(false);
        auto d = Dataset::Load("Quarn3-StarOrchard", (AssetsDir() / "ArTrack").string());
        if (!d)
            std::fprintf(stderr, "bench_tracker: build the book_assets target first (%s)\n",
                         AssetsDir().c_str());
        return d;
    }();
    return dataset;
}

struct Sequence {
    CameraIntrinsics camera;
    std::vector<cv::Mat> frames;  // forward then back again, so that it loops without a jump
};

const Sequence& Frames(cv::Size size) {
    static std::map<int, Sequence> cache;
    auto it = cache.find(size.width);
    if (it != cache.end()) return it->second;
    Sequence s;
    s.camera = CameraIntrinsics::FromFieldOfView(size, 60);
    const cv::Mat page = cv::imread((AssetsDir() / "book" / "colored" / "page01-rabbit-color.png").string());
    SyntheticCamera synth(s.camera, 11);
    constexpr int kSteps = 60;
    std::vector<cv::Mat> forward;
    for (int i = 0; i < kSteps; ++i) {
        const double t = i / static_cast<double>(kSteps);
        // The page about two thirds of the frame's height across.
        const double distance = size.width * 3 > size.height * 4 + 1 ? 2.2 : 1.7;
        SyntheticShot shot{
            {{page,
              {1, 1},
              TargetPose::Facing(distance + 0.3 * t, 10 + 20 * t, 30, -20 + 30 * t, {0.2 * t - 0.1, 0})}},
            {2, 0.5, 1, 1, 0, -1}};
        forward.push_back(synth.Render(shot, i));
    }
    s.frames = forward;
    s.frames.insert(s.frames.end(), forward.rbegin(), forward.rend());
    return cache.emplace(size.width, std::move(s)).first->second;
}

std::unique_ptr<ImageTracker> MakeTracker(const Sequence& s, TrackerOptions options = {}) {
    auto tracker = std::make_unique<ImageTracker>(options);
    tracker->SetIntrinsics(s.camera);
    tracker->Activate(BookDataset());
    tracker->Start();
    return tracker;
}

cv::Size SizeOf(const benchmark::State& state) {
    return {static_cast<int>(state.range(0)), static_cast<int>(state.range(1))};
}

// One detection: nothing followed, every target searched for.
void BM_Detection(benchmark::State& state) {
    if (!BookDataset()) return state.SkipWithError("no dataset");
    const Sequence& s = Frames(SizeOf(state));
    auto tracker = MakeTracker(s);
    int found = 0;
    for (auto _ : state) {
        tracker->Stop();
        tracker->Start();
        tracker->ProcessFrame(s.frames.front());
        found += IsFound(tracker->Find("page01-rabbit-color")->status);
    }
    state.counters["found"] = benchmark::Counter(found, benchmark::Counter::kAvgIterations);
}

// Following the page: the cost of an average frame, periodic detections included.
void BM_TrackingPerFrame(benchmark::State& state) {
    if (!BookDataset()) return state.SkipWithError("no dataset");
    const Sequence& s = Frames(SizeOf(state));
    auto tracker = MakeTracker(s);
    std::size_t i = 0;
    tracker->ProcessFrame(s.frames[i++]);
    int found = 0, detected = 0;
    for (auto _ : state) {
        tracker->ProcessFrame(s.frames[i++ % s.frames.size()]);
        found += IsFound(tracker->Find("page01-rabbit-color")->status);
        detected += tracker->LastFrame().detected;
    }
    state.counters["found"] = benchmark::Counter(found, benchmark::Counter::kAvgIterations);
    state.counters["detecting"] = benchmark::Counter(detected, benchmark::Counter::kAvgIterations);
}

// The baseline: detection on every frame, no optical flow.
void BM_DetectEveryFrame(benchmark::State& state) {
    if (!BookDataset()) return state.SkipWithError("no dataset");
    const Sequence& s = Frames(SizeOf(state));
    TrackerOptions options;
    options.detectEveryFrame = true;
    auto tracker = MakeTracker(s, options);
    std::size_t i = 0;
    int found = 0;
    for (auto _ : state) {
        tracker->ProcessFrame(s.frames[i++ % s.frames.size()]);
        found += IsFound(tracker->Find("page01-rabbit-color")->status);
    }
    state.counters["found"] = benchmark::Counter(found, benchmark::Counter::kAvgIterations);
}

}  // namespace

BENCHMARK(BM_Detection)->Args({640, 480})->Args({1280, 720})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TrackingPerFrame)
    ->Args({640, 480})
    ->Args({1280, 720})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(240);
BENCHMARK(BM_DetectEveryFrame)
    ->Args({640, 480})
    ->Args({1280, 720})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(60);
// --cv-threads=N limits OpenCV's own worker threads (1: the cost on one core).
int main(int argc, char** argv) {
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        const std::string a = argv[i];
        if (a.rfind("--cv-threads=", 0) == 0) {
            cv::setNumThreads(std::atoi(a.c_str() + 13));
        } else {
            args.push_back(argv[i]);
        }
    }
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    benchmark::RunSpecifiedBenchmarks();
}
