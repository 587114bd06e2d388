// Detection rate of the tracker's detector on synthetic frames over a sweep of tilt, occlusion, blur,
// contrast and noise, for choosing the feature kind and the tracker's settings by measurement.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <iostream>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/ar/DatasetBuilder.h"
#include "platform/ar/OutlineFinder.h"
#include "platform/ar/PrintCheck.h"
#include "platform/ar/SheetAligner.h"
#include "platform/ar/SyntheticCamera.h"
#include "platform/ar/TargetDetector.h"
#include "platform/ar/TargetModel.h"
#include "platform/engine/Log.h"
#include "tools/make-pages/BookArt.h"

using namespace platform::ar;

namespace {

// One row of the result table. The tilt is kept apart from the look because it goes into the
// sheet's pose, while the look is handed to the renderer. The group is what --only is compared
// with.
struct Condition {
    std::string group;
    std::string label;
    double tilt = 0;
    SyntheticConditions look;
};

// Splits on commas, so "640,320" gives {640, 320} and an empty text gives an empty list. std::stoi
// throws on a part that doesn't start with a number, such as the middle of "640,,320"; the option
// loop in main catches that and prints the usage.
std::vector<int> ParseInts(const std::string& text) {
    std::vector<int> out;
    std::stringstream in(text);
    std::string part;
    while (std::getline(in, part, ',')) out.push_back(std::stoi(part));
    return out;
}

// Works as ParseInts does, with std::stod, and throws in the same cases.
std::vector<double> ParseDoubles(const std::string& text) {
    std::vector<double> out;
    std::stringstream in(text);
    std::string part;
    while (std::getline(in, part, ',')) out.push_back(std::stod(part));
    return out;
}

// Colourings of a page of our own, beside the one the book draws: flat fills of random regions,
// crayon strokes that run over the lines, or only part of the page done.
enum class Colouring { Book, Flood, Crayon, Partial };

// An unknown word gives nullopt, which main answers with the usage text rather than falling back
// to a default.
std::optional<Colouring> ParseColouring(const std::string& text) {
    if (text == "book") return Colouring::Book;
    if (text == "flood") return Colouring::Flood;
    if (text == "crayon") return Colouring::Crayon;
    if (text == "partial") return Colouring::Partial;
    return std::nullopt;
}

// Returns an image of its own, so the caller may change it without touching the sheet. Sheets that
// are not pages get the book's colouring whatever was asked for. The others are split into regions
// bounded by the printed lines, each region gets one random colour, and the crayon strokes go on
// top of that.
cv::Mat Colour(const bookart::PrintedTarget& sheet, Colouring how, cv::RNG& rng) {
    if (how == Colouring::Book || sheet.kind != bookart::TargetKind::Page) return sheet.colored.clone();
    cv::Mat out = sheet.print.clone(), grey, open, labels;
    cv::cvtColor(sheet.print, grey, cv::COLOR_BGR2GRAY);
    // Pixels brighter than 160 count as paper and the rest as line, so a closed line separates two
    // regions.
    cv::threshold(grey, open, 160, 255, cv::THRESH_BINARY);
    // Print under the stable mask is taken out of the paper here. It therefore ends up with label
    // 0 and is never recoloured by the fill.
    open.setTo(0, sheet.stableMask != 0);
    // With 4-connectivity two regions that touch only at a corner stay apart, so a thin diagonal
    // line does not leak. The count includes the background label 0, which lets a label index the
    // colour table directly.
    const int count = cv::connectedComponents(open, labels, 4, CV_32S);
    std::vector<cv::Vec3b> colour(static_cast<std::size_t>(count));
    // The chance that a region gets a colour. About four regions in ten are filled for Partial and
    // nine in ten otherwise; the rest get white, which leaves them at their grey value.
    const double share = how == Colouring::Partial ? 0.4 : 0.9;
    for (auto& c : colour) {
        c = rng.uniform(0.0, 1.0) < share
                ? cv::Vec3b(static_cast<uchar>(rng.uniform(0, 256)), static_cast<uchar>(rng.uniform(0, 256)),
                            static_cast<uchar>(rng.uniform(0, 256)))
                : cv::Vec3b(255, 255, 255);
    }
    for (int y = 0; y < out.rows; ++y) {
        const int* row = labels.ptr<int>(y);
        const uchar* g = grey.ptr<uchar>(y);
        auto* px = out.ptr<cv::Vec3b>(y);
        for (int x = 0; x < out.cols; ++x) {
            // Label 0 is the lines and everything under the stable mask; these keep the printed
            // pixel.
            if (row[x] == 0) continue;
            // Scaling by the paper's brightness keeps soft line edges dark under the colour. A
            // grey of 204 gives 0.8, so a channel value of 200 becomes 160.
            const double a = g[x] / 255.0;
            for (int ch = 0; ch < 3; ++ch) px[x][ch] = cv::saturate_cast<uchar>(colour[row[x]][ch] * a);
        }
    }
    if (how == Colouring::Crayon) {
        // Strokes in the colourable part, across lines, waxy: not quite opaque and grainy.
        bookart::Crayon(out, sheet, 30, rng, [&rng](int) {
            // The callback's argument is ignored, so each call draws a fresh colour that has
            // nothing to do with the region beneath.
            return cv::Scalar(rng.uniform(0, 256), rng.uniform(0, 256), rng.uniform(0, 256));
        });
    }
    return out;
}

// A page that is not in the dataset but shares print with one that is: its frame, border band and
// title block with another page's drawing, or its drawing and frame with another title.
cv::Mat LookAlike(const bookart::PrintedTarget& page, const bookart::PrintedTarget& other, int kind) {
    // Works on a clone, so the dataset's own sheet stays as it was. Both sheets need prints of the
    // same size, because the rectangle and the mask taken from one are applied to the other.
    cv::Mat out = page.print.clone();
    // The smallest rectangle around everything outside the stable mask. Masked pixels that happen
    // to lie within it are replaced too when the drawing is swapped.
    const cv::Rect inside = cv::boundingRect(page.stableMask == 0);
    if (kind == 0) {
        other.print(inside).copyTo(out(inside));  // same surround, another drawing
    } else {
        // Same drawing and frame, the other page's band and title.
        other.print.copyTo(out, page.stableMask != 0);
    }
    return out;
}

// The same look-alike as a child would have it: coloured in the way this run colours pages.
cv::Mat ColouredLookAlike(const bookart::PrintedTarget& page, const bookart::PrintedTarget& other, int kind,
                          Colouring how, cv::RNG& rng) {
    // Copying the struct copies only cv::Mat headers, which share their pixels with the book's
    // page. Each image written to below is therefore replaced by a clone first; without that the
    // copies would paint over the page used for the other frames.
    bookart::PrintedTarget look = page;
    look.print = LookAlike(page, other, kind);
    look.colored = page.colored.clone();
    look.stableMask = page.stableMask.clone();
    const cv::Rect inside = cv::boundingRect(page.stableMask == 0);
    // With another drawing the mask inside the rectangle has to come from the other page as well,
    // so that Colour spares the right print. With another band and title only pixels under the
    // page's own mask change, so its mask still holds.
    if (kind == 0) {
        other.colored(inside).copyTo(look.colored(inside));
        other.stableMask(inside).copyTo(look.stableMask(inside));
    } else {
        other.colored.copyTo(look.colored, page.stableMask != 0);
    }
    return Colour(look, how, rng);
}

// Processor time of the whole process (OpenCV's own threads included): on a loaded machine it says
// more about the cost than the wall clock does.
double CpuMs() {
    // The clock adds up the time of all threads, so with several at work the result can exceed the
    // elapsed time. Only differences between two calls are used. A reading of 2 s and 500000000 ns
    // gives 2500 ms.
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// Returns the exit status, so main can end with "return Usage()".
int Usage() {
    std::cerr
        << "usage: track-sweep [options]   (defaults: the production dataset and tracker settings)\n"
           "  frames:    --width W --height H --trials N --span 0.35,0.75 --no-roll --print --only GROUP\n"
           "             --seed N --colouring book|flood|crayon|partial\n"
           "  features:  --features orb|akaze|brisk|sift --max-features N --threshold T --frame-features N\n"
           "  dataset:   --views 640,320 --tilt-views 50 --tilt-directions N --blur-views 2.5,5 --no-mask\n"
           "             --training N --keep N --training-sides 300,900 --training-blur SIGMA --targets N\n"
           "  detection: --detect-side N --fallback-side N --ratio R --no-print-check\n"
           "             --min-matches N --min-inliers N --min-inlier-ratio R\n"
           "             --fit-candidates N --no-outline --outline-candidates N\n"
           "  output:    --stages --explain-misses --dump DIR --cv-threads N (1: the cost on one core)\n";
    return 2;
}

}  // namespace

// Reads the options, builds the dataset and its models, lists the conditions, then renders and
// detects a number of frames for each. After that come frames in which any detection is false. The
// exit status is 2 for bad options and 0 once the sweep has run, however poor the rates are, so a
// script has to read the printed table.
int main(int argc, char** argv) {
    platform::engine::Log::SetEcho(false);
    DatasetBuildOptions build;
    TrackerOptions options;
    int trials = 40;
    cv::Size frameSize(640, 480);
    bool printed = false;  // plain print instead of the coloured pages
    std::string only;
    // An upper bound: building stops here or at the end of the dataset's list, whichever comes
    // first.
    std::size_t targetCount = 1000;
    double spanLo = 0.35, spanHi = 0.75;
    bool roll = true;
    bool useMask = true;
    bool showStages = false, explainMisses = false;
    std::string dumpDir;
    // Shifts the random streams of the sweep and of the look-alikes. The clutter and blank-sheet
    // frames further down use fixed seeds and do not change with it.
    std::uint64_t seed = 0;
    Colouring colouring = Colouring::Book;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Takes the following argument and moves i past it, so the loop doesn't read the value as
        // an option. With nothing left it throws, and the catch below turns that into a message
        // and the usage.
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
                // at() throws when fewer than two numbers were given, so "--training-sides 300"
                // ends in the usage text. Numbers after the second are ignored.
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
            } else if (a == "--fallback-side") {
                options.fallbackLongSide = std::stoi(next());
            } else if (a == "--frame-features") {
                options.frameFeatures = std::stoi(next());
            } else if (a == "--ratio") {
                options.ratio = std::stof(next());
            } else if (a == "--min-matches") {
                options.minMatches = std::stoi(next());
            } else if (a == "--min-inliers") {
                options.minInliers = std::stoi(next());
            } else if (a == "--min-inlier-ratio") {
                options.minInlierRatio = std::stod(next());
            } else if (a == "--fit-candidates") {
                options.fitCandidates = std::stoi(next());
            } else if (a == "--cv-threads") {
                // Takes effect at once and for the whole process, so it also slows or speeds the
                // building of the dataset, not just detection.
                cv::setNumThreads(std::stoi(next()));
            } else if (a == "--targets") {
                targetCount = std::stoul(next());
            } else if (a == "--span") {
                // Low and high end of the sheet's size in the frame, as fractions of the frame's
                // height.
                const auto v = ParseDoubles(next());
                spanLo = v.at(0);
                spanHi = v.at(1);
            } else if (a == "--no-mask") {
                useMask = false;
            } else if (a == "--no-outline") {
                options.outlineSearch = false;
            } else if (a == "--outline-candidates") {
                options.outlineCandidates = std::stoi(next());
            } else if (a == "--no-print-check") {
                options.printCheck = false;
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
            } else if (a == "--seed") {
                seed = std::stoull(next());
            } else if (a == "--colouring") {
                const auto c = ParseColouring(next());
                if (!c) return Usage();
                colouring = *c;
            } else {
                return Usage();
            }
        } catch (const std::exception& e) {
            std::cerr << e.what() << "\n";
            return Usage();
        }
    }

    const auto book = bookart::Book::Load(bookart::Book::DefaultSource(), 1024);
    // The sweep uses the book's first dataset only.
    const auto& spec = book.Datasets().front();
    DatasetBuilder builder(build);
    std::vector<TargetReference> refs;
    std::vector<const bookart::PrintedTarget*> sheets;
    auto t0 = std::chrono::steady_clock::now();
    for (const auto& name : spec.targets) {
        if (refs.size() >= targetCount) break;
        const auto& t = book.Get(name);
        // Without a mask the dataset is made as a new user makes it: from the book's coloured page,
        // the whole picture taken as print.
        if (useMask) {
            refs.push_back(builder.Build(t.name, t.print, t.printedSize, t.stableMask));
        } else {
            refs.push_back(builder.Build(t.name, t.colored, t.printedSize));
        }
        // Filled in step with refs. Index i therefore means the same target in sheets, in the
        // dataset, in models and in the detector's results, and the counting of wrong detections
        // relies on this. Skipping a target in one list but not the other would turn good
        // detections into wrong ones.
        sheets.push_back(&t);
    }
    // Mean over the targets, not the total. This and the sum of points below have to come before
    // refs is moved into the dataset.
    const double buildMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count() /
        refs.size();
    std::size_t refPoints = 0;
    for (const auto& r : refs) refPoints += r.points.size();
    auto dataset = std::make_shared<const Dataset>(spec.name, build.features, std::move(refs));
    // models owns the objects and candidates only points at them. The pointers survive the growth
    // of the vector because it moves the unique_ptrs, not the models.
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
    // Each row starts from the default SyntheticConditions and set changes just the fields under
    // test, so a row differs from the plain case by those and its tilt alone.
    auto add = [&](std::string group, std::string label, double tilt, auto set) {
        Condition c{std::move(group), std::move(label), tilt, {}};
        set(c.look);
        conditions.push_back(c);
    };
    // For rows that change the pose but not the look.
    auto none = [](SyntheticConditions&) {};
    for (double t : {0.0, 15.0, 30.0, 45.0, 50.0, 55.0, 60.0})
        add("tilt", std::to_string(static_cast<int>(t)) + " deg", t, none);
    for (double o : {0.1, 0.2, 0.3, 0.4, 0.5})
        add("occlusion", std::to_string(static_cast<int>(o * 100)) + " %", 0,
            [o](SyntheticConditions& l) { l.occlusion = o; });
    // std::to_string writes six decimals, so 1.0 becomes "1.000000" and the first three characters
    // give "1.0". The contrast rows keep four characters, as 0.25 needs them.
    for (double b : {1.0, 2.0, 3.0})
        add("blur", "sigma " + std::to_string(b).substr(0, 3), 0,
            [b](SyntheticConditions& l) { l.blurSigma = b; });
    for (double m : {5.0, 10.0, 15.0})
        add("motion", std::to_string(static_cast<int>(m)) + " px, any direction", 0,
            [m](SyntheticConditions& l) { l.motionBlur = m; });
    for (double k : {0.6, 0.4, 0.25})
        add("contrast", "x" + std::to_string(k).substr(0, 4), 0,
            [k](SyntheticConditions& l) { l.contrast = k; });
    for (double g : {0.5, 1.5})
        add("gain", "x" + std::to_string(g).substr(0, 3), 0, [g](SyntheticConditions& l) { l.gain = g; });
    for (double n : {4.0, 8.0})
        add("noise", "sigma " + std::to_string(static_cast<int>(n)), 0,
            [n](SyntheticConditions& l) { l.noiseSigma = n; });
    // What a phone adds, one at a time, then all together.
    auto phone = [](SyntheticConditions& l) {
        // Shared by the "all of the above" row and the mixed rows. It leaves gain, blur, motion,
        // contrast and occlusion alone, so those rows can add their own values to it.
        l.paper = 6;
        l.curl = 0.015;
        l.lightFalloff = 0.35;
        l.shadow = 0.35;
        l.cast = {1.15, 1.0, 0.85};
        l.darkNoise = 8;
        l.noiseSigma = 2;
        l.jpegQuality = 70;
        l.rollingShutter = 4;
    };
    add("camera", "paper grain", 0, [](SyntheticConditions& l) { l.paper = 6; });
    add("camera", "page curl 1.5 %", 0, [](SyntheticConditions& l) { l.curl = 0.015; });
    add("camera", "light falloff and shadow 35 %", 0, [](SyntheticConditions& l) {
        l.lightFalloff = 0.35;
        l.shadow = 0.35;
    });
    add("camera", "colour cast", 0, [](SyntheticConditions& l) { l.cast = {1.25, 1.0, 0.75}; });
    add("camera", "dark: gain 0.5, noise growing in the dark", 0, [](SyntheticConditions& l) {
        l.gain = 0.5;
        l.darkNoise = 10;
    });
    add("camera", "JPEG quality 60", 0, [](SyntheticConditions& l) { l.jpegQuality = 60; });
    add("camera", "rolling shutter 6 px", 0, [](SyntheticConditions& l) { l.rollingShutter = 6; });
    add("camera", "all of the above, milder", 0, phone);
    add("mixed", "tilt 45, occl 20 %, blur 1.5, motion 6, contrast 0.6 + camera", 45,
        [phone](SyntheticConditions& l) {
            phone(l);
            l.occlusion = 0.2;
            l.blurSigma = 1.5;
            l.motionBlur = 6;
            l.contrast = 0.6;
        });
    add("mixed", "tilt 60 + camera", 60, phone);
    add("mixed", "blur 3 + camera", 0, [phone](SyntheticConditions& l) {
        phone(l);
        l.blurSigma = 3;
    });

    // The same intrinsics place the sheets, render the frames and go to the detector, so the
    // figures contain no error from a badly calibrated camera.
    const auto camera = CameraIntrinsics::FromFieldOfView(frameSize, 60);
    SyntheticCamera synth(camera, 7 + seed);
    TargetDetector detector(options);
    detector.SetTargets(candidates);
    std::printf("%-10s %-46s %9s %9s %9s %9s %8s %8s %8s %8s %8s\n", "group", "condition", "found %", "wrong",
                "err px", "det ms", "feat ms", "match ms", "check ms", "cpu ms", "outl ms");
    int totalWrong = 0;
    for (std::size_t ci = 0; ci < conditions.size(); ++ci) {
        const auto& c = conditions[ci];
        // The seeds below depend on the row's place in the full list, not on how many rows ran. A
        // group picked with --only therefore gets the same poses and colours as in a complete
        // sweep.
        if (!only.empty() && c.group != only) continue;
        // Poses and colours draw from separate streams, so switching the colouring or using
        // --print leaves the poses as they were and runs can be compared frame by frame. The
        // factor keeps runs apart: row 3 with seed 2 starts from 1000 + 3 + 200006 = 201009.
        cv::RNG rng(1000 + ci + seed * 100003);
        cv::RNG colourRng(77 + ci + seed * 100003);
        int found = 0, wrong = 0;
        // One slot for each stage value the detector can report. The value is used as an index, so
        // a new stage needs a larger vector here and a higher bound in the loop that prints it.
        std::vector<int> stageCount(9, 0);
        double trueVotes = 0;
        double err = 0, ms = 0, featMs = 0, matchMs = 0, verifyMs = 0, cpuMs = 0, outlineMs = 0;
        for (int trial = 0; trial < trials; ++trial) {
            // Goes round the sheets in turn. With 12 sheets and 40 trials the first four are shown
            // four times and the others three times.
            const std::size_t page = static_cast<std::size_t>(trial) % sheets.size();
            const auto& sheet = *sheets[page];
            SyntheticTarget target{
                printed ? sheet.print : Colour(sheet, colouring, colourRng), sheet.printedSize, {}};
            // A pose that keeps the whole sheet in view, 35 to 75 % of the frame's height across.
            Quad truth{};
            // Draws poses until one fits the frame. After 200 failures the last pose is used as it
            // is. The corners found here are those of a flat sheet and serve only this test; the
            // truth is worked out again below.
            for (int attempt = 0; attempt < 200; ++attempt) {
                const double span = rng.uniform(spanLo, spanHi) * frameSize.height;
                // The pinhole relation solved for distance, using the sheet's longer side. With fy
                // = 500, a side of 1 and a span of 0.5 on a 480-pixel frame, that is 500 * 1 /
                // 240, about 2.08. Tilt and offset come on top, so the span is nominal.
                const double distance =
                    camera.fy * std::max(sheet.printedSize.width, sheet.printedSize.height) / span;
                // At this distance the frame shows distance * width / fx across. Halved and
                // multiplied by 0.4, the sheet's centre strays at most a fifth of the frame's
                // width from the middle, and likewise for the height.
                const cv::Vec2d offset(rng.uniform(-0.4, 0.4) * distance * frameSize.width / camera.fx / 2,
                                       rng.uniform(-0.4, 0.4) * distance * frameSize.height / camera.fy / 2);
                target.pose = TargetPose::Facing(distance, c.tilt, rng.uniform(0.0, 360.0),
                                                 roll ? rng.uniform(-180.0, 180.0) : 0.0, offset);
                truth = SyntheticCamera::CornersOf(camera, target);
                bool inside = true;
                // All four corners must lie inside with a margin of a few pixels; one outside
                // rejects the pose.
                for (const auto& p : truth)
                    inside = inside && p.x > 4 && p.y > 4 && p.x < frameSize.width - 5 &&
                             p.y < frameSize.height - 5;
                if (inside) break;
            }
            SyntheticShot shot{{target}, c.look};
            shot.conditions.motionAngle = rng.uniform(0.0, 180.0);
            // The truth of a bowed page or a skewed read-out is where the corners land in the image.
            truth = SyntheticCamera::CornersOf(camera, target, c.look, frameSize.height);
            // The second argument differs for each row and trial as long as there are at most 1000
            // trials: row 2, trial 5 gives 2005.
            cv::Mat frame = synth.Render(shot, trial + static_cast<int>(ci) * 1000), grey;
            if (!dumpDir.empty()) {
                cv::imwrite(
                    dumpDir + "/" + c.group + std::to_string(ci) + "_" + std::to_string(trial) + ".png",
                    frame);
            }
            cv::cvtColor(frame, grey, cv::COLOR_BGR2GRAY);
            // Both clocks cover Detect alone. Colouring, rendering, writing the dump and the
            // conversion to grey stay outside them.
            const auto start = std::chrono::steady_clock::now();
            const double cpuStart = CpuMs();
            const auto detections = detector.Detect(grey, camera, {}, {}, 4, frame);
            cpuMs += CpuMs() - cpuStart;
            ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            featMs += detector.LastTiming().features;
            matchMs += detector.LastTiming().matching;
            verifyMs += detector.LastTiming().verification;
            outlineMs += detector.LastTiming().outline;
            // The stages and votes are those of the Detect call just made and are indexed by
            // target. Only the entry of the sheet on show is counted, so the other targets don't
            // blur the picture.
            ++stageCount[static_cast<int>(detector.LastStages()[page])];
            trueVotes += detector.LastVotes()[page];
            bool ok = false;
            for (const auto& d : detections) {
                // Each detection of another target counts, so one frame can add several to this
                // column and still be found.
                if (d.target != page) {
                    ++wrong;
                    continue;
                }
                const Quad& q = d.alignment.corners;
                double e = 0;
                // The worst corner decides, not the mean: corners off by 1, 1, 1 and 6 pixels give
                // 6. Corners are compared in their order, so a sheet detected in the right place
                // but turned by a quarter is far off.
                for (int k = 0; k < 4; ++k) e = std::max(e, cv::norm(q[k] - truth[k]));
                // Less than 5 pixels counts as found. The right target placed less exactly counts
                // as neither found nor wrong, so the two columns don't have to add up to the
                // trials.
                if (e < 5) {
                    ok = true;
                    err += e;
                }
            }
            found += ok;
            if (ok && explainMisses) {
                // Repeats the print comparison for each detection in the frame, the wrong ones
                // included, to show by how many cells it was accepted.
                for (const auto& d : detections) {
                    const auto r = PrintCheck::Compare(grey, *models[d.target], d.alignment.homography, 256,
                                                       {}, d.alignment.bend, frame);
                    std::printf("  found %zu: cells %d agreeing %d contradicting %d colourable %d/%d\n",
                                d.target, r.cells, r.agreeing, r.contradicting, r.colourableContradicting,
                                r.colourableCells);
                }
            }
            if (!ok && explainMisses) {
                // Would the alignment work from the true fit?
                const cv::Matx33d trueFit =
                    TargetGeometry::HomographyFromPose(camera, target.pose, target.printedSize);
                // If the alignment succeeds from here, the miss points to the steps that should
                // have supplied a starting fit. If it fails even from here, a better start would
                // not have helped.
                const auto a = SheetAligner::Align(grey, *models[page], trueFit, options);
                // The string built for the message is a temporary, and its c_str() stays valid
                // only because it lives until the printf call ends.
                std::printf("  miss: trial %d page %zu stage %d votes %d; from the truth: %s\n", trial, page,
                            static_cast<int>(detector.LastStages()[page]), detector.LastVotes()[page],
                            a ? ("aligned " + std::to_string(a->framePoints.size()) + " distinct " +
                                 std::to_string(a->distinctPoints))
                                    .c_str()
                              : "fails");
                const auto print = PrintCheck::Compare(grey, *models[page], trueFit, 256, {}, {}, frame);
                std::printf(
                    "    print from the truth: cells %d agreeing %d contradicting %d colourable %d/%d\n",
                    print.cells, print.agreeing, print.contradicting, print.colourableContradicting,
                    print.colourableCells);
                // Compares the print once more with the softening estimated from this frame. Set
                // beside the plain comparison above, it shows whether smear is what made the cells
                // disagree. An empty estimate leaves nothing to add.
                const cv::Mat soft = SheetAligner::Softening(grey, *models[page], trueFit);
                if (!soft.empty()) {
                    const auto smeared =
                        PrintCheck::Compare(grey, *models[page], trueFit, 256, soft, {}, frame);
                    std::printf(
                        "    smeared from the truth (%dx%d): cells %d agreeing %d contradicting %d "
                        "colourable %d/%d\n",
                        soft.cols, soft.rows, smeared.cells, smeared.agreeing, smeared.contradicting,
                        smeared.colourableContradicting, smeared.colourableCells);
                }
                std::printf("    truth:");
                for (const auto& p : truth) std::printf(" (%.0f %.0f)", p.x, p.y);
                std::printf("\n");
                // Uses the detector's own limits, so the list shows whether the sheet's true
                // corners were among the outlines on offer.
                for (const auto& q : OutlineFinder::Find(grey, options.outlineMinArea,
                                                         static_cast<std::size_t>(options.outlineQuads))) {
                    std::printf("    outline:");
                    for (const auto& p : q) std::printf(" (%.0f %.0f)", p.x, p.y);
                    std::printf("\n");
                }
            }
        }
        totalWrong += wrong;
        // The corner error is averaged over found frames only and shown as 0 when there are none,
        // so read it together with the rate. The times are averaged over all trials, misses
        // included.
        std::printf("%-10s %-46s %8.0f%% %9d %9.2f %9.1f %8.1f %8.1f %8.1f %8.1f %8.1f\n", c.group.c_str(),
                    c.label.c_str(), 100.0 * found / trials, wrong, found ? err / found : 0.0, ms / trials,
                    featMs / trials, matchMs / trials, verifyMs / trials, cpuMs / trials, outlineMs / trials);
        if (showStages) {
            std::printf("           votes %.0f; stages:", trueVotes / trials);
            for (int s = 0; s < 9; ++s) std::printf(" %d", stageCount[s]);
            std::printf("\n");
        }
        // Makes each row appear as soon as it is ready, also when the output goes to a file or a
        // pipe.
        std::fflush(stdout);
    }

    // Frames with no target of the dataset: clutter only, and a sheet that is not in the dataset.
    if (only.empty() || only == "false") {
        // No row above belongs to the group "false", so --only false skips the whole sweep and
        // runs just these checks.
        int falseFound = 0;
        const auto& stranger = book.Get("card03-car");
        for (int trial = 0; trial < trials; ++trial) {
            SyntheticCamera clutter(camera, 500 + static_cast<std::uint64_t>(trial));
            SyntheticShot shot;
            // Odd trials show the stranger, each time tilted in another direction; even ones show
            // clutter alone.
            if (trial % 2 == 1) {
                shot.targets.push_back(
                    {stranger.print, stranger.printedSize, TargetPose::Facing(2.0, 20, trial * 40.0)});
            }
            const cv::Mat frame = clutter.Render(shot, trial);
            cv::Mat grey;
            cv::cvtColor(frame, grey, cv::COLOR_BGR2GRAY);
            // Nothing in these frames belongs to the dataset, so each detection is a false one,
            // whatever its target or position.
            falseFound += static_cast<int>(detector.Detect(grey, camera, {}, {}, 4, frame).size());
        }
        std::printf("%-10s %-46s %9s %9d\n", "false", "clutter, or a card not in the dataset", "-",
                    falseFound);
        totalWrong += falseFound;
        // Paper with no print of a target on it: what an outline alone would take for a page.
        int paperFound = 0;
        for (int trial = 0; trial < trials; ++trial) {
            SyntheticCamera clutter(camera, 900 + static_cast<std::uint64_t>(trial));
            cv::Mat paper(sheets.front()->print.size(), CV_8UC3, cv::Scalar(240, 242, 245));
            if (trial % 2 == 1) {
                cv::rectangle(paper, {paper.cols / 12, paper.rows / 12},
                              {paper.cols * 11 / 12, paper.rows * 11 / 12}, cv::Scalar(30, 30, 30),
                              std::max(2, paper.cols / 50));
            }
            SyntheticShot shot;
            // Every third frame is blurred while the drawn frame alternates, so any six trials in
            // a row hold both kinds of sheet, sharp and blurred.
            shot.conditions.blurSigma = trial % 3 == 2 ? 2.5 : 0;
            shot.targets.push_back({paper, sheets.front()->printedSize,
                                    TargetPose::Facing(2.0, trial % 5 * 10.0, trial * 40.0)});
            const cv::Mat frame = clutter.Render(shot, trial);
            cv::Mat grey;
            cv::cvtColor(frame, grey, cv::COLOR_BGR2GRAY);
            paperFound += static_cast<int>(detector.Detect(grey, camera, {}, {}, 4, frame).size());
        }
        std::printf("%-10s %-46s %9s %9d\n", "false", "a blank sheet, or one with a frame drawn", "-",
                    paperFound);
        totalWrong += paperFound;
        // Look-alikes of the dataset's pages, each sharing print with one of them; sharp, then blurred
        // and smeared, where the lines that tell them apart fade.
        for (int soft = 0; soft < 4; ++soft) {
            int lookAlikeFound = 0, lookAlikes = 0;
            // Started afresh for each of the four passes, so the sharp, blurred and smeared passes
            // see the same poses and differ only in softness. In the coloured pass the colouring
            // may draw from this stream too, and the poses then differ.
            cv::RNG rng(99 + seed * 100003);
            for (int trial = 0; trial < trials; ++trial) {
                const std::size_t page = static_cast<std::size_t>(trial) % sheets.size();
                // The partner moves on by one each time all sheets have been shown. With 10
                // sheets, trial 3 pairs sheet 3 with 4, and trial 13 pairs it with 5. From trial
                // 90 the sum comes back to the sheet itself, which the next test skips.
                const std::size_t other =
                    (page + 1 + static_cast<std::size_t>(trial / static_cast<int>(sheets.size()))) %
                    sheets.size();
                if (sheets[page]->kind != bookart::TargetKind::Page ||
                    sheets[other]->kind != bookart::TargetKind::Page || other == page)
                    continue;
                // Skipped pairs are not frames, so this can be lower than the number of trials. It
                // is printed beside the false detections as their base.
                ++lookAlikes;
                SyntheticCamera view(camera, 700 + seed + static_cast<std::uint64_t>(trial));
                SyntheticShot shot;
                shot.conditions.blurSigma = soft == 1 ? 2.5 : 0;
                shot.conditions.motionBlur = soft == 2 ? 10 : 0;
                shot.conditions.motionAngle = trial * 37.0;
                shot.targets.push_back(
                    {soft == 3 ? ColouredLookAlike(*sheets[page], *sheets[other], trial % 2, colouring, rng)
                               : LookAlike(*sheets[page], *sheets[other], trial % 2),
                     {1.f, 1.f},
                     TargetPose::Facing(2.0, rng.uniform(0.0, 45.0), rng.uniform(0.0, 360.0),
                                        rng.uniform(-180.0, 180.0))});
                const cv::Mat frame = view.Render(shot, trial);
                cv::Mat grey;
                cv::cvtColor(frame, grey, cv::COLOR_BGR2GRAY);
                const auto wrongs = detector.Detect(grey, camera, {}, {}, 4, frame);
                lookAlikeFound += static_cast<int>(wrongs.size());
                // Only frames with a false detection are written here, in grey, whereas the sweep
                // above dumps each of its frames in colour.
                if (!wrongs.empty() && !dumpDir.empty())
                    cv::imwrite(
                        dumpDir + "/lookalike" + std::to_string(soft) + "_" + std::to_string(trial) + ".png",
                        grey);
                if (explainMisses) {
                    for (const auto& d : wrongs) {
                        // Repeats the comparison without any softening. "refused" therefore means
                        // that this plain check turns the print down, although the detector
                        // reported the target.
                        const auto r = PrintCheck::Compare(grey, *models[d.target], d.alignment.homography,
                                                           256, {}, d.alignment.bend, frame);
                        std::printf(
                            "  look-alike (%s) of %zu taken for %zu: cells %d agreeing %d contradicting %d "
                            "colourable "
                            "%d/%d %s\n",
                            trial % 2 ? "another band and title" : "another drawing", page, d.target, r.cells,
                            r.agreeing, r.contradicting, r.colourableContradicting, r.colourableCells,
                            PrintCheck::Agrees(r) ? "agrees" : "refused");
                    }
                }
            }
            const char* label = soft == 0   ? "look-alike pages (shared surround or drawing)"
                                : soft == 1 ? "look-alike pages, blurred sigma 2.5"
                                : soft == 2 ? "look-alike pages, smeared 10 px"
                                            : "look-alike pages, coloured in";
            std::printf("%-10s %-46s %9s %9d   (of %d frames)\n", "false", label, "-", lookAlikeFound,
                        lookAlikes);
            totalWrong += lookAlikeFound;
        }
    }
    // Adds the wrong targets of the sweep to the false detections of the checks that ran, so the
    // sum depends on --only and --trials.
    std::printf("\nwrong or false detections in all: %d\n", totalWrong);
    return 0;
}
