// Runs the image tracker over frames and prints one JSON line per frame:
//   {"frame":0,"targets":[{"name":"...","status":"Tracked","corners":[[x,y],[x,y],[x,y],[x,y]]},...]}
// Corners are frame pixels (top left, top right, bottom right, bottom left of the sheet), null
// without a pose.
#include <charconv>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/ar/Dataset.h"
#include "platform/ar/ImageFolderFrameSource.h"
#include "platform/ar/ImageTracker.h"
#include "platform/ar/VideoFrameSource.h"
#include "platform/ar/WebcamFrameSource.h"
#include "platform/engine/Log.h"

using namespace platform::ar;

namespace {

// Always returns 2, so a caller can end with `return Usage();`. In main, 2 stands for a bad
// command line and 1 for a failure while loading, opening or reading.
int Usage() {
    std::cerr << "usage: track --dataset NAME|FILE.xml [--dataset ...] [--folder DIR]\n"
                 "             (--image FILE | --images DIR | --video FILE|PATTERN | --webcam N)\n"
                 "             [--fov DEGREES] [--max-targets N] [--frames N]\n";
    return 2;
}

// The whole text as a number, or an error that names the flag.
template <class T>
T Number(const std::string& flag, const std::string& text) {
    T value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character that doesn't fit, so the end check is what rejects
    // trailing text: "12abc" stops at "a", and "5.5" read as an int stops at ".".
    if (error != std::errc{} || end != text.data() + text.size() || text.empty())
        throw std::runtime_error("bad value '" + text + "' for " + flag);
    return value;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> datasets;
    std::string folder, image, images, video;
    int webcam = -1, maxTargets = 4, frames = -1;
    double fov = 60;
    try {
        for (int i = 1; i < argc; ++i) {
            const std::string a = argv[i];
            // Moves the loop's own i onto the value, so the ++i of the loop then lands on the next
            // flag. The value is taken as it stands, even if it starts with "--".
            auto next = [&]() -> std::string {
                if (i + 1 >= argc) throw std::runtime_error("missing value for " + a);
                return argv[++i];
            };
            if (a == "--dataset")
                datasets.push_back(next());
            else if (a == "--folder")
                folder = next();
            else if (a == "--image")
                image = next();
            else if (a == "--images")
                images = next();
            else if (a == "--video")
                video = next();
            else if (a == "--webcam")
                webcam = Number<int>(a, next());
            else if (a == "--fov")
                fov = Number<double>(a, next());
            else if (a == "--max-targets")
                maxTargets = Number<int>(a, next());
            else if (a == "--frames")
                frames = Number<int>(a, next());
            else {
                std::cerr << "track: unknown flag '" << a << "'\n";
                return Usage();
            }
        }
    } catch (const std::exception& e) {
        std::cerr << "track: " << e.what() << "\n";
        return Usage();
    }
    // Each bool adds 0 or 1, so exactly one source must be given: --image with --webcam 0 makes 2
    // and is refused. A negative webcam number counts as no webcam.
    const int sources = !image.empty() + !images.empty() + !video.empty() + (webcam >= 0);
    if (datasets.empty() || sources != 1) return Usage();
    // Outside this range no pinhole camera gives a pose.
    if (!(fov >= 1 && fov <= 179)) {
        std::cerr << "track: --fov must be between 1 and 179 degrees\n";
        return 2;
    }
    if (maxTargets < 1) {
        std::cerr << "track: --max-targets must be at least 1\n";
        return 2;
    }

    // Log lines go to stderr so that stdout is only JSON.
    platform::engine::Log::SetEcho(false);
    platform::engine::Log::Capture capture;
    // Prints the captured lines and clears them, so no line is printed twice. Call it before
    // leaving main, or the reason for a failure stays in the capture.
    auto flushLog = [&] {
        for (const auto& line : capture.Lines()) std::cerr << line << "\n";
        capture.Clear();
    };

    ImageTracker tracker;
    tracker.SetMaxSimultaneousTargets(maxTargets);
    for (const auto& name : datasets) {
        auto dataset = Dataset::Load(name, folder);
        if (!dataset) {
            flushLog();
            return 1;
        }
        tracker.Activate(dataset);
    }
    std::unique_ptr<FrameSource> source;
    // Keeps the concrete type for the Skipped() check at the end. It doesn't own the object:
    // source does, and moving the unique_ptr leaves the address unchanged.
    ImageFolderFrameSource* folderSource = nullptr;
    if (!image.empty() || !images.empty()) {
        auto folderFrames = std::make_unique<ImageFolderFrameSource>(image.empty() ? images : image, fov);
        folderSource = folderFrames.get();
        source = std::move(folderFrames);
    } else if (!video.empty())
        source = std::make_unique<VideoFrameSource>(video, fov);
    else
        source = std::make_unique<WebcamFrameSource>(webcam, cv::Size(1280, 720), fov);
    if (!source->Open()) {
        flushLog();
        return 1;
    }
    tracker.Start();
    cv::Mat frame;
    int index = 0;
    try {
        // The limit is tested before Read, so no extra frame is taken from the source: with
        // --frames 3, indices 0 to 2 are read and the loop ends at 3. A negative limit runs until
        // Read returns false.
        for (; (frames < 0 || index < frames) && source->Read(frame); ++index) {
            // Set once, after the first Read and before the first ProcessFrame, so that no frame
            // is processed without them.
            if (index == 0) tracker.SetIntrinsics(source->Intrinsics());
            tracker.ProcessFrame(frame);
            // ordered_json keeps the keys in insertion order; plain json would sort them and put
            // "corners" before "name".
            nlohmann::ordered_json line;
            line["frame"] = index;
            // Set even when there are no targets, so that such a frame prints [] and the key is
            // still there.
            line["targets"] = nlohmann::ordered_json::array();
            for (const auto& t : tracker.Targets()) {
                nlohmann::ordered_json target;
                target["name"] = t.name;
                target["status"] = std::string(ToString(t.status));
                if (t.hasPose) {
                    target["corners"] = nlohmann::ordered_json::array();
                    for (const auto& c : t.corners) target["corners"].push_back({c.x, c.y});
                } else {
                    target["corners"] = nullptr;
                }
                line["targets"].push_back(target);
            }
            // Each line goes out whole at once, so a later failure keeps it.
            std::cout << line.dump() << std::endl;
            flushLog();
        }
    } catch (const std::exception& e) {
        // index still names the frame that failed, because ++index runs only after a complete
        // pass.
        flushLog();
        std::cerr << "track: frame " << index << ": " << e.what() << "\n";
        return 1;
    }
    flushLog();
    if (index == 0) {
        std::cerr << "track: no frame could be read from " << source->Describe() << "\n";
        return 1;
    }
    // Unreadable images don't stop the run: the lines for the others are already printed, and only
    // the exit code turns to 1. The pointer is null for video and webcam.
    if (folderSource && folderSource->Skipped() > 0) {
        std::cerr << "track: " << folderSource->Skipped() << " image(s) could not be read\n";
        return 1;
    }
    return 0;
}
