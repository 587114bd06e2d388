#include "platform/ar/ImageTracker.h"

#include <algorithm>
#include <atomic>
#include <deque>
#include <map>
#include <mutex>
#include <opencv2/calib3d.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/video/tracking.hpp>
#include <optional>

#include "platform/ar/QuadCheck.h"
#include "platform/ar/SheetAligner.h"
#include "platform/async/ThreadPool.h"
#include "platform/engine/Log.h"

namespace platform::ar {
namespace {

const cv::Size kFlowWindow(15, 15);
constexpr int kFlowLevels = 2;
// Points between two frames settle within a few iterations; the few that would take the
// library's default 30 (along a printed line) are the ones the forward-backward check drops.
const cv::TermCriteria kFlowStop(cv::TermCriteria::COUNT | cv::TermCriteria::EPS, 10, 0.03);
constexpr float kMaxForwardBackward = 1.0f;
constexpr double kTrackRansac = 2.0;
// Catching a search's result up with the current frame may cross a few frames of motion.
constexpr int kCatchUpLevels = 3;
const cv::Size kCatchUpWindow(21, 21);
// Frames a search follows its result through after it finished; a search that falls further
// behind than this (a starved worker) is given up.
constexpr std::size_t kMaxLaterFrames = 90;

// Frames the tracker takes: anything smaller holds no page worth finding, anything larger is no
// camera frame and would cost seconds.
constexpr int kMinFrameSide = 32;
constexpr std::int64_t kMaxFramePixels = std::int64_t{1} << 24;

}  // namespace

std::string ImageTracker::FrameProblem(const cv::Mat& frame) {
    const auto size = std::to_string(frame.cols) + " x " + std::to_string(frame.rows);
    if (frame.dims != 2) return "frames must be 2-dimensional images";
    if (frame.depth() != CV_8U) return "frames must have 8 bits a channel";
    if (frame.channels() != 1 && frame.channels() != 3 && frame.channels() != 4)
        return "frames must be grey, BGR or BGRA, not " + std::to_string(frame.channels()) + " channels";
    if (frame.cols < kMinFrameSide || frame.rows < kMinFrameSide)
        return "a frame of " + size + " pixels is too small (at least " + std::to_string(kMinFrameSide) +
               " a side)";
    if (static_cast<std::int64_t>(frame.cols) * frame.rows > kMaxFramePixels)
        return "a frame of " + size + " pixels is too large (at most " + std::to_string(kMaxFramePixels) +
               " pixels)";
    return {};
}

namespace {

// A sheet's motion over one frame, from its fits `frames` frames apart: the whole change when one,
// else the shift of its middle shared evenly (turning and scaling over a few frames are small).
cv::Matx33d PerFrame(const cv::Matx33d& before, const cv::Matx33d& after, std::uint64_t frames) {
    if (frames <= 1) return after * before.inv();
    const cv::Point2f middle(0.5f, 0.5f);
    const cv::Point2f shift = (TargetGeometry::Apply(after, middle) - TargetGeometry::Apply(before, middle)) /
                              static_cast<float>(frames);
    return {1, 0, shift.x, 0, 1, shift.y, 0, 0, 1};
}

cv::Mat ToGrey(const cv::Mat& frame) {
    cv::Mat grey;
    if (frame.channels() == 3) {
        cv::cvtColor(frame, grey, cv::COLOR_BGR2GRAY);
    } else if (frame.channels() == 4) {
        cv::cvtColor(frame, grey, cv::COLOR_BGRA2GRAY);
    } else {
        grey = frame;
    }
    if (grey.depth() != CV_8U) grey.convertTo(grey, CV_8U);
    return grey;
}

cv::Point2f ToTrack(cv::Point2f p, float scale) {
    return (p + cv::Point2f(0.5f, 0.5f)) * scale - cv::Point2f(0.5f, 0.5f);
}

cv::Point2f ToFrame(cv::Point2f p, float scale) {
    return (p + cv::Point2f(0.5f, 0.5f)) / scale - cv::Point2f(0.5f, 0.5f);
}

// Where a page's corners go with the motion of its points between two frames (`before` to
// `after`, the points that agree). Not through the two frames' planes: on a bent page each plane is
// a compromise over the points it kept, and those differ frame to frame. And the bend is measured
// only against the reference: points followed from frame to frame drift, smoothly enough over the
// sheet to pass for a bend that grows by the frame.
Quad Carry(const Quad& corners, const std::vector<cv::Point2f>& before,
           const std::vector<cv::Point2f>& after) {
    if (before.size() < 4 || before.size() != after.size()) return corners;
    const cv::Mat move = cv::findHomography(before, after, 0);
    if (move.empty()) return corners;
    Quad q{};
    for (std::size_t i = 0; i < 4; ++i) q[i] = TargetGeometry::Apply(cv::Matx33d(move), corners[i]);
    return q;
}

// Follows a fit's correspondences from one tracking image (or its pyramid) to the next, across
// the motion of a few frames: flow checked forward and backward, then a robust fit on the points
// that agree, which are kept (in frame pixels), and `corners` go with them. Nothing when fewer
// than `minPoints` agree.
std::optional<cv::Matx33d> FollowFit(cv::InputArray from, cv::InputArray to, float scale, int minPoints,
                                     std::vector<cv::Point2f>& framePoints,
                                     std::vector<cv::Point2f>& sheetPoints, Quad& corners) {
    if (framePoints.empty()) return std::nullopt;
    std::vector<cv::Point2f> start, moved, back;
    for (const auto& p : framePoints) start.push_back(ToTrack(p, scale));
    std::vector<uchar> ok, okBack;
    std::vector<float> error;
    cv::calcOpticalFlowPyrLK(from, to, start, moved, ok, error, kCatchUpWindow, kCatchUpLevels);
    cv::calcOpticalFlowPyrLK(to, from, moved, back, okBack, error, kCatchUpWindow, kCatchUpLevels);
    std::vector<cv::Point2f> frame, sheet, was;
    for (std::size_t j = 0; j < start.size(); ++j) {
        if (!ok[j] || !okBack[j] || cv::norm(back[j] - start[j]) > kMaxForwardBackward * scale) continue;
        frame.push_back(ToFrame(moved[j], scale));
        sheet.push_back(sheetPoints[j]);
        was.push_back(framePoints[j]);
    }
    if (static_cast<int>(frame.size()) < minPoints) return std::nullopt;
    std::vector<uchar> inlier;
    const cv::Mat h = cv::findHomography(sheet, frame, cv::RANSAC, kTrackRansac, inlier, 500, 0.995);
    if (h.empty() || cv::countNonZero(inlier) < minPoints) return std::nullopt;
    std::vector<cv::Point2f> before;
    framePoints.clear();
    sheetPoints.clear();
    for (std::size_t j = 0; j < frame.size(); ++j) {
        if (!inlier[j]) continue;
        before.push_back(was[j]);
        framePoints.push_back(frame[j]);
        sheetPoints.push_back(sheet[j]);
    }
    corners = Carry(corners, before, framePoints);
    return cv::Matx33d(h);
}

}  // namespace

struct ImageTracker::State {
    TrackingStatus status = TrackingStatus::NoPose;
    cv::Matx33d homography = cv::Matx33d::eye();
    Quad corners{};                        // where the page's corners are, a bend allowed for
    std::vector<cv::Point2f> framePoints;  // followed points; empty when not followed
    std::vector<cv::Point2f> sheetPoints;
    int sinceAlign = 0;
    int holdLeft = 0;
    bool lostThisFrame = false;
    int poorFrames = 0;
    int goodFrames = 0;
    std::uint64_t poseFrame = 0;              // the frame the current pose comes from
    bool refine = false;                      // followed here from the frame it was found in: align it again
    cv::Matx33d motion = cv::Matx33d::eye();  // of the sheet in the frame over the last frame

    bool Followed() const { return !framePoints.empty(); }
};

// What a search works with: the detector over a snapshot of the targets. A search in flight keeps
// its own, so activating or deactivating datasets meanwhile frees nothing it reads.
struct ImageTracker::Searcher {
    explicit Searcher(const TrackerOptions& options) : detector(options) {}
    TargetDetector detector;
    std::vector<std::shared_ptr<const TargetModel>> models;
};

// One search: its inputs, copied on the main thread, and its outcome, written by whoever runs it
// and read on the main thread once `done` is set.
// A page that comes into view moves: by the time a search has finished, what it found may lie
// tens of pixels away, too far to catch up with in one step. So the main thread hands every frame
// it processes meanwhile to the search (at the tracking scale), and the search follows its fits
// through them, frame by frame, until it has caught up; only the last step or two are left for
// the frame it lands in.
struct ImageTracker::Search {
    std::shared_ptr<Searcher> searcher;
    cv::Mat grey;
    cv::Mat colour;  // the frame in colour, when it has colour, for the print check
    CameraIntrinsics camera;
    std::vector<bool> candidates;  // by searcher target
    std::vector<Quad> exclude;
    std::size_t maxDetections = 0;
    std::uint64_t frame = 0;
    std::uint64_t epoch = 0;
    cv::Size trackSize;
    float trackScale = 1;
    int minPoints = 0;

    std::vector<Detection> found;
    // Per found target, its motion over the last frame the search followed it through.
    std::map<std::size_t, cv::Matx33d> lastMotion;
    TargetDetector::Timing timing;
    cv::Mat trackGrey;          // the frame `found` is of, at the tracking scale, to catch up from
    std::uint64_t reached = 0;  // and its serial
    std::atomic<bool> done{false};

    // Frames processed after the searched one, until `done`; `abandoned` drops the result.
    std::mutex mutex;
    std::deque<std::pair<std::uint64_t, cv::Mat>> later;
    bool abandoned = false;

    // Main thread.
    void Add(std::uint64_t serial, const cv::Mat& trackImage) {
        std::lock_guard lock(mutex);
        if (done.load(std::memory_order_relaxed) || abandoned) return;
        if (later.size() >= kMaxLaterFrames) {
            Drop();
            return;
        }
        later.emplace_back(serial, trackImage);
    }
    void Abandon() {
        std::lock_guard lock(mutex);
        Drop();
    }

    // A search that fails (OpenCV throws on some degenerate fits) finds nothing: it must neither
    // take the worker down nor leave the tracker waiting for it.
    void Run() {
        try {
            Find();
        } catch (const std::exception& e) {
            std::lock_guard lock(mutex);
            found.clear();
            later.clear();
            failure = e.what();
            done.store(true, std::memory_order_release);
        }
    }

    std::string failure;  // why the search failed, once done

  private:
    void Find() {
        found = searcher->detector.Detect(grey, camera, candidates, exclude, maxDetections, colour);
        timing = searcher->detector.LastTiming();
        if (trackSize != grey.size()) {
            cv::resize(grey, trackGrey, trackSize, 0, 0, cv::INTER_AREA);
        } else {
            trackGrey = grey;
        }
        reached = frame;
        std::vector<cv::Mat> from;
        for (;;) {
            std::pair<std::uint64_t, cv::Mat> next;
            {
                std::lock_guard lock(mutex);
                if (abandoned) found.clear();
                if (later.empty() || found.empty()) {
                    later.clear();
                    done.store(true, std::memory_order_release);
                    return;
                }
                next = std::move(later.front());
                later.pop_front();
            }
            if (next.second.size() != trackGrey.size()) {
                found.clear();
                continue;
            }
            if (from.empty()) cv::buildOpticalFlowPyramid(trackGrey, from, kCatchUpWindow, kCatchUpLevels);
            std::vector<cv::Mat> to;
            cv::buildOpticalFlowPyramid(next.second, to, kCatchUpWindow, kCatchUpLevels);
            std::erase_if(found, [&](Detection& d) {
                const auto h = FollowFit(from, to, trackScale, minPoints, d.alignment.framePoints,
                                         d.alignment.sheetPoints, d.alignment.corners);
                if (h) {
                    lastMotion[d.target] = *h * d.alignment.homography.inv();
                    d.alignment.homography = *h;
                }
                return !h;
            });
            from = std::move(to);
            trackGrey = next.second;
            reached = next.first;
        }
    }

    void Drop() {
        abandoned = true;
        later.clear();
    }
};

ImageTracker::ImageTracker(TrackerOptions options)
    : options_(options), searcher_(std::make_shared<Searcher>(options)) {}

// A search still running keeps what it needs and finishes on its own.
ImageTracker::~ImageTracker() {
    if (inFlight_) inFlight_->Abandon();
}

bool ImageTracker::Searching() const {
    return inFlight_ && !inFlight_->done.load(std::memory_order_acquire);
}

void ImageTracker::SetIntrinsics(const CameraIntrinsics& camera) {
    camera_ = camera;
    if (frameSize_.area() > 0) frameCamera_ = CameraFor(frameSize_);
}

CameraIntrinsics ImageTracker::CameraFor(cv::Size size) {
    if (camera_.IsValid()) return camera_.size == size ? camera_ : camera_.ScaledTo(size);
    if (!warnedIntrinsics_) {
        engine::Log::Warning("AR tracker: no camera intrinsics given; assuming a 60 degree field of view");
        warnedIntrinsics_ = true;
    }
    return CameraIntrinsics::FromFieldOfView(size, 60);
}

bool ImageTracker::Activate(std::shared_ptr<const Dataset> dataset) {
    if (!dataset) return false;
    for (const auto& d : datasets_) {
        if (d->Name() == dataset->Name()) return false;
    }
    for (std::size_t i = 0; i < dataset->Targets().size(); ++i) {
        models_.push_back(std::make_shared<const TargetModel>(dataset, i));
        states_.emplace_back();
        TargetResult r;
        r.dataset = dataset->Name();
        r.name = dataset->Targets()[i].name;
        r.printedSize = dataset->Targets()[i].printedSize;
        results_.push_back(r);
    }
    datasets_.push_back(std::move(dataset));
    RebuildIndex();
    return true;
}

void ImageTracker::RebuildIndex() {
    auto searcher = std::make_shared<Searcher>(options_);
    searcher->models = models_;
    std::vector<const TargetModel*> targets;
    for (const auto& m : models_) targets.push_back(m.get());
    searcher->detector.SetTargets(std::move(targets));
    searcher_ = std::move(searcher);
}

std::vector<StatusChange> ImageTracker::Deactivate(const std::string& datasetName) {
    std::vector<StatusChange> changes;
    for (std::size_t i = 0; i < results_.size(); ++i) {
        if (results_[i].dataset == datasetName && results_[i].status != TrackingStatus::NoPose) {
            changes.push_back(
                {i, results_[i].dataset, results_[i].name, results_[i].status, TrackingStatus::NoPose});
        }
    }
    for (std::size_t i = results_.size(); i-- > 0;) {
        if (results_[i].dataset != datasetName) continue;
        results_.erase(results_.begin() + static_cast<std::ptrdiff_t>(i));
        states_.erase(states_.begin() + static_cast<std::ptrdiff_t>(i));
        models_.erase(models_.begin() + static_cast<std::ptrdiff_t>(i));
    }
    std::erase_if(datasets_, [&](const auto& d) { return d->Name() == datasetName; });
    RebuildIndex();
    Publish(changes);
    return changes;
}

std::vector<std::string> ImageTracker::ActiveDatasets() const {
    std::vector<std::string> names;
    for (const auto& d : datasets_) names.push_back(d->Name());
    return names;
}

void ImageTracker::Start() {
    running_ = true;
}

std::vector<StatusChange> ImageTracker::Stop() {
    running_ = false;
    std::vector<StatusChange> changes;
    for (std::size_t i = 0; i < states_.size(); ++i) {
        State& s = states_[i];
        if (s.status != TrackingStatus::NoPose) {
            changes.push_back({i, results_[i].dataset, results_[i].name, s.status, TrackingStatus::NoPose});
        }
        s = State{};
        results_[i].status = TrackingStatus::NoPose;
        results_[i].hasPose = false;
        results_[i].points = 0;
    }
    hasPrevious_ = false;
    framesSinceDetection_ = 1 << 20;
    ++epoch_;
    if (inFlight_) inFlight_->Abandon();
    Publish(changes);
    return changes;
}

void ImageTracker::SetMaxSimultaneousTargets(int count) {
    options_.maxSimultaneous = std::max(1, count);
}

const TargetResult* ImageTracker::Find(const std::string& name) const {
    for (const auto& r : results_)
        if (r.name == name) return &r;
    return nullptr;
}

void ImageTracker::Lose(State& s) {
    s.motion = cv::Matx33d::eye();
    s.framePoints.clear();
    s.sheetPoints.clear();
    s.poorFrames = s.goodFrames = 0;
    if (IsFound(s.status)) {
        s.status = TrackingStatus::ExtendedTracked;
        s.holdLeft = options_.holdFrames;
        s.lostThisFrame = true;
    } else {
        s.status = TrackingStatus::NoPose;
    }
}

void ImageTracker::Settle(State& s, const cv::Matx33d& homography, const Quad& corners,
                          std::vector<cv::Point2f> framePoints, std::vector<cv::Point2f> sheetPoints) {
    if (static_cast<int>(framePoints.size()) > options_.maxTrackPoints) {
        // An even pick over the whole list, not its strongest head: the points stay spread over
        // the sheet, which keeps the fit exact.
        const std::size_t keep = static_cast<std::size_t>(options_.maxTrackPoints);
        const double step = static_cast<double>(framePoints.size()) / static_cast<double>(keep);
        for (std::size_t j = 0; j < keep; ++j) {
            const auto from = static_cast<std::size_t>(static_cast<double>(j) * step);
            framePoints[j] = framePoints[from];
            sheetPoints[j] = sheetPoints[from];
        }
        framePoints.resize(keep);
        sheetPoints.resize(keep);
    }
    s.homography = homography;
    s.corners = corners;
    s.framePoints = std::move(framePoints);
    s.sheetPoints = std::move(sheetPoints);
    s.sinceAlign = 0;
    s.poseFrame = frameSerial_;
}

void ImageTracker::Track(const std::vector<cv::Mat>& pyramid, const cv::Mat& grey) {
    // Flow runs on the pyramid of the (possibly shrunk) tracking image; points live in frame pixels.
    const float scale = static_cast<float>(trackScale_);
    // Each flow starts where the sheet's last motion would take it: a page swept into view moves
    // further between frames than the flow's reach.
    std::vector<cv::Point2f> from, to;
    for (const State& st : states_) {
        for (const auto& p : st.framePoints) {
            from.push_back(ToTrack(p, scale));
            to.push_back(ToTrack(TargetGeometry::Apply(st.motion, p), scale));
        }
    }
    if (from.empty()) return;
    std::vector<cv::Point2f> back = from;
    std::vector<uchar> ok, okBack;
    std::vector<float> error;
    cv::calcOpticalFlowPyrLK(previous_, pyramid, from, to, ok, error, kFlowWindow, kFlowLevels, kFlowStop,
                             cv::OPTFLOW_USE_INITIAL_FLOW);
    cv::calcOpticalFlowPyrLK(pyramid, previous_, to, back, okBack, error, kFlowWindow, kFlowLevels, kFlowStop,
                             cv::OPTFLOW_USE_INITIAL_FLOW);
    for (auto& p : to) p = ToFrame(p, scale);

    std::size_t k = 0;
    for (std::size_t i = 0; i < states_.size(); ++i) {
        State& s = states_[i];
        if (!s.Followed()) continue;
        ++stats_.tracked;
        std::vector<cv::Point2f> frame, sheet, was;
        for (std::size_t j = 0; j < s.framePoints.size(); ++j, ++k) {
            if (!ok[k] || !okBack[k] || cv::norm(back[k] - from[k]) > kMaxForwardBackward * scale) continue;
            frame.push_back(to[k]);
            sheet.push_back(s.sheetPoints[j]);
            was.push_back(s.framePoints[j]);
        }
        if (static_cast<int>(frame.size()) < options_.minTrackPoints) {
            Lose(s);
            continue;
        }
        std::vector<uchar> inlier;
        const cv::Mat h = cv::findHomography(sheet, frame, cv::RANSAC, kTrackRansac, inlier, 500, 0.995);
        const int inliers = h.empty() ? 0 : cv::countNonZero(inlier);
        if (inliers < options_.minTrackPoints ||
            !QuadCheck::IsPlausible(TargetGeometry::ProjectCorners(cv::Matx33d(h)), grey.size(), options_)) {
            Lose(s);
            continue;
        }
        std::vector<cv::Point2f> keptFrame, keptSheet, before;
        for (std::size_t j = 0; j < frame.size(); ++j) {
            if (!inlier[j]) continue;
            keptFrame.push_back(frame[j]);
            keptSheet.push_back(sheet[j]);
            before.push_back(was[j]);
        }
        s.motion = cv::Matx33d(h) * s.homography.inv();
        s.corners = Carry(s.corners, before, keptFrame);
        s.homography = cv::Matx33d(h);
        s.framePoints = std::move(keptFrame);
        s.sheetPoints = std::move(keptSheet);
        s.poseFrame = frameSerial_;
        ++s.sinceAlign;
        if (inliers < options_.limitedBelow) {
            ++s.poorFrames;
            s.goodFrames = 0;
        } else {
            ++s.goodFrames;
            s.poorFrames = 0;
        }
        if (s.status == TrackingStatus::Limited) {
            if (s.goodFrames >= options_.hysteresisFrames) s.status = TrackingStatus::Tracked;
        } else if (s.poorFrames >= options_.hysteresisFrames) {
            s.status = TrackingStatus::Limited;
        } else {
            s.status = TrackingStatus::Tracked;
        }
    }
}

void ImageTracker::Realign(const cv::Mat& grey) {
    for (std::size_t i = 0; i < states_.size(); ++i) {
        State& s = states_[i];
        if (!s.Followed()) continue;
        // Sooner when the points thin out (the page leaving the view, a hand over it), but not on
        // every frame.
        const bool thin = static_cast<int>(s.framePoints.size()) < options_.maxTrackPoints / 2;
        if (s.sinceAlign < (thin ? std::min(4, options_.realignEvery) : options_.realignEvery)) continue;
        auto a = SheetAligner::Align(grey, *models_[i], s.homography, options_);
        if (!a ||
            !QuadCheck::IsPlausible(TargetGeometry::ProjectCorners(a->homography), grey.size(), options_)) {
            // Keep following; try again a little later.
            s.sinceAlign = thin ? 0 : options_.realignEvery / 2;
            continue;
        }
        Settle(s, a->homography, a->corners, std::move(a->framePoints), std::move(a->sheetPoints));
    }
}

void ImageTracker::Detect(const cv::Mat& grey, const cv::Mat& frame) {
    ++framesSinceDetection_;
    // One search at a time: the next starts once the last has landed.
    if (inFlight_) return;
    int followed = 0;
    bool holding = false;
    bool anyCandidate = false;
    std::vector<bool> candidates(states_.size(), false);
    std::vector<Quad> exclude;
    for (std::size_t i = 0; i < states_.size(); ++i) {
        const State& s = states_[i];
        if (s.Followed()) {
            ++followed;
            exclude.push_back(TargetGeometry::ProjectCorners(s.homography));
        } else {
            holding = holding || s.status == TrackingStatus::ExtendedTracked;
            candidates[i] = anyCandidate = true;
        }
    }
    if (!anyCandidate || followed >= options_.maxSimultaneous) return;
    const int every = options_.detectEveryFrame    ? 1
                      : (followed == 0 || holding) ? options_.detectEverySearching
                                                   : options_.detectEveryTracking;
    if (framesSinceDetection_ < std::max(1, every)) return;

    framesSinceDetection_ = 0;
    stats_.detected = true;
    auto search = std::make_shared<Search>();
    search->searcher = searcher_;
    search->camera = frameCamera_;
    search->candidates = std::move(candidates);
    search->exclude = std::move(exclude);
    search->maxDetections = static_cast<std::size_t>(options_.maxSimultaneous - followed);
    search->frame = frameSerial_;
    search->epoch = epoch_;
    search->trackSize = trackGrey_.size();
    search->trackScale = static_cast<float>(trackScale_);
    search->minPoints = options_.minAlignedPoints;
    if (!options_.searchInBackground || options_.detectEveryFrame) {
        search->grey = grey;
        if (frame.channels() >= 3) search->colour = frame;
        search->Run();
        Land(*search);
        return;
    }
    // The frame's buffer is the caller's: the search gets its own copy.
    search->grey = grey.clone();
    if (frame.channels() >= 3) search->colour = frame.clone();
    inFlight_ = search;
    async::ThreadPool::Get().Submit([search] { search->Run(); });
}

void ImageTracker::Land(Search& search) {
    stats_.detection = search.timing;
    if (!search.failure.empty()) {
        if (search.failure != searchFailure_)
            engine::Log::Warning("AR tracker: search failed: " + search.failure);
        searchFailure_ = search.failure;
        return;
    }
    searchFailure_.clear();
    if (search.epoch != epoch_) return;
    const bool catchUp = search.reached != frameSerial_;
    const float scale = static_cast<float>(trackScale_);
    for (auto& d : search.found) {
        // The target as it is now: gone with its dataset, or already placed by a newer frame.
        const TargetModel* model = search.searcher->models[d.target].get();
        const auto it =
            std::find_if(models_.begin(), models_.end(), [model](const auto& m) { return m.get() == model; });
        if (it == models_.end()) continue;
        const auto index = static_cast<std::size_t>(it - models_.begin());
        State& s = states_[index];
        if (s.Followed() || (s.status != TrackingStatus::NoPose && s.poseFrame > search.frame)) continue;

        cv::Matx33d homography = d.alignment.homography;
        Quad corners = d.alignment.corners;
        std::vector<cv::Point2f> framePoints = std::move(d.alignment.framePoints);
        std::vector<cv::Point2f> sheetPoints = std::move(d.alignment.sheetPoints);
        // The page's last motion, so that the next frame's flow starts where the page is going: a
        // page swept into view moves tens of pixels a frame, more than the flow finds unaided.
        const auto known = search.lastMotion.find(d.target);
        cv::Matx33d motion = known != search.lastMotion.end() ? known->second : cv::Matx33d::eye();
        if (catchUp) {
            // Follow the fit's points from the frame the search got to, to this one.
            if (search.trackGrey.size() != trackGrey_.size()) continue;
            const auto h = FollowFit(search.trackGrey, trackGrey_, scale, options_.minAlignedPoints,
                                     framePoints, sheetPoints, corners);
            if (!h) continue;
            motion = PerFrame(homography, *h, frameSerial_ - search.reached);
            homography = *h;
        }
        const bool followed = search.reached != search.frame || catchUp;
        // Followed since the search: still a plausible sheet?
        if (followed &&
            !QuadCheck::IsPlausible(TargetGeometry::ProjectCorners(homography), frameSize_, options_))
            continue;
        const bool wasFound = IsFound(s.status);
        Settle(s, homography, corners, std::move(framePoints), std::move(sheetPoints));
        s.status = wasFound ? TrackingStatus::Tracked : TrackingStatus::Detected;
        s.motion = motion;
        s.holdLeft = 0;
        s.lostThisFrame = false;
        s.poorFrames = s.goodFrames = 0;
        s.refine = followed;
    }
}

std::vector<StatusChange> ImageTracker::ProcessFrame(const cv::Mat& frame) {
    std::vector<StatusChange> changes;
    if (!running_ || frame.empty()) return changes;
    if (const std::string problem = FrameProblem(frame); !problem.empty()) {
        // Said once while the same problem lasts.
        if (problem != frameProblem_) engine::Log::Warning("AR tracker: frame ignored: " + problem);
        frameProblem_ = problem;
        return changes;
    }
    frameProblem_.clear();
    stats_ = {};
    ++frameSerial_;
    const cv::Mat grey = ToGrey(frame);
    if (grey.size() != frameSize_) {
        frameSize_ = grey.size();
        frameCamera_ = CameraFor(frameSize_);
        hasPrevious_ = false;
        ++epoch_;
        if (inFlight_) inFlight_->Abandon();
        for (auto& s : states_) {
            if (s.Followed()) Lose(s);
        }
    }
    std::vector<TrackingStatus> before;
    for (const auto& s : states_) before.push_back(s.status);
    for (auto& s : states_) s.lostThisFrame = false;

    // Large frames are followed at a reduced size: optical flow stays sub-pixel there, at a fraction
    // of the cost; detection and re-alignment use the full frame.
    // Halving keeps the resize cheap (a plain 2 x 2 average).
    cv::Mat trackGrey = grey;
    trackScale_ = 1.0;
    while (std::max(trackGrey.cols, trackGrey.rows) > options_.trackingLongSide && trackGrey.cols >= 64) {
        cv::Mat half;
        cv::resize(trackGrey, half, cv::Size(trackGrey.cols / 2, trackGrey.rows / 2), 0, 0, cv::INTER_AREA);
        trackGrey = half;
    }
    if (trackGrey.cols != grey.cols) trackScale_ = static_cast<double>(trackGrey.cols) / grey.cols;
    trackGrey_ = trackGrey;
    // A search keeps the frames it follows, so not in the caller's buffer (a grey frame is used as
    // it comes).
    if (inFlight_)
        inFlight_->Add(frameSerial_, trackGrey.datastart == frame.datastart ? trackGrey.clone() : trackGrey);
    // The flow pyramid only while something is followed (it is this frame's for Track, and the
    // previous one for the next frame).
    const bool following =
        std::any_of(states_.begin(), states_.end(), [](const State& s) { return s.Followed(); });
    bool pyramidBuilt = false;
    if (following && hasPrevious_ && !options_.detectEveryFrame) {
        cv::buildOpticalFlowPyramid(trackGrey_, pyramid_, kFlowWindow, kFlowLevels);
        pyramidBuilt = true;
    }
    if (options_.detectEveryFrame) {
        // The baseline: nothing carries over but the statuses.
        for (auto& s : states_) {
            if (s.Followed()) {
                s.framePoints.clear();
                s.sheetPoints.clear();
            }
        }
    } else if (pyramidBuilt) {
        Track(pyramid_, grey);
        Realign(grey);
    }
    if (inFlight_ && inFlight_->done.load(std::memory_order_acquire)) {
        const auto search = std::move(inFlight_);
        Land(*search);
    }
    Detect(grey, frame);
    // Following a moving page across the frames a search took leaves a few pixels of error:
    // aligned with the reference again before anyone sees its pose.
    for (std::size_t i = 0; i < states_.size(); ++i) {
        State& s = states_[i];
        if (!s.refine) continue;
        s.refine = false;
        auto a = SheetAligner::Align(grey, *models_[i], s.homography, options_);
        if (a &&
            QuadCheck::IsPlausible(TargetGeometry::ProjectCorners(a->homography), grey.size(), options_)) {
            Settle(s, a->homography, a->corners, std::move(a->framePoints), std::move(a->sheetPoints));
        } else if (before[i] == TrackingStatus::NoPose) {
            // Not this sheet after all, or lost on the way: as if the search had found nothing.
            s.framePoints.clear();
            s.sheetPoints.clear();
            s.status = TrackingStatus::NoPose;
        } else {
            Lose(s);
        }
    }
    if (options_.detectEveryFrame) {
        for (std::size_t i = 0; i < states_.size(); ++i) {
            State& s = states_[i];
            if (!s.Followed() && IsFound(s.status) && s.status != TrackingStatus::ExtendedTracked) Lose(s);
        }
    }

    for (std::size_t i = 0; i < states_.size(); ++i) {
        State& s = states_[i];
        if (s.status == TrackingStatus::ExtendedTracked && !s.Followed() && !s.lostThisFrame &&
            --s.holdLeft <= 0) {
            s.status = TrackingStatus::NoPose;
        }
        TargetResult& r = results_[i];
        r.status = s.status;
        r.points = static_cast<int>(s.framePoints.size());
        if (s.status == TrackingStatus::NoPose) {
            r.hasPose = false;
        } else if (s.Followed()) {
            r.corners = s.corners;
            const auto pose = TargetGeometry::PoseFromCorners(r.corners, r.printedSize, frameCamera_);
            r.hasPose = pose.has_value();
            if (pose) r.pose = *pose;
        }
        if (before[i] != s.status) changes.push_back({i, r.dataset, r.name, before[i], s.status});
    }
    // Kept for the next frame only when something is followed now.
    hasPrevious_ = std::any_of(states_.begin(), states_.end(), [](const State& s) { return s.Followed(); });
    if (hasPrevious_) {
        if (!pyramidBuilt) cv::buildOpticalFlowPyramid(trackGrey_, pyramid_, kFlowWindow, kFlowLevels);
        std::swap(pyramid_, previous_);
    }
    Publish(changes);
    return changes;
}

void ImageTracker::Publish(std::vector<StatusChange>& changes) {
    for (const auto& c : changes) changed_.OnNext(c);
}

}  // namespace platform::ar
