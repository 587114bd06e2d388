/*
 * Turns the text of a camera option into a choice, and a choice into a source of frames that has
 * been tried out. Parse fills in a CameraChoice; MakeSource builds the matching source, reads one
 * frame through TryOpen and wraps it in a WatchedSource, or falls back to the demo. The wrapper
 * forwards its calls to the inner source and adds replay and logging in Read alone, where its two
 * state fields change.
 */
#include "app/CameraChoice.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <opencv2/imgcodecs.hpp>

#include "app/DemoCamera.h"
#include "platform/ar/ImageFolderFrameSource.h"
#include "platform/ar/SyntheticCamera.h"
#include "platform/ar/VideoFrameSource.h"
#include "platform/ar/WebcamFrameSource.h"
#include "platform/engine/Application.h"
#include "platform/engine/Log.h"
#include "platform/services/CameraDevices.h"

namespace zorp {

using platform::engine::Log;
namespace ar = platform::ar;
namespace fs = std::filesystem;

namespace {

// The book's generated coloured pages: in the build folder the binary is in (or above it), else in
// the packaged assets.

// Says when a live source stops giving frames and when it comes back, and plays a video or an
// image folder over again from the start when it ends, so the AR scene always has a picture.
class WatchedSource : public ar::FrameSource {
  public:
    WatchedSource(std::shared_ptr<ar::FrameSource> inner, bool replay)
        : inner_(std::move(inner)), replay_(replay) {}

    bool Open() override { return inner_->Open(); }
    void Close() override { inner_->Close(); }
    bool IsOpen() const override { return inner_->IsOpen(); }
    // `misses_` counts failed reads in a row and any frame sets it back to 0. `failing_` is true
    // only after an outage has been reported, so short gaps leave no line in the log.
    bool Read(cv::Mat& frame) override {
        if (inner_->Read(frame)) {
            if (failing_) Log::Info("AR camera: " + inner_->Describe() + " gives frames again");
            failing_ = false;
            misses_ = 0;
            return true;
        }
        // The restart is tried only on the first miss in a row, so a file that cannot be opened
        // again is not reopened in every frame. A failed restart counts once here and once below.
        if (replay_ && misses_ == 0) {
            ++misses_;
            inner_->Close();
            if (inner_->Open() && inner_->Read(frame)) {
                misses_ = 0;
                return true;
            }
        }
        // The test is for equality, so a long outage is reported once and not in every frame after
        // the thirtieth miss.
        if (++misses_ == kMissesToReport) {
            failing_ = true;
            Log::Error("AR camera: " + inner_->Describe() + " stopped giving frames; the last picture stays");
        }
        return false;
    }
    ar::CameraIntrinsics Intrinsics() const override { return inner_->Intrinsics(); }
    std::string Describe() const override { return inner_->Describe(); }

  private:
    static constexpr int kMissesToReport = 30;  // half a second of frames
    std::shared_ptr<ar::FrameSource> inner_;
    bool replay_;
    bool failing_ = false;
    int misses_ = 0;
};

// Reads a real frame because a device can open and still deliver nothing; an empty picture counts
// as a failure too. Once opened, the source is closed again whatever the result.
bool TryOpen(ar::FrameSource& source) {
    if (!source.Open()) return false;
    cv::Mat frame;
    const bool read = source.Read(frame) && !frame.empty();
    source.Close();
    if (!read) Log::Error("AR camera: " + source.Describe() + " opened but gave no frame");
    return read;
}

}  // namespace

std::optional<CameraChoice> CameraChoice::Parse(const std::string& value, std::string& error) {
    CameraChoice choice;
    // The first colon splits, so a path may contain more of them. Without one, substr takes the
    // whole value as the kind.
    const auto colon = value.find(':');
    const std::string kind = value.substr(0, colon);
    // The test is needed because npos + 1 wraps to 0, which would make the whole value the rest.
    const std::string rest = colon == std::string::npos ? "" : value.substr(colon + 1);
    if (kind == "webcam") {
        choice.kind = Kind::Webcam;
        if (colon != std::string::npos) {
            const char* end = rest.data() + rest.size();
            auto [at, failed] = std::from_chars(rest.data(), end, choice.device);
            // Refuses "webcam:", "webcam:1x" and "webcam:-1"; plain "webcam" skips this and keeps
            // device 0.
            if (rest.empty() || failed != std::errc() || at != end || choice.device < 0) {
                error = "bad webcam number in --camera " + value;
                return std::nullopt;
            }
        }
        return choice;
    }
    if ((kind == "video" || kind == "images") && colon != std::string::npos && !rest.empty()) {
        choice.kind = kind == "video" ? Kind::Video : Kind::Images;
        choice.path = rest;
        return choice;
    }
    if (kind == "demo" && colon == std::string::npos) {
        choice.kind = Kind::Demo;
        return choice;
    }
    error = "bad value for --camera: " + value + " (webcam[:N], video:FILE, images:DIR or demo)";
    return std::nullopt;
}

// Gives a source even when the page picture is missing: the script then returns a shot without
// targets for each frame.
std::shared_ptr<ar::FrameSource> CameraChoice::MakeDemoSource() {
    if (auto demo = Project::DemoCamera::Make()) return demo;
    Log::Warning("AR camera: no coloured page of the book found; the demo shows an empty table");
    auto source =
        std::make_shared<ar::SyntheticCamera>(ar::CameraIntrinsics::FromFieldOfView({960, 720}, 60), 7);
    source->SetScript([](int) { return ar::SyntheticShot{}; });
    return source;
}

std::shared_ptr<ar::FrameSource> CameraChoice::Watch(std::shared_ptr<ar::FrameSource> source, bool replay) {
    return std::make_shared<WatchedSource>(std::move(source), replay);
}

// Does not return null: a source that fails its trial is replaced by the demo. The demo sources
// are returned without a trial or a wrapper.
std::shared_ptr<ar::FrameSource> CameraChoice::MakeSource(const CameraChoice& choice) {
    std::shared_ptr<ar::FrameSource> source;
    switch (choice.kind) {
        case Kind::Default:
            // Only probe a webcam the system lists: probing nothing costs every capture back end a try.
            if (!platform::services::CameraDevices::Names().empty()) {
                auto webcam = std::make_shared<ar::WebcamFrameSource>(0);
                if (TryOpen(*webcam)) {
                    Log::Info("AR camera: " + webcam->Describe());
                    return Watch(webcam, false);
                }
            }
            Log::Info("AR camera: no webcam opens; using the demo camera");
            return MakeDemoSource();
        case Kind::Webcam:
            source = std::make_shared<ar::WebcamFrameSource>(choice.device);
            break;
        case Kind::Video:
            source = std::make_shared<ar::VideoFrameSource>(choice.path);
            break;
        case Kind::Images:
            source = std::make_shared<ar::ImageFolderFrameSource>(choice.path);
            break;
        case Kind::Demo:
            Log::Info("AR camera: the demo camera");
            return MakeDemoSource();
    }
    // `source` is set here, because the Default and Demo cases have already returned.
    if (TryOpen(*source)) {
        Log::Info("AR camera: " + source->Describe());
        // Videos and image folders come to an end and are replayed; a webcam is live and is only
        // watched.
        return Watch(source, choice.kind != Kind::Webcam);
    }
    Log::Error("AR camera: " + source->Describe() + " does not give frames; using the demo camera");
    return MakeDemoSource();
}

}  // namespace zorp
