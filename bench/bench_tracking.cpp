// What following a found page costs the frame loop, what a frame costs while a search runs beside
// it, and how soon a page that comes into view is found, on the packaged book dataset (14 targets)
// and synthetic camera frames.
//  - BM_FollowingFrame: a found page moving slowly. search=1: the search for the other pages runs
//    on the thread pool, as in the scene (the frame loop's cost); search=0: it runs inline, so
//    every cost of following lands on the calling thread (the cost on one core).
//  - BM_FrameWhileSearching: frames without a page, a background search always under way; beside
//    BM_FollowingFrame in the same run.
//  - BM_FramesToFind: real time. A page slides in from an edge and stays; the frames play at
//    30 per second of wall time through the frame loop, the camera device and the scene's object
//    tracker, with the search taking its real time on the thread pool. Counts the frames from the
//    first one that shows the whole page to the first one that reports it found (0: found by then),
//    over many runs of different pages, poses and edges.
// Needs the build's generated assets (the book_assets target): <build>/assets/ArTrack and
// <build>/assets/book, found next to this program's folder. --cv-threads=N limits OpenCV's own
// worker threads (1: one core); --runs=N sets the runs of BM_FramesToFind, --verbose prints each;
// --frames=N sets the frames of BM_FollowingFrame (fewer for callgrind).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <opencv2/imgcodecs.hpp>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "bench/SwayingPage.h"
#include "platform/ar/CameraDevice.h"
#include "platform/ar/Dataset.h"
#include "platform/ar/ImageTracker.h"
#include "platform/ar/SyntheticCamera.h"
#include "platform/ar/TrackerManager.h"
#include "platform/async/ThreadPool.h"
#include "platform/engine/FrameLoop.h"
#include "platform/engine/Log.h"
#include "tests/support/FrameList.h"

namespace {

namespace fs = std::filesystem;
using namespace platform::ar;

constexpr const char* kDatasetName = "Quarn3-StarOrchard";
constexpr const char* kPage = "page01-rabbit-color";
int g_runs = 40;
int g_frames = 480;
bool g_verbose = false;

fs::path AssetsDir() {
    return fs::canonical("/proc/self/exe").parent_path().parent_path() / "assets";
}

std::shared_ptr<const Dataset> BookDataset() {
    static const auto dataset = [] {
        platform::engine::Log::SetEcho(false);
        auto d = Dataset::Load(kDatasetName, (AssetsDir() / "ArTrack").string());
        if (!d)
            std::fprintf(stderr, "bench_tracking: build the book_assets target first (%s)\n",
                         AssetsDir().c_str());
        return d;
    }();
    return dataset;
}

cv::Mat PageImage(const std::string& name) {
    return cv::imread((AssetsDir() / "book" / "colored" / (name + ".png")).string());
}

cv::Size SizeOf(const benchmark::State& state) {
    return {static_cast<int>(state.range(0)), static_cast<int>(state.range(1))};
}

// The moving page, made once per size.
const std::vector<cv::Mat>& MovingPage(cv::Size size) {
    static std::map<int, std::vector<cv::Mat>> cache;
    if (auto it = cache.find(size.width); it != cache.end()) return it->second;
    return cache.emplace(size.width, bench::SwayingPage(PageImage(kPage), size)).first->second;
}

std::unique_ptr<ImageTracker> MakeTracker(cv::Size size, bool background) {
    TrackerOptions options;
    options.searchInBackground = background;
    auto tracker = std::make_unique<ImageTracker>(options);
    tracker->SetIntrinsics(CameraIntrinsics::FromFieldOfView(size, 60));
    tracker->Activate(BookDataset());
    tracker->Start();
    return tracker;
}

// Frames until the page is followed, so that the measurement starts with it found.
bool FindFirst(ImageTracker& tracker, const std::vector<cv::Mat>& frames, std::size_t& i) {
    for (int tries = 0; tries < 20; ++tries) {
        tracker.ProcessFrame(frames[i++ % frames.size()]);
        platform::async::ThreadPool::Get().WaitIdle();
        if (IsFound(tracker.Find(kPage)->status) && tracker.Find(kPage)->points > 0) return true;
    }
    return false;
}

void BM_FollowingFrame(benchmark::State& state) {
    if (!BookDataset()) return state.SkipWithError("no dataset");
    const cv::Size size = SizeOf(state);
    const auto& frames = MovingPage(size);
    auto tracker = MakeTracker(size, state.range(2) != 0);
    std::size_t i = 0;
    if (!FindFirst(*tracker, frames, i)) return state.SkipWithError("the page was not found");
    int found = 0, searches = 0;
    for (auto _ : state) {
        tracker->ProcessFrame(frames[i++ % frames.size()]);
        found += IsFound(tracker->Find(kPage)->status);
        searches += tracker->LastFrame().detected;
    }
    state.counters["found"] = benchmark::Counter(found, benchmark::Counter::kAvgIterations);
    state.counters["searches"] = benchmark::Counter(searches, benchmark::Counter::kAvgIterations);
    platform::async::ThreadPool::Get().WaitIdle();
}

void BM_FrameWhileSearching(benchmark::State& state) {
    if (!BookDataset()) return state.SkipWithError("no dataset");
    const cv::Size size = SizeOf(state);
    auto tracker = MakeTracker(size, true);
    SyntheticCamera empty(CameraIntrinsics::FromFieldOfView(size, 60), 5);
    std::vector<cv::Mat> frames;
    for (int k = 0; k < 8; ++k) frames.push_back(empty.Render({}, k));
    std::size_t i = 0;
    int searching = 0;
    for (auto _ : state) {
        tracker->ProcessFrame(frames[i++ % frames.size()]);
        searching += tracker->Searching();
    }
    state.counters["searching"] = benchmark::Counter(searching, benchmark::Counter::kAvgIterations);
    platform::async::ThreadPool::Get().WaitIdle();
}

struct Entry {
    std::string page;
    std::vector<cv::Mat> frames;
    std::vector<Quad> truth;
    int wholeFrom = -1;  // the first frame that shows the whole page
};

bool Inside(const Quad& q, cv::Size size) {
    return std::all_of(q.begin(), q.end(), [&](const cv::Point2f& p) {
        return p.x >= 0 && p.y >= 0 && p.x <= size.width - 1 && p.y <= size.height - 1;
    });
}

// A page of the book slides in from one edge over `in` frames and then stays, drifting a little,
// for 45 frames more; pose, page, edge and speed vary with the seed.
Entry MakeEntry(cv::Size size, unsigned seed, const std::vector<std::string>& pages) {
    std::mt19937 rng(seed);
    auto uniform = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng); };
    Entry e;
    e.page = pages[seed % pages.size()];
    const cv::Mat image = PageImage(e.page);
    const CameraIntrinsics camera = CameraIntrinsics::FromFieldOfView(size, 60);
    SyntheticCamera synth(camera, seed);
    const double distance = uniform(1.9, 2.6), tilt = uniform(0, 35), axis = uniform(0, 360);
    const double roll = uniform(-20, 20);
    const cv::Vec2d rest(uniform(-0.15, 0.15), uniform(-0.1, 0.1));
    const int side = static_cast<int>(seed / pages.size()) % 4;
    const cv::Vec2d outside = side == 0   ? cv::Vec2d(0, -1.9)
                              : side == 1 ? cv::Vec2d(2.2, 0)
                              : side == 2 ? cv::Vec2d(0, 1.9)
                                          : cv::Vec2d(-2.2, 0);
    const int in = 10 + static_cast<int>(seed % 13);
    constexpr int kAfter = 45;
    for (int k = 0; k < in + kAfter; ++k) {
        const double t = std::min(1.0, k / static_cast<double>(in));
        const double ease = 1 - (1 - t) * (1 - t);
        const double drift = 0.01 * std::sin(k * 0.2);
        const cv::Vec2d offset = rest + outside * (1 - ease) + cv::Vec2d(drift, drift);
        SyntheticTarget sheet{
            image, {1, 1}, TargetPose::Facing(distance, tilt, axis, roll + 5 * drift, offset)};
        e.truth.push_back(SyntheticCamera::CornersOf(camera, sheet));
        if (e.wholeFrom < 0 && Inside(e.truth.back(), size)) e.wholeFrom = k;
        e.frames.push_back(synth.Render({{sheet}, {2, 0.5, 1, 1, 0, -1}}, k));
    }
    return e;
}

double CornerError(const Quad& a, const Quad& b) {
    double worst = 0;
    for (int i = 0; i < 4; ++i) worst = std::max(worst, static_cast<double>(cv::norm(a[i] - b[i])));
    return worst;
}

// Frames from the whole page in view to found in one real-time run; -1 when it was never found.
// `cornerError`: the largest corner error while found with the whole page in view.
int PlayEntry(const Entry& e, cv::Size size, double& cornerError) {
    using Clock = std::chrono::steady_clock;
    auto& loop = platform::engine::FrameLoop::Get();
    loop.Reset();
    platform::async::ThreadPool::Get().WaitIdle();
    const CameraIntrinsics camera = CameraIntrinsics::FromFieldOfView(size, 60);
    CameraDevice::SetFrameSource(std::make_shared<testsupport::FrameList>(camera, e.frames, "playback"));
    CameraDevice::Start();
    auto& tracker = TrackerManager::GetObjectTracker();
    DataSet* dataSet = tracker.CreateDataSet();
    if (!dataSet->Load((AssetsDir() / "ArTrack" / (std::string(kDatasetName) + ".xml")).string(),
                       DataSet::StorageType::Absolute) ||
        !tracker.ActivateDataSet(dataSet))
        return -1;
    tracker.Start();
    constexpr auto kFrame = std::chrono::duration<double>(1.0 / 30.0);
    const auto start = Clock::now();
    int found = -1, searches = 0;
    double searchMs = 0;
    for (int k = 0; k < static_cast<int>(e.frames.size()); ++k) {
        std::this_thread::sleep_until(start + std::chrono::duration_cast<Clock::duration>(kFrame * k));
        loop.Step(1.0 / 30.0);
        const auto& stats = tracker.Engine().LastFrame();
        searches += stats.detected;
        searchMs = std::max(
            searchMs, (stats.detection.features + stats.detection.matching + stats.detection.verification));
        if (g_verbose && stats.detected) std::fprintf(stderr, " s%d", k);
        const TargetResult* r = tracker.Engine().Find(e.page);
        if (!r || !IsFound(r->status) || r->points == 0) continue;
        if (found < 0) found = k;
        // How well it follows once found and wholly in view, to the end of the run.
        if (k >= e.wholeFrom) {
            const double error = CornerError(r->corners, e.truth[static_cast<std::size_t>(k)]);
            // Verbose: each frame shown more than 2 px off, with its status.
            if (g_verbose && error > 2)
                std::fprintf(stderr, " off%d:%.0fpx/%s%s", k, error, std::string(ToString(r->status)).c_str(),
                             stats.detection.features > 0 ? "/landed" : "");
            cornerError = std::max(cornerError, error);
        }
    }
    if (g_verbose)
        std::fprintf(
            stderr,
            "\n%s: whole page from frame %d, found at %d, %d searches, longest %.0f ms, corners %.2f px\n",
            e.page.c_str(), e.wholeFrom, found, searches, searchMs, cornerError);
    loop.Reset();
    return found < 0 ? -1 : std::max(0, found - e.wholeFrom);
}

void BM_FramesToFind(benchmark::State& state) {
    if (!BookDataset()) return state.SkipWithError("no dataset");
    const cv::Size size = SizeOf(state);
    std::vector<std::string> pages;
    for (const auto& t : BookDataset()->Targets()) {
        // The colourable pages (the cards and the game marker are other stories).
        if (t.name.find("color") != std::string::npos && !PageImage(t.name).empty()) pages.push_back(t.name);
    }
    if (pages.empty()) return state.SkipWithError("no page images");
    std::vector<int> frames;
    int missed = 0;
    double worstError = 0;
    for (auto _ : state) {
        for (int run = 0; run < g_runs; ++run) {
            state.PauseTiming();
            const Entry e = MakeEntry(size, static_cast<unsigned>(run), pages);
            state.ResumeTiming();
            double error = 0;
            const int n = PlayEntry(e, size, error);
            if (n < 0) {
                ++missed;
                std::fprintf(stderr, "run %d (%s): not found\n", run, e.page.c_str());
                continue;
            }
            frames.push_back(n);
            worstError = std::max(worstError, error);
        }
    }
    std::sort(frames.begin(), frames.end());
    if (!frames.empty()) {
        state.counters["median"] = frames[frames.size() / 2];
        state.counters["p90"] = frames[frames.size() * 9 / 10];
        state.counters["worst"] = frames.back();
        state.counters["over15"] =
            static_cast<double>(std::count_if(frames.begin(), frames.end(), [](int n) { return n > 15; }));
    }
    state.counters["runs"] = g_runs;
    state.counters["missed"] = missed;
    state.counters["corner_px"] = worstError;
}

}  // namespace

BENCHMARK(BM_FrameWhileSearching)
    ->Args({640, 480})
    ->Args({1280, 720})
    ->ArgNames({"w", "h"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(240);
BENCHMARK(BM_FramesToFind)
    ->Args({640, 480})
    ->ArgNames({"w", "h"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

int main(int argc, char** argv) {
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        const std::string a = argv[i];
        if (a.rfind("--cv-threads=", 0) == 0) {
            cv::setNumThreads(std::atoi(a.c_str() + 13));
        } else if (a.rfind("--frames=", 0) == 0) {
            g_frames = std::max(1, std::atoi(a.c_str() + 9));
        } else if (a == "--verbose") {
            g_verbose = true;
        } else if (a.rfind("--runs=", 0) == 0) {
            g_runs = std::max(1, std::atoi(a.c_str() + 7));
        } else {
            args.push_back(argv[i]);
        }
    }
    benchmark::RegisterBenchmark("BM_FollowingFrame", BM_FollowingFrame)
        ->ArgsProduct({{640}, {480}, {1, 0}})
        ->Args({1280, 720, 1})
        ->ArgNames({"w", "h", "search"})
        ->Unit(benchmark::kMillisecond)
        ->Iterations(g_frames);
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    benchmark::RunSpecifiedBenchmarks();
}
