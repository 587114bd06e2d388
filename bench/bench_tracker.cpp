// Cost of the image tracker on the packaged book dataset (14 targets) with synthetic camera frames
// of a coloured page moving slowly: a detection beside a SIFT recipe on the same frames, the
// per-frame cost while a page is followed (periodic detections and re-alignments included), and a
// baseline that detects on every frame. What a frame costs while a search runs in the background,
// and how soon a page is found, are in bench_tracking.
// Needs the build's generated assets (the book_assets target): <build>/assets/ArTrack and
// <build>/assets/book, found next to this program's folder.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <opencv2/calib3d.hpp>
#include <opencv2/features2d.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <string>
#include <vector>

#include "bench/SwayingPage.h"
#include "platform/ar/Dataset.h"
#include "platform/ar/DescriptorIndex.h"
#include "platform/ar/FeatureExtractor.h"
#include "platform/ar/ImageTracker.h"
#include "platform/ar/SyntheticCamera.h"
#include "platform/async/ThreadPool.h"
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
    s.frames = bench::SwayingPage(page, size);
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

// One detection: nothing followed, every target searched for, on each frame of the sequence in
// turn (the same frames as the SIFT recipe below).
void BM_Detection(benchmark::State& state) {
    if (!BookDataset()) return state.SkipWithError("no dataset");
    const Sequence& s = Frames(SizeOf(state));
    auto tracker = MakeTracker(s);
    int found = 0;
    std::size_t i = 0;
    for (auto _ : state) {
        tracker->Stop();
        tracker->Start();
        tracker->ProcessFrame(s.frames[i++ % s.frames.size()]);
        found += IsFound(tracker->Find("page01-rabbit-color")->status);
    }
    state.counters["found"] = benchmark::Counter(found, benchmark::Counter::kAvgIterations);
}

// The textbook recipe to compare with: SIFT (2000 features a picture) on the frame and on every
// target's reference picture, nearest two neighbours with the ratio test at 0.8, a RANSAC homography
// per target and at least 15 inliers.
void BM_SiftRecipe(benchmark::State& state) {
    if (!BookDataset()) return state.SkipWithError("no dataset");
    const Sequence& s = Frames(SizeOf(state));
    static const auto references = [] {
        auto sift = cv::SIFT::create(2000);
        std::vector<std::pair<std::vector<cv::KeyPoint>, cv::Mat>> refs;
        for (const auto& t : BookDataset()->Targets()) {
            std::vector<cv::KeyPoint> k;
            cv::Mat d;
            sift->detectAndCompute(t.image, cv::noArray(), k, d);
            refs.emplace_back(std::move(k), d);
        }
        return refs;
    }();
    std::size_t rabbit = 0;
    for (std::size_t t = 0; t < BookDataset()->Targets().size(); ++t)
        if (BookDataset()->Targets()[t].name == "page01-rabbit-color") rabbit = t;
    auto sift = cv::SIFT::create(2000);
    cv::BFMatcher matcher(cv::NORM_L2);
    int found = 0;
    std::size_t i = 0;
    for (auto _ : state) {
        cv::Mat grey;
        cv::cvtColor(s.frames[i++ % s.frames.size()], grey, cv::COLOR_BGR2GRAY);
        std::vector<cv::KeyPoint> keypoints;
        cv::Mat descriptors;
        sift->detectAndCompute(grey, cv::noArray(), keypoints, descriptors);
        bool rabbitFound = false;
        for (std::size_t t = 0; t < references.size() && !descriptors.empty(); ++t) {
            const auto& [refPoints, refDescriptors] = references[t];
            if (refDescriptors.rows < 2) continue;
            std::vector<std::vector<cv::DMatch>> knn;
            matcher.knnMatch(descriptors, refDescriptors, knn, 2);
            std::vector<cv::Point2f> from, to;
            for (const auto& m : knn) {
                if (m.size() < 2 || m[0].distance >= 0.8f * m[1].distance) continue;
                from.push_back(refPoints[static_cast<std::size_t>(m[0].trainIdx)].pt);
                to.push_back(keypoints[static_cast<std::size_t>(m[0].queryIdx)].pt);
            }
            if (from.size() < 15) continue;
            std::vector<uchar> inlier;
            const cv::Mat h = cv::findHomography(from, to, cv::RANSAC, 4.0, inlier);
            if (!h.empty() && cv::countNonZero(inlier) >= 15 && t == rabbit) rabbitFound = true;
        }
        found += rabbitFound;
    }
    state.counters["found"] = benchmark::Counter(found, benchmark::Counter::kAvgIterations);
}

// The descriptor search alone: a frame's features (enlarged as detection does, 1000 kept)
// against every target's references at once, four nearest each.
void BM_Matching(benchmark::State& state) {
    if (!BookDataset()) return state.SkipWithError("no dataset");
    const Sequence& s = Frames(SizeOf(state));
    const Dataset& d = *BookDataset();
    cv::Mat references;
    std::vector<std::uint32_t> owners;
    for (std::size_t t = 0; t < d.Targets().size(); ++t) {
        references.push_back(d.Targets()[t].descriptors);
        owners.insert(owners.end(), static_cast<std::size_t>(d.Targets()[t].descriptors.rows),
                      static_cast<std::uint32_t>(t));
    }
    FeatureSettings settings = d.Features();
    settings.maxFeatures = TrackerOptions{}.frameFeatures;
    const FeatureExtractor extractor(settings);
    const DescriptorIndex index(references, std::move(owners), extractor.NormType());
    std::vector<cv::Mat> queries;
    for (std::size_t i = 0; i < s.frames.size(); i += 8) {
        cv::Mat grey, large;
        cv::cvtColor(s.frames[i], grey, cv::COLOR_BGR2GRAY);
        cv::resize(grey, large, {}, 2, 2, cv::INTER_LINEAR);
        std::vector<cv::KeyPoint> keypoints;
        cv::Mat descriptors;
        extractor.Extract(large, {}, keypoints, descriptors);
        queries.push_back(descriptors);
    }
    const std::vector<bool> allowed(d.Targets().size(), true);
    std::vector<std::vector<cv::DMatch>> knn;
    std::size_t i = 0;
    for (auto _ : state) {
        index.KnnMatch(queries[i++ % queries.size()], 4, allowed, knn);
        benchmark::DoNotOptimize(knn.data());
    }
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

BENCHMARK(BM_Detection)->Args({640, 480})->Args({1280, 720})->Unit(benchmark::kMillisecond)->Iterations(60);
BENCHMARK(BM_Matching)->Args({640, 480})->Unit(benchmark::kMillisecond)->Iterations(60);
BENCHMARK(BM_SiftRecipe)->Args({640, 480})->Args({1280, 720})->Unit(benchmark::kMillisecond)->Iterations(60);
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
