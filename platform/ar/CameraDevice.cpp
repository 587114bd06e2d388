/*
 * Moves pictures from a frame source to the rest of AR, with all its state in one object made on
 * first use. Start opens the source and puts PullFrame on the frame loop; each pull reads, checks
 * and converts a frame, fills the texture and last calls the tracker, which gets the unconverted
 * picture. Stop closes the source but leaves the hook in place, which is why PullFrame tests the
 * active flag itself.
 */
#include "platform/ar/CameraDevice.h"

#include <cstring>
#include <opencv2/imgproc.hpp>
#include <string>

#include "platform/ar/ImageTracker.h"
#include "platform/ar/TrackerManager.h"
#include "platform/engine/FrameLoop.h"
#include "platform/engine/Log.h"

namespace platform::ar {
namespace {

// Early in the Input phase: input handlers of the same frame already see the new poses.
constexpr int kPullOrder = -1000;

struct State {
    std::shared_ptr<FrameSource> source;
    bool active = false;
    cv::Mat frame;
    cv::Mat incoming;
    cv::Mat rgb;
    std::string frameProblem;  // why the last frame was refused
    std::uint64_t frames = 0;
    std::shared_ptr<engine::Texture2D> texture;
    CameraDevice::FocusMode focus = CameraDevice::FocusMode::Normal;
    engine::HookId hook = 0;
    std::uint64_t generation = ~0ull;

    void Clear() {
        // A reset drops the source without a call to Stop, so it has to be closed here.
        if (source && source->IsOpen()) source->Close();
        source.reset();
        active = false;
        frame.release();
        incoming.release();
        frameProblem.clear();
        frames = 0;
        texture.reset();
        focus = CameraDevice::FocusMode::Normal;
        hook = 0;
    }
};

State& S() {
    static State* state = [] {
        auto* created = new State();
        engine::FrameLoop::Get().OnReset([created] { created->Clear(); });
        return created;
    }();
    return *state;
}

// Adds the pull once per frame-loop generation. An id from an earlier generation counts as stale
// and is replaced, so starting and stopping repeatedly does not pull twice a frame.
void EnsureHook() {
    State& s = S();
    auto& loop = engine::FrameLoop::Get();
    if (s.hook != 0 && s.generation == loop.Generation()) return;
    s.generation = loop.Generation();
    s.hook = loop.Add(
        engine::Phase::Input, [] { CameraDevice::PullFrame(); }, kPullOrder);
}

}  // namespace

void CameraDevice::SetFrameSource(std::shared_ptr<FrameSource> source) {
    // Comes first so that a running camera closes the old source while it is still held. The new
    // one stays unopened until Start.
    Stop();
    S().source = std::move(source);
}

std::shared_ptr<FrameSource> CameraDevice::Source() {
    return S().source;
}

bool CameraDevice::Start() {
    State& s = S();
    if (s.active) return true;
    if (!s.source) {
        engine::Log::Warning("Camera device has no frame source");
        return false;
    }
    if (!s.source->IsOpen() && !s.source->Open()) {
        engine::Log::Error("Camera device could not open " + s.source->Describe());
        return false;
    }
    // Set only once the source is open, so a failed Start leaves the device inactive and can be
    // tried again.
    s.active = true;
    EnsureHook();
    return true;
}

void CameraDevice::Stop() {
    State& s = S();
    if (!s.active) return;
    s.active = false;
    if (s.source && s.source->IsOpen()) s.source->Close();
}

bool CameraDevice::IsActive() {
    return S().active;
}

CameraIntrinsics CameraDevice::Intrinsics() {
    State& s = S();
    return s.source ? s.source->Intrinsics() : CameraIntrinsics{};
}

const cv::Mat& CameraDevice::Frame() {
    return S().frame;
}

std::uint64_t CameraDevice::FrameCount() {
    return S().frames;
}

std::shared_ptr<engine::Texture2D> CameraDevice::Texture() {
    State& s = S();
    if (!s.texture) {
        // PullFrame later resizes this same object, so whoever fetched it early need not fetch it
        // again.
        s.texture = std::make_shared<engine::Texture2D>(1, 1, engine::TextureFormat::RGB24, false);
        s.texture->SetWrapMode(engine::TextureWrapMode::Clamp);
    }
    return s.texture;
}

bool CameraDevice::SetFocusMode(FocusMode mode) {
    S().focus = mode;
    return true;
}

CameraDevice::FocusMode CameraDevice::GetFocusMode() {
    return S().focus;
}

void CameraDevice::PullFrame() {
    State& s = S();
    if (!s.active || !s.source) return;
    if (!s.source->Read(s.incoming) || s.incoming.empty()) return;
    // Checked before anything is copied: a frame the tracker cannot take (a huge one above all)
    // would cost a texture of its size first. Said once while the same problem lasts.
    if (std::string problem = ImageTracker::FrameProblem(s.incoming); !problem.empty()) {
        if (problem != s.frameProblem)
            engine::Log::Warning("Camera device: frame of " + s.source->Describe() + " ignored: " + problem);
        s.frameProblem = std::move(problem);
        return;
    }
    // A good frame ends the run of a problem; if the same one comes back, it is logged again.
    s.frameProblem.clear();
    s.frame = s.incoming;
    ++s.frames;
    const int conversion = s.frame.channels() == 1   ? cv::COLOR_GRAY2RGB
                           : s.frame.channels() == 4 ? cv::COLOR_BGRA2RGB
                                                     : cv::COLOR_BGR2RGB;
    cv::cvtColor(s.frame, s.rgb, conversion);
    auto texture = Texture();
    if (texture->Width() != s.rgb.cols || texture->Height() != s.rgb.rows) {
        texture->Reinitialize(s.rgb.cols, s.rgb.rows, engine::TextureFormat::RGB24, false);
    }
    // Row for row: texture row 0 is the frame's top row.
    auto bytes = texture->RawData();
    // Three bytes a pixel, packed: a row of 640 pixels takes 1920 bytes. The source address comes
    // from the Mat row by row, so its own row stride is respected.
    const std::size_t rowBytes = static_cast<std::size_t>(s.rgb.cols) * 3;
    for (int y = 0; y < s.rgb.rows; ++y) std::memcpy(bytes.data() + rowBytes * y, s.rgb.ptr(y), rowBytes);
    texture->Apply(false);
    // The texture is up to date by now, so whatever the tracker sets off sees the picture that its
    // poses belong to.
    TrackerManager::GetObjectTracker().ProcessFrame(s.frame, s.source->Intrinsics());
}

}  // namespace platform::ar
