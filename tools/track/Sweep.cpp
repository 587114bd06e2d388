// Detection rate of the tracker's detector on synthetic frames over a sweep of tilt, occlusion, blur,
// contrast and noise, for choosing the feature kind and the tracker's settings by measurement.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "platform/ar/DatasetBuilder.h"
#include "platform/ar/SheetAligner.h"
#include "platform/ar/SyntheticCamera.h"
#include "platform/ar/TargetDetector.h"
#include "platform/ar/TargetModel.h"
#include "platform/engine/Log.h"
#include "tools/make-pages/BookArt.h"

using namespace platform::ar;

namespace {

struct Condition {
    std::string group;
    std::string label;
    double tilt = 0;
    SyntheticConditions look;
};

std::vector<int> ParseInts(const std::string& text) {
    std::vector<int> out;
    std::stringstream in(text);
    std::string part;
    while (std::getline(in, part, ',')) out.push_back(std::stoi(part));
    return out;
}

std::vector<double> ParseDoubles(const std::string& text) {
    std::vector<double> out;
    std::stringstream in(text);
    std::string part;
    while (std::getline(in, part, ',')) out.push_back(std::stod(part));
    return out;
}

int Usage() {
    std::cerr
        << "usage: track-sweep [options]   (defaults: the production dataset and tracker settings)\n"
           "  frames:    --width W --height H --trials N --span 0.35,0.75 --no-roll --print --only GROUP\n"
           "  features:  --features orb|akaze|brisk|sift --max-features N --threshold T --frame-features N\n"
           "  dataset:   --views 640,320 --tilt-views 50 --tilt-directions N --blur-views 2.5,5 --no-mask\n"
           "             --training N --keep N --training-sides 300,900 --training-blur SIGMA --targets N\n"
           "  detection: --detect-side N --ratio R\n"
           "  output:    --stages --explain-misses --dump DIR\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    platform::engine::Log::SetEcho(false);
    DatasetBuildOptions build;
    TrackerOptions options;
    int trials = 40;
    cv::Size frameSize(640, 480);
    bool printed = false;  // plain print instead of the coloured pages
    std::string only;
    std::size_t targetCount = 1000;
    double spanLo = 0.35, spanHi = 0.75;
    bool roll = true;
    bool useMask = true;
    bool showStages = false, explainMisses = false;
    std::string dumpDir;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto next = [&]() -> std::string {
            if (i + 1 >= argc) throw std::runtime_error("missing value for " + a);
            return argv[++i];
        };
        try {
            if (a == "--features") {
                auto k = ParseFeatureKind(next());
                if (!k) return Usage();
                build.features.kind = *k;
            } else if (a == "--max-features") {
                build.features.maxFeatures = std::stoi(next());
            } else if (a == "--threshold") {
                build.features.threshold = std::stof(next());
            } else if (a == "--views") {
                build.viewSides = ParseInts(next());
            } else if (a == "--tilt-views") {
                build.tiltDegrees = ParseDoubles(next());
            } else if (a == "--tilt-directions") {
                build.tiltDirections = std::stoi(next());
            } else if (a == "--training") {
                build.trainingViews = std::stoi(next());
            } else if (a == "--keep") {
                build.keepPerTarget = std::stoi(next());
            } else if (a == "--blur-views") {
                build.blurSigmas = ParseDoubles(next());
            } else if (a == "--training-sides") {
                const auto v = ParseInts(next());
                build.trainingMinSide = v.at(0);
                build.trainingMaxSide = v.at(1);
            } else if (a == "--training-blur") {
                build.trainingMaxBlur = std::stod(next());
            } else if (a == "--trials") {
                trials = std::stoi(next());
            } else if (a == "--width") {
                frameSize.width = std::stoi(next());
            } else if (a == "--height") {
                frameSize.height = std::stoi(next());
            } else if (a == "--print") {
                printed = true;
            } else if (a == "--detect-side") {
                options.detectionLongSide = std::stoi(next());
            } else if (a == "--frame-features") {
                options.frameFeatures = std::stoi(next());
            } else if (a == "--ratio") {
                options.ratio = std::stof(next());
            } else if (a == "--targets") {
                targetCount = std::stoul(next());
            } else if (a == "--span") {
                const auto v = ParseDoubles(next());
                spanLo = v.at(0);
                spanHi = v.at(1);
            } else if (a == "--no-mask") {
                useMask = false;
            } else if (a == "--no-roll") {
                roll = false;
            } else if (a == "--stages") {
                showStages = true;
            } else if (a == "--explain-misses") {
                explainMisses = true;
            } else if (a == "--dump") {
                dumpDir = next();
            } else if (a == "--only") {
                only = next();
            } else {
                return Usage();
            }
        } catch (const std::exception& e) {
            std::cerr << e.what() << "\n";
            return Usage();
        }
    }

    const auto book = bookart::Book::Load(bookart::Book::DefaultSource(), 1024);
    const auto& spec = book.Datasets().front();
    DatasetBuilder builder(build);
    std::vector<TargetReference> refs;
    std::vector<const bookart::PrintedTarget*> sheets;
    auto t0 = std::chrono::steady_clock::now();
    for (const auto& name : spec.targets) {
        if (refs.size() >= targetCount) break;
        const auto& t = book.Get(name);
        cv::Mat mask = t.stableMask.clone();
        if (!useMask) mask.setTo(TargetReference::kShared, mask == 0);
        refs.push_back(builder.Build(t.name, t.print, t.printedSize, mask));
        sheets.push_back(&t);
    }
    const double buildMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count() /
        refs.size();
    std::size_t refPoints = 0;
    for (const auto& r : refs) refPoints += r.points.size();
    auto dataset = std::make_shared<const Dataset>(spec.name, build.features, std::move(refs));
    std::vector<std::unique_ptr<TargetModel>> models;
    std::vector<const TargetModel*> candidates;
    for (std::size_t i = 0; i < dataset->Targets().size(); ++i) {
        models.push_back(std::make_unique<TargetModel>(dataset, i));
        candidates.push_back(models.back().get());
    }
    std::printf("features %s, %d per view, views", std::string(ToString(build.features.kind)).c_str(),
                build.features.maxFeatures);
    for (int v : build.viewSides) std::printf(" %d", v);
    for (double t : build.tiltDegrees) std::printf(" tilt%.0f", t);
    std::printf("; %zu targets, %zu reference points each on average, %.0f ms to build one\n",
                dataset->Targets().size(), refPoints / dataset->Targets().size(), buildMs);
    std::printf("frames %dx%d, detection at long side %d, %s pages, %d trials per row\n\n", frameSize.width,
                frameSize.height, options.detectionLongSide, printed ? "printed" : "coloured", trials);

    std::vector<Condition> conditions;
    for (double t : {0.0, 15.0, 30.0, 45.0, 55.0, 60.0}) {
        Condition c{"tilt", std::to_string(static_cast<int>(t)) + " deg", t, {}};
        conditions.push_back(c);
    }
    for (double o : {0.1, 0.2, 0.3, 0.4, 0.5}) {
        Condition c{"occlusion", std::to_string(static_cast<int>(o * 100)) + " %", 0, {}};
        c.look.occlusion = o;
        conditions.push_back(c);
    }
    for (double b : {1.0, 2.0, 3.0}) {
        Condition c{"blur", "sigma " + std::to_string(b).substr(0, 3), 0, {}};
        c.look.blurSigma = b;
        conditions.push_back(c);
    }
    for (double k : {0.6, 0.4, 0.25}) {
        Condition c{"contrast", "x" + std::to_string(k).substr(0, 4), 0, {}};
        c.look.contrast = k;
        conditions.push_back(c);
    }
    for (double g : {0.5, 1.4}) {
        Condition c{"gain", "x" + std::to_string(g).substr(0, 3), 0, {}};
        c.look.gain = g;
        conditions.push_back(c);
    }
    for (double n : {4.0, 8.0}) {
        Condition c{"noise", "sigma " + std::to_string(static_cast<int>(n)), 0, {}};
        c.look.noiseSigma = n;
        conditions.push_back(c);
    }
    {
        Condition c{"mixed", "tilt 30, occl 20 %, blur 1, contrast 0.6, noise 3", 30, {}};
        c.look.occlusion = 0.2;
        c.look.blurSigma = 1;
        c.look.contrast = 0.6;
        c.look.noiseSigma = 3;
        conditions.push_back(c);
    }

    const auto camera = CameraIntrinsics::FromFieldOfView(frameSize, 60);
    SyntheticCamera synth(camera, 7);
    TargetDetector detector(options);
    detector.SetTargets(candidates);
    std::printf("%-10s %-46s %9s %9s %9s %9s %8s %8s %8s\n", "group", "condition", "found %", "wrong",
                "err px", "det ms", "feat ms", "match ms", "check ms");
    int totalWrong = 0;
    for (std::size_t ci = 0; ci < conditions.size(); ++ci) {
        const auto& c = conditions[ci];
        if (!only.empty() && c.group != only) continue;
        cv::RNG rng(1000 + ci);
        int found = 0, wrong = 0;
        std::vector<int> stageCount(8, 0);
        double trueVotes = 0;
        double err = 0, ms = 0, featMs = 0, matchMs = 0, verifyMs = 0;
        for (int trial = 0; trial < trials; ++trial) {
            const std::size_t page = static_cast<std::size_t>(trial) % sheets.size();
            const auto& sheet = *sheets[page];
            SyntheticTarget target{printed ? sheet.print : sheet.colored, sheet.printedSize, {}};
            // A pose that keeps the whole sheet in view, 35 to 75 % of the frame's height across.
            Quad truth{};
            for (int attempt = 0; attempt < 200; ++attempt) {
                const double span = rng.uniform(spanLo, spanHi) * frameSize.height;
                const double distance =
                    camera.fy * std::max(sheet.printedSize.width, sheet.printedSize.height) / span;
                const cv::Vec2d offset(rng.uniform(-0.4, 0.4) * distance * frameSize.width / camera.fx / 2,
                                       rng.uniform(-0.4, 0.4) * distance * frameSize.height / camera.fy / 2);
                target.pose = TargetPose::Facing(distance, c.tilt, rng.uniform(0.0, 360.0),
                                                 roll ? rng.uniform(-180.0, 180.0) : 0.0, offset);
                truth = SyntheticCamera::CornersOf(camera, target);
                bool inside = true;
                for (const auto& p : truth)
                    inside = inside && p.x > 4 && p.y > 4 && p.x < frameSize.width - 5 &&
                             p.y < frameSize.height - 5;
                if (inside) break;
            }
            SyntheticShot shot{{target}, c.look};
            cv::Mat frame = synth.Render(shot, trial + static_cast<int>(ci) * 1000), grey;
            if (!dumpDir.empty()) {
                cv::imwrite(
                    dumpDir + "/" + c.group + std::to_string(ci) + "_" + std::to_string(trial) + ".png",
                    frame);
            }
            cv::cvtColor(frame, grey, cv::COLOR_BGR2GRAY);
            const auto start = std::chrono::steady_clock::now();
            const auto detections = detector.Detect(grey, camera, {}, {}, 4);
            ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            featMs += detector.LastTiming().features;
            matchMs += detector.LastTiming().matching;
            verifyMs += detector.LastTiming().verification;
            ++stageCount[static_cast<int>(detector.LastStages()[page])];
            trueVotes += detector.LastVotes()[page];
            bool ok = false;
            for (const auto& d : detections) {
                if (d.target != page) {
                    ++wrong;
                    continue;
                }
                const Quad q = TargetGeometry::ProjectCorners(d.alignment.homography);
                double e = 0;
                for (int k = 0; k < 4; ++k) e = std::max(e, cv::norm(q[k] - truth[k]));
                if (e < 5) {
                    ok = true;
                    err += e;
                }
            }
            found += ok;
            if (!ok && explainMisses) {
                // Would the alignment work from the true fit?
                const cv::Matx33d trueFit =
                    TargetGeometry::HomographyFromPose(camera, target.pose, target.printedSize);
                const auto a = SheetAligner::Align(grey, *models[page], trueFit, options);
                std::printf("  miss: trial %d page %zu stage %d votes %d; from the truth: %s\n", trial, page,
                            static_cast<int>(detector.LastStages()[page]), detector.LastVotes()[page],
                            a ? ("aligned " + std::to_string(a->framePoints.size()) + " distinct " +
                                 std::to_string(a->distinctPoints))
                                    .c_str()
                              : "fails");
            }
        }
        totalWrong += wrong;
        std::printf("%-10s %-46s %8.0f%% %9d %9.2f %9.1f %8.1f %8.1f %8.1f\n", c.group.c_str(),
                    c.label.c_str(), 100.0 * found / trials, wrong, found ? err / found : 0.0, ms / trials,
                    featMs / trials, matchMs / trials, verifyMs / trials);
        if (showStages) {
            std::printf("           votes %.0f; stages:", trueVotes / trials);
            for (int s = 0; s < 8; ++s) std::printf(" %d", stageCount[s]);
            std::printf("\n");
        }
        std::fflush(stdout);
    }

    // Frames with no target of the dataset: clutter only, and a sheet that is not in the dataset.
    if (only.empty() || only == "false") {
        int falseFound = 0;
        const auto& stranger = book.Get("card03-car");
        for (int trial = 0; trial < trials; ++trial) {
            SyntheticCamera clutter(camera, 500 + static_cast<std::uint64_t>(trial));
            SyntheticShot shot;
            if (trial % 2 == 1) {
                shot.targets.push_back(
                    {stranger.print, stranger.printedSize, TargetPose::Facing(2.0, 20, trial * 40.0)});
            }
            cv::Mat grey;
            cv::cvtColor(clutter.Render(shot, trial), grey, cv::COLOR_BGR2GRAY);
            falseFound += static_cast<int>(detector.Detect(grey, camera, {}, {}, 4).size());
        }
        std::printf("%-10s %-46s %9s %9d\n", "false", "clutter, or a card not in the dataset", "-",
                    falseFound);
        totalWrong += falseFound;
    }
    std::printf("\nwrong or false detections in all: %d\n", totalWrong);
    return 0;
}
