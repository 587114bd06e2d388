/*
 * Drives the image tracker with rendered camera frames whose true sheet poses are known, and
 * compares statuses, corners and poses with that truth. The fixture builds a tracker, gives it
 * intrinsics and the test dataset and starts it; Show() then renders one frame, processes it and
 * returns the status changes it caused. A target goes from NoPose through Detected to Tracked, may
 * be held as ExtendedTracked or turn Limited, and falls back to NoPose. Searches run inside the
 * frame by default. In background tests they run on the thread pool and land in a later frame, so
 * those tests wait for the pool to go idle before they rely on a result.
 */
#include <gtest/gtest.h>

#include <opencv2/calib3d.hpp>
#include <opencv2/imgproc.hpp>

#include "platform/ar/ImageTracker.h"
#include "platform/async/ThreadPool.h"
#include "tests/platform/ar/ArTestBook.h"
#include "tests/support/FrameDriver.h"

namespace {

using namespace platform::ar;
using artest::kCard;
using artest::kCat;
using artest::kDog;
using artest::kRabbit;
using S = TrackingStatus;

// The part of a StatusChange the tests compare, with the equality that lets whole lists be checked
// at once.
struct Change {
    std::string name;
    S from, to;
    bool operator==(const Change&) const = default;
};

std::vector<Change> Plain(const std::vector<StatusChange>& changes) {
    std::vector<Change> out;
    for (const auto& c : changes) out.push_back({c.name, c.from, c.to});
    return out;
}

// GoogleTest finds this by argument lookup, so it has to stay in Change's namespace; without it a
// failed comparison would not print readable statuses.
void PrintTo(const Change& c, std::ostream* os) {
    *os << c.name << ": " << ToString(c.from) << " -> " << ToString(c.to);
}

// The length of the Rodrigues vector of the relative rotation, turned into degrees: 0 for equal
// orientations, 180 at most.
double AngleBetween(const TargetPose& a, const TargetPose& b) {
    cv::Vec3d r;
    cv::Rodrigues(a.RotationMatrix().t() * b.RotationMatrix(), r);
    return cv::norm(r) * 180 / CV_PI;
}

class ImageTrackerTest : public testsupport::FrameTest {
  protected:
    void SetUp() override {
        FrameTest::SetUp();
        Make(TrackerOptions{});
    }

    // Replaces the tracker, so nothing found earlier carries over into the next case. The frame
    // counter goes on. ASSERT_TRUE needs a void function and leaves only Make when it fails, not
    // the test that called it.
    void Make(const TrackerOptions& options) {
        tracker_ = std::make_unique<ImageTracker>(options);
        tracker_->SetIntrinsics(camera_);
        ASSERT_TRUE(tracker_->Activate(artest::BookDataset()));
        tracker_->Start();
    }

    // Each call uses up a frame number, so showing the same sheet twice still renders two separate
    // frames.
    std::vector<StatusChange> Show(const SyntheticShot& shot) {
        return tracker_->ProcessFrame(synth_.Render(shot, frame_++));
    }
    std::vector<StatusChange> Show(const std::vector<SyntheticTarget>& targets) {
        return Show(SyntheticShot{targets, {}});
    }

    const TargetResult& Result(const std::string& name) const {
        const TargetResult* r = tracker_->Find(name);
        EXPECT_TRUE(r) << name;
        return *r;
    }

    // The tracked corners against the truth of the synthetic camera.
    double Error(const SyntheticTarget& sheet, const std::string& name) const {
        // The truth here is that of a flat sheet; a bowed page needs the form of CornersOf that
        // also takes the conditions.
        return artest::CornerError(Result(name).corners, SyntheticCamera::CornersOf(camera_, sheet));
    }

    const CameraIntrinsics camera_ = artest::TestCamera();
    // Built from camera_, which therefore has to be declared above it: members are initialised in
    // the order of their declaration.
    SyntheticCamera synth_{camera_, 42};
    std::unique_ptr<ImageTracker> tracker_;
    int frame_ = 0;
};

// A page not in the dataset that shares print with one that is: `surround`'s frame, border band
// and title block around `drawing`'s picture.
cv::Mat LookAlike(const char* surround, const char* drawing) {
    const auto& outside = artest::Book().Get(surround);
    const auto& inside = artest::Book().Get(drawing);
    // A copy, because the page belongs to the shared book and the next line paints over part of
    // it.
    cv::Mat page = outside.colored.clone();
    // The mask is set where the outer page's stableMask is zero, so only those pixels are replaced
    // and the surround stays. Both pages must be of the same size for this.
    inside.colored.copyTo(page, outside.stableMask == 0);
    return page;
}

TEST_F(ImageTrackerTest, NothingIsFoundWithoutOneOfItsTargets) {
    struct Case {
        const char* what;
        std::vector<SyntheticTarget> targets;
        SyntheticConditions look;
    };
    const std::vector<Case> cases{
        {"clutter only", {}, {}},
        {"clutter, noisy and soft", {}, {6, 1.0, 1, 1, 0, -1}},
        {"another page, printed", {artest::Sheet(kDog, TargetPose::Facing(1.9), false)}, {}},
        {"another page, coloured and turned", {artest::Sheet(kDog, TargetPose::Facing(2.0, 25, 40, 70))}, {}},
        {"another page, partly hidden",
         {artest::Sheet(kDog, TargetPose::Facing(1.8, 10, 0, -30))},
         {0, 0, 1, 1, 0.3, 1}},
        {"the rabbit's surround around the dog",
         {{LookAlike(kRabbit, kDog), {1, 1}, TargetPose::Facing(1.9, 10)}},
         {}},
        {"the dog's surround around the cat",
         {{LookAlike(kDog, kCat), {1, 1}, TargetPose::Facing(1.9, 25, 60, 30)}},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Several frames, since a false find could also come from a later search and not just the
        // first.
        for (int i = 0; i < 4; ++i) {
            EXPECT_TRUE(Show(SyntheticShot{c.targets, c.look}).empty());
        }
        // Checked besides the empty change lists: the stored results must agree with what was
        // reported.
        for (const auto& r : tracker_->Targets()) EXPECT_EQ(r.status, S::NoPose) << r.name;
    }
}

TEST_F(ImageTrackerTest, CleanFramesGiveCornersWithinTwoPixelsAndTheTruePose) {
    struct Case {
        const char* name;
        TargetPose pose;
    };
    const std::vector<Case> cases{
        {kRabbit, TargetPose::Facing(1.9)},
        {kRabbit, TargetPose::Facing(2.0, 0, 0, 65, {0.15, -0.1})},
        {kCat, TargetPose::Facing(1.8, 35, 30, -20)},
        {kCat, TargetPose::Facing(1.6, 20, 200, 170, {-0.2, 0.1})},
        {kCard, TargetPose::Facing(1.4, 25, 100, 30)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.name << " at " << c.pose.translation << " turned " << c.pose.rotation);
        // A fresh tracker for each case, so the first frame has to find the page by searching and
        // cannot follow it from the case before.
        Make(TrackerOptions{});
        const SyntheticTarget sheet = artest::Sheet(c.name, c.pose);
        // The search runs within the frame here, so the very first frame already reports the find,
        // and reports nothing else.
        EXPECT_EQ(Plain(Show({sheet})), (std::vector<Change>{{c.name, S::NoPose, S::Detected}}));
        const TargetResult& r = Result(c.name);
        ASSERT_TRUE(r.hasPose);
        EXPECT_LT(Error(sheet, c.name), 2.0);
        // The allowance grows with the distance: at 1.9 units away the position may be off by
        // about 0.038.
        EXPECT_LT(cv::norm(r.pose.translation - c.pose.translation), 0.02 * cv::norm(c.pose.translation));
        EXPECT_LT(AngleBetween(r.pose, c.pose), 2.0);
        // And it stays that close while followed.
        for (int i = 0; i < 3; ++i) Show({sheet});
        EXPECT_EQ(Result(c.name).status, S::Tracked);
        EXPECT_LT(Error(sheet, c.name), 2.0);
    }
}

// A page that does not lie flat bows; its corners are where its edges lift to, which no plane
// through its points reaches.
TEST_F(ImageTrackerTest, ABowedPageHasItsCornersWhereTheyAreFoundAndFollowed) {
    const std::vector<TargetPose> poses{TargetPose::Facing(1.5), TargetPose::Facing(1.6, 30, 40, -25)};
    SyntheticConditions bowed;
    // Bends the page out of its plane, so corners taken from a plain homography would miss the
    // true ones.
    bowed.curl = 0.02;
    for (const auto& pose : poses) {
        SCOPED_TRACE(::testing::Message() << "at " << pose.translation << " turned " << pose.rotation);
        Make(TrackerOptions{});
        // The page slides by 0.004 a frame, 0.048 after twelve, so it has to be followed and
        // cannot pass by repeating the first answer.
        auto at = [&](int i) {
            TargetPose p = pose;
            p.translation[0] += 0.004 * i;
            return artest::Sheet(kRabbit, p);
        };
        // The truth must be made with the same bow and frame height as the picture, or the lift of
        // the edges would be counted as tracking error.
        auto error = [&](int i) {
            return artest::CornerError(
                Result(kRabbit).corners,
                SyntheticCamera::CornersOf(camera_, at(i), bowed, camera_.size.height));
        };
        Show(SyntheticShot{{at(0)}, bowed});
        ASSERT_EQ(Result(kRabbit).status, S::Detected);
        EXPECT_LT(error(0), 1.5);
        for (int i = 1; i <= 12; ++i) {
            Show(SyntheticShot{{at(i)}, bowed});
            ASSERT_EQ(Result(kRabbit).status, S::Tracked) << "frame " << i;
            EXPECT_LT(error(i), 1.5) << "frame " << i;
        }
    }
}

TEST_F(ImageTrackerTest, DetectsPagesSeenAtASlantPartlyHiddenOrPoorlyLit) {
    struct Case {
        const char* what;
        TargetPose pose;
        SyntheticConditions look;
    };
    // In the conditions the fifth number is the share of the page hidden and the sixth the side it
    // is hidden from: 0 the top, 1 the right, 2 the bottom, and -1 where nothing is hidden.
    const std::vector<Case> cases{
        {"tilted 45 degrees", TargetPose::Facing(1.8, 45, 10, 20), {}},
        {"tilted 50 degrees the other way", TargetPose::Facing(1.7, 50, 250, -40), {}},
        {"a third hidden from the top", TargetPose::Facing(1.9, 10, 0, 15), {0, 0, 1, 1, 0.33, 0}},
        {"half hidden from the right", TargetPose::Facing(1.8, 0, 0, -10), {0, 0, 1, 1, 0.5, 1}},
        {"half hidden from the bottom, tilted", TargetPose::Facing(1.8, 25, 60, 5), {0, 0, 1, 1, 0.5, 2}},
        {"soft focus", TargetPose::Facing(1.9, 15, 0, 30), {0, 1.0, 1, 1, 0, -1}},
        {"dim and flat", TargetPose::Facing(1.9, 20, 90, -60), {3, 0, 0.6, 0.5, 0, -1}},
        // Steep enough that only a handful of feature matches survive: the vote must keep them.
        {"tilted 58 degrees, turned", TargetPose::Facing(1.7, 58, 120, 35), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Make(TrackerOptions{});
        const SyntheticTarget sheet = artest::Sheet(kRabbit, c.pose);
        Show(SyntheticShot{{sheet}, c.look});
        EXPECT_EQ(Result(kRabbit).status, S::Detected);
        EXPECT_LT(Error(sheet, kRabbit), 2.5);
        // A damaged view must not be credited to another page of the dataset either.
        EXPECT_EQ(Result(kCat).status, S::NoPose);
    }
}

TEST_F(ImageTrackerTest, FollowsTwoTargetsAtOnce) {
    // The two pages move differently: this one turns by a degree a frame while the card slides
    // inwards, from 0.62 to 0.56 over twelve frames. Mixing up their points would show as an error
    // in both.
    auto rabbitAt = [](int i) {
        return artest::Sheet(kRabbit, TargetPose::Facing(2.2, 15, 0, 5 + i, {-0.62, 0.05}));
    };
    auto cardAt = [](int i) {
        return artest::Sheet(kCard, TargetPose::Facing(2.1, 20, 90, -10, {0.62 - 0.005 * i, 0.0}));
    };
    Show({rabbitAt(0), cardAt(0)});
    EXPECT_EQ(Result(kRabbit).status, S::Detected);
    EXPECT_EQ(Result(kCard).status, S::Detected);
    for (int i = 1; i <= 12; ++i) Show({rabbitAt(i), cardAt(i)});
    EXPECT_EQ(Result(kRabbit).status, S::Tracked);
    EXPECT_EQ(Result(kCard).status, S::Tracked);
    EXPECT_LT(Error(rabbitAt(12), kRabbit), 2.0);
    EXPECT_LT(Error(cardAt(12), kCard), 2.0);
    EXPECT_EQ(Result(kCat).status, S::NoPose);
}

TEST_F(ImageTrackerTest, ReportsAStatusOnlyWhenItChanges) {
    std::vector<Change> streamed;
    // Declared after streamed and therefore destroyed before it, so the callback cannot write into
    // a vector that is gone.
    platform::rx::ScopedDisposable sub = tracker_->OnStatusChanged().Subscribe([&](const StatusChange& c) {
        streamed.push_back({c.name, c.from, c.to});
    });
    const SyntheticTarget sheet = artest::Sheet(kCat, TargetPose::Facing(1.9, 20, 45, 10));
    const int hold = tracker_->Options().holdFrames;
    std::vector<std::vector<Change>> perFrame;
    for (int i = 0; i < 20; ++i) perFrame.push_back(Plain(Show({sheet})));
    // The type is written out because a bare {} would fit both forms of Show.
    for (int i = 0; i < hold + 5; ++i) perFrame.push_back(Plain(Show(std::vector<SyntheticTarget>{})));

    // Starts with an empty list for every frame; only the four filled in below may report
    // anything, so a repeated status fails the test.
    std::vector<std::vector<Change>> expected(perFrame.size());
    expected[0] = {{kCat, S::NoPose, S::Detected}};
    expected[1] = {{kCat, S::Detected, S::Tracked}};
    expected[20] = {{kCat, S::Tracked, S::ExtendedTracked}};  // the page has gone: its pose is held...
    // Frame 20 is the first without the page and already counts as held. With a hold of 10 the
    // pose would last through frames 20 to 29 and be dropped in frame 30, and the last four frames
    // stay silent.
    expected[20 + static_cast<std::size_t>(hold)] = {
        {kCat, S::ExtendedTracked, S::NoPose}};  // ...then dropped
    EXPECT_EQ(perFrame, expected);
    std::vector<Change> all;
    for (const auto& f : expected) all.insert(all.end(), f.begin(), f.end());
    // The subscription and the values returned by ProcessFrame must tell the same story in the
    // same order.
    EXPECT_EQ(streamed, all);
}

TEST_F(ImageTrackerTest, APageHiddenForAMomentIsNeverReportedLost) {
    const SyntheticTarget sheet = artest::Sheet(kRabbit, TargetPose::Facing(1.9, 10, 0, -20));
    for (int i = 0; i < 5; ++i) Show({sheet});
    ASSERT_EQ(Result(kRabbit).status, S::Tracked);
    // A copy, so that it keeps the pose from before the hand while the tracker's own result goes
    // on changing.
    const Quad before = Result(kRabbit).corners;
    std::vector<Change> changes;
    // A hand passes right over the page for a few frames.
    SyntheticShot covered{{sheet}, {}};
    // More than the whole page, so nothing of it is left to follow and only the held pose can
    // answer.
    covered.conditions.occlusion = 1.2;
    // Ends two frames short of the hold limit; going on past it would rightly drop the page and
    // make the test meaningless.
    for (int i = 0; i < tracker_->Options().holdFrames - 2; ++i) {
        const auto c = Plain(Show(covered));
        changes.insert(changes.end(), c.begin(), c.end());
        EXPECT_TRUE(IsFound(Result(kRabbit).status));
        EXPECT_LT(artest::CornerError(Result(kRabbit).corners, before), 2.0);  // the last pose is held
    }
    for (int i = 0; i < 3; ++i) {
        const auto c = Plain(Show({sheet}));
        changes.insert(changes.end(), c.begin(), c.end());
    }
    // Exactly one change into the held state and one out of it: no NoPose in between, and no
    // second Detected when the page comes back.
    EXPECT_EQ(changes, (std::vector<Change>{{kRabbit, S::Tracked, S::ExtendedTracked},
                                            {kRabbit, S::ExtendedTracked, S::Tracked}}));
    EXPECT_LT(Error(sheet, kRabbit), 2.0);
}

// A page swept across the view moves further between frames than the flow reaches on its own
// (up to 40 pixels here): followed all the way, on the true pose.
TEST_F(ImageTrackerTest, FollowsAPageSweptQuicklyAcrossTheView) {
    // The first two places are equal, so the page is found at rest and followed once before it
    // speeds up; the steps then grow to 0.2.
    const double xs[] = {-0.45, -0.45, -0.42, -0.35, -0.25, -0.1, 0.1, 0.3, 0.45, 0.55};
    for (std::size_t i = 0; i < std::size(xs); ++i) {
        const SyntheticTarget sheet = artest::Sheet(kCat, TargetPose::Facing(1.9, 15, 30, 5, {xs[i], 0.02}));
        Show({sheet});
        ASSERT_TRUE(IsFound(Result(kCat).status)) << "frame " << i;
        // A held pose would also count as found, so the number of points shows that this frame was
        // really matched.
        EXPECT_GT(Result(kCat).points, 0) << "followed, not held, in frame " << i;
        EXPECT_LT(Error(sheet, kCat), 2.0) << "frame " << i;
    }
}

// While a background search runs the page keeps moving, 20 pixels a frame: what the search found
// in its frame lands on the pose of the frame it lands in, however far the page has gone.
TEST_F(ImageTrackerTest, ABackgroundSearchFollowsThePageItFoundWhileItMoves) {
    TrackerOptions options;
    options.searchInBackground = true;
    Make(options);
    auto at = [](double x) { return artest::Sheet(kCat, TargetPose::Facing(1.9, 20, 30, 10, {x, 0})); };
    double x = -0.35;
    Show({at(x)});
    // Tells that this frame began a search; its result is not there yet.
    ASSERT_TRUE(tracker_->LastFrame().detected);
    // Stops as soon as the search lands, which may happen in any of these frames depending on the
    // worker. x moves on before each frame, so it is always the place of the last page shown.
    for (int i = 0; i < 6 && Result(kCat).status == S::NoPose; ++i) Show({at(x += 0.1)});
    // If the worker was slower than the six frames, this lets it finish, and one more frame then
    // picks up the result.
    platform::async::ThreadPool::Get().WaitIdle();
    if (Result(kCat).status == S::NoPose) Show({at(x += 0.1)});
    ASSERT_EQ(Result(kCat).status, S::Detected);
    EXPECT_LT(Error(at(x), kCat), 2.0);
    Show({at(x += 0.05)});
    EXPECT_EQ(Result(kCat).status, S::Tracked);
    EXPECT_LT(Error(at(x), kCat), 2.0);
}

// A page swept into view keeps its speed after a background search has found it: the frames
// after the landing follow it from where its motion takes it, not from where it was.
TEST_F(ImageTrackerTest, APageFoundWhileSweptOnKeepsBeingFollowedAtItsSpeed) {
    TrackerOptions options;
    options.searchInBackground = true;
    Make(options);
    constexpr double kStep = 0.14;  // about 28 pixels a frame
    auto at = [](double x) { return artest::Sheet(kCat, TargetPose::Facing(1.9, 20, 30, 10, {x, 0})); };
    double x = -0.5;
    Show({at(x)});
    ASSERT_TRUE(tracker_->LastFrame().detected);
    // Makes the landing certain: with the search finished, the next frame must take the result.
    platform::async::ThreadPool::Get().WaitIdle();
    // The page has already moved by a full step when the search lands, which is the only motion
    // the tracker can learn its speed from.
    Show({at(x += kStep)});
    ASSERT_EQ(Result(kCat).status, S::Detected);
    EXPECT_LT(Error(at(x), kCat), 2.0);
    for (int i = 0; i < 4; ++i) {
        Show({at(x += kStep)});
        ASSERT_TRUE(IsFound(Result(kCat).status)) << "frame " << i;
        // Rules out a pose that was merely held while the page ran ahead.
        EXPECT_GT(Result(kCat).points, 0) << "followed, not held, in frame " << i;
        EXPECT_LT(Error(at(x), kCat), 2.0) << "frame " << i;
    }
}

TEST_F(ImageTrackerTest, FollowsAMovingPageWithoutDetectingOnEveryFrame) {
    int detections = 0;
    double worst = 0;
    constexpr int kFrames = 45;
    // t runs from 0 to just under 1, and distance, tilt, turn and place all change with it, so no
    // single kind of motion is tested alone.
    for (int i = 0; i < kFrames; ++i) {
        const double t = i / static_cast<double>(kFrames);
        const SyntheticTarget sheet = artest::Sheet(
            kCat, TargetPose::Facing(1.8 + 0.4 * t, 10 + 25 * t, 40, -30 + 50 * t, {0.25 * t - 0.1, 0.05}));
        Show({sheet});
        // Adds one for a frame that searched and nothing for the others.
        detections += tracker_->LastFrame().detected;
        ASSERT_TRUE(IsFound(Result(kCat).status)) << "frame " << i;
        // Keeps the largest error of the run, so one bad frame cannot hide behind a good average.
        worst = std::max(worst, Error(sheet, kCat));
    }
    EXPECT_LT(worst, 2.0);
    // Detection runs only now and then, to look for the other targets.
    EXPECT_LE(detections, kFrames / tracker_->Options().detectEveryTracking + 2);
}

TEST_F(ImageTrackerTest, FollowingOnTooFewPointsTurnsLimitedAfterTheHysteresis) {
    TrackerOptions options;
    options.limitedBelow = 1 << 20;  // every fit counts as too thin
    Make(options);
    const SyntheticTarget sheet = artest::Sheet(kRabbit, TargetPose::Facing(1.9, 15, 90, 0));
    std::vector<std::vector<Change>> perFrame;
    for (int i = 0; i < options.hysteresisFrames + 3; ++i) perFrame.push_back(Plain(Show({sheet})));
    perFrame.push_back(Plain(Show(std::vector<SyntheticTarget>{})));
    std::vector<std::vector<Change>> expected(perFrame.size());
    expected[0] = {{kRabbit, S::NoPose, S::Detected}};
    expected[1] = {{kRabbit, S::Detected, S::Tracked}};
    // The thin fits start in frame 1, so the frame numbered hysteresisFrames is the one where that
    // many have come in a row: with 5, frames 1 to 5. The value must be above 1, or this entry
    // would overwrite the one for Tracked.
    expected[static_cast<std::size_t>(options.hysteresisFrames)] = {{kRabbit, S::Tracked, S::Limited}};
    // The last frame shows no page. A Limited target goes straight to NoPose, without the
    // ExtendedTracked a Tracked one would pass through.
    expected.back() = {{kRabbit, S::Limited, S::NoPose}};  // not found, so nothing to hold
    EXPECT_EQ(perFrame, expected);
}

TEST_F(ImageTrackerTest, StoppingReportsFoundTargetsLostAndIgnoresFrames) {
    const SyntheticTarget sheet = artest::Sheet(kCat, TargetPose::Facing(1.9));
    Show({sheet});
    Show({sheet});
    // Stopping returns the losses itself, since no further frame will come to report them.
    EXPECT_EQ(Plain(tracker_->Stop()), (std::vector<Change>{{kCat, S::Tracked, S::NoPose}}));
    EXPECT_FALSE(tracker_->IsRunning());
    EXPECT_TRUE(Show({sheet}).empty());
    EXPECT_EQ(Result(kCat).status, S::NoPose);
    // The old pose must go along with the status, or a caller could go on drawing it.
    EXPECT_FALSE(Result(kCat).hasPose);
    tracker_->Start();
    // After a restart the page is new again: it is reported as Detected, not as Tracked from what
    // was known before the stop.
    EXPECT_EQ(Plain(Show({sheet})), (std::vector<Change>{{kCat, S::NoPose, S::Detected}}));
}

TEST_F(ImageTrackerTest, DatasetsComeAndGo) {
    const SyntheticTarget sheet = artest::Sheet(kRabbit, TargetPose::Facing(1.9));
    // A second activation is refused, so the targets are not listed twice.
    EXPECT_FALSE(tracker_->Activate(artest::BookDataset()));  // already active
    Show({sheet});
    // Removing a dataset returns the loss of each of its found targets; the page was seen in one
    // frame only, hence from Detected.
    EXPECT_EQ(Plain(tracker_->Deactivate("TestBook")),
              (std::vector<Change>{{kRabbit, S::Detected, S::NoPose}}));
    EXPECT_TRUE(tracker_->Targets().empty());
    // The tracker is still running but has nothing to look for, which must be harmless.
    EXPECT_TRUE(Show({sheet}).empty());
    EXPECT_TRUE(tracker_->Activate(artest::BookDataset()));
    EXPECT_EQ(tracker_->Targets().size(), 3u);
    EXPECT_EQ(Plain(Show({sheet})), (std::vector<Change>{{kRabbit, S::NoPose, S::Detected}}));
}

TEST_F(ImageTrackerTest, FollowsNoMoreTargetsThanAllowed) {
    tracker_->SetMaxSimultaneousTargets(1);
    const std::vector<SyntheticTarget> both{
        artest::Sheet(kRabbit, TargetPose::Facing(2.2, 10, 0, 0, {-0.62, 0})),
        artest::Sheet(kCat, TargetPose::Facing(2.2, 10, 0, 0, {0.62, 0}))};
    // Enough frames for repeated searches to meet the second page, which must still not be taken
    // up.
    for (int i = 0; i < 20; ++i) Show(both);
    // Either page may be the one found; only the number is fixed.
    int found = 0;
    for (const auto& r : tracker_->Targets()) found += IsFound(r.status);
    EXPECT_EQ(found, 1);
}

TEST_F(ImageTrackerTest, ASizeChangeOfTheFramesFindsThePageAgain) {
    const SyntheticTarget sheet = artest::Sheet(kCat, TargetPose::Facing(1.9, 15, 20, 0));
    Show({sheet});
    Show({sheet});
    // The same view, twice as many pixels.
    const CameraIntrinsics large = camera_.ScaledTo({800, 600});
    SyntheticCamera bigger(large, 42);
    // The tracker is given no new intrinsics: it has to cope with the new size from the frame
    // itself. It may report changes or none, but a change to a lost status is not allowed.
    const auto changes = Plain(tracker_->ProcessFrame(bigger.Render({{sheet}, {}}, 0)));
    EXPECT_TRUE(IsFound(Result(kCat).status));
    for (const auto& c : changes) EXPECT_TRUE(IsFound(c.to)) << ::testing::PrintToString(c);
    EXPECT_LT(artest::CornerError(Result(kCat).corners, SyntheticCamera::CornersOf(large, sheet)), 3.0);
}

// In the background the search works on its own frame; by the time it lands the page has moved,
// and the pose it gives is that of the frame it lands in.
TEST_F(ImageTrackerTest, ABackgroundSearchLandsWithThePoseOfTheFrameItLandsIn) {
    TrackerOptions options;
    options.searchInBackground = true;
    Make(options);
    auto at = [](double x) { return artest::Sheet(kCat, TargetPose::Facing(1.9, 20, 30, 10, {x, 0})); };
    // The frame only starts the search, so it can report nothing yet.
    EXPECT_TRUE(Show({at(0)}).empty());
    EXPECT_TRUE(tracker_->LastFrame().detected);
    platform::async::ThreadPool::Get().WaitIdle();
    const SyntheticTarget moved = at(0.04);  // about 8 pixels on
    EXPECT_EQ(Plain(Show({moved})), (std::vector<Change>{{kCat, S::NoPose, S::Detected}}));
    EXPECT_LT(Error(moved, kCat), 2.0);

    // Dropped: the result of a search whose dataset went meanwhile, or that a stop overtook.
    tracker_->Stop();
    tracker_->Start();
    Show({moved});
    // The same dataset comes back at once under the same name, so a late result must be tied to
    // the activation it was started under and not just to the name.
    tracker_->Deactivate("TestBook");
    ASSERT_TRUE(tracker_->Activate(artest::BookDataset()));
    platform::async::ThreadPool::Get().WaitIdle();
    // Stays empty for two reasons: the old result is dropped, and this frame merely begins a new
    // search.
    EXPECT_TRUE(Show({moved}).empty());
    tracker_->Stop();
    tracker_->Start();
    Show({moved});
    // Stops while the search may still be running; starting again must not let its result in.
    tracker_->Stop();
    tracker_->Start();
    platform::async::ThreadPool::Get().WaitIdle();
    EXPECT_TRUE(Show({moved}).empty());
    platform::async::ThreadPool::Get().WaitIdle();
    // The search begun by the previous frame belongs to the current run, so this one does land. It
    // shows that dropping old results does not block later ones.
    EXPECT_EQ(Plain(Show({moved})), (std::vector<Change>{{kCat, S::NoPose, S::Detected}}));

    // Destroyed while searching: the search finishes on what it holds.
    tracker_->Stop();
    tracker_->Start();
    Show({moved});
    tracker_.reset();
    // Waits within the test, so a search that touched the destroyed tracker would fail here and
    // not in some later test.
    platform::async::ThreadPool::Get().WaitIdle();
}

// A search that OpenCV throws in (here: detection at a scale of nothing) finds nothing and is
// warned about once; it neither ends the worker nor leaves the tracker waiting for it.
TEST_F(ImageTrackerTest, ASearchThatFailsFindsNothingSaysSoOnceAndTheNextFrameSearchesAgain) {
    const SyntheticTarget sheet = artest::Sheet(kCat, TargetPose::Facing(1.9, 15, 20, 0));
    for (bool background : {false, true}) {
        SCOPED_TRACE(background ? "on the pool" : "in the frame");
        TrackerOptions options;
        options.searchInBackground = background;
        // Makes each search fail, while the tracker and its frames are otherwise ordinary.
        options.detectionLongSide = 0;
        Make(options);
        // Cleared after the set-up, so that only messages from the frames are counted.
        log.Clear();
        int searches = 0;
        for (int i = 0; i < 4; ++i) {
            EXPECT_TRUE(Show({sheet}).empty());
            searches += tracker_->LastFrame().detected;
            // Lets a background search end before the next frame, so each of the four frames is
            // free to start its own. Without it a frame could find the last search still running.
            platform::async::ThreadPool::Get().WaitIdle();
        }
        EXPECT_EQ(searches, 4);
        EXPECT_FALSE(tracker_->Searching());
        // Four failures, one warning. The next pass builds a new tracker, which may warn once
        // again.
        EXPECT_EQ(log.Count("AR tracker: search failed"), 1u) << ::testing::PrintToString(log.Lines());
        EXPECT_EQ(Result(kCat).status, S::NoPose);
    }
}

TEST_F(ImageTrackerTest, OddFramesGiveAWarningAndNoPoseOrAreTrackedAsUsual) {
    const SyntheticTarget sheet = artest::Sheet(kCat, TargetPose::Facing(1.9, 15, 20, 0));
    const cv::Mat frame = synth_.Render({{sheet}, {}}, 0);
    cv::Mat grey, wide(frame.rows, frame.cols * 2, CV_8UC3, cv::Scalar::all(0)), deep, twoChannel;
    cv::cvtColor(frame, grey, cv::COLOR_BGR2GRAY);
    frame.copyTo(wide(cv::Rect(frame.cols / 2, 0, frame.cols, frame.rows)));
    // Shares memory with wide, so its rows lie two picture widths apart. Code that reads the image
    // as one unbroken block would take in the black margins.
    const cv::Mat strided = wide(cv::Rect(frame.cols / 2, 0, frame.cols, frame.rows));  // rows further apart
    // Scaling by 256 keeps the picture: 255 becomes 65280, which still fits 16 bits. Only the
    // depth makes this frame unfit.
    frame.convertTo(deep, CV_16UC3, 256);
    cv::Mat channels[] = {grey, grey};
    cv::merge(channels, 2, twoChannel);
    struct Case {
        const char* what;
        cv::Mat frame;
        // Part of the warning to expect. The empty frame has none either and is singled out below,
        // as it can give no pose.
        const char* warning;  // none: tracked
    } const cases[] = {
        {"0 x 0", cv::Mat(), nullptr},
        {"1 x 1", cv::Mat(1, 1, CV_8UC3, cv::Scalar::all(9)), "too small"},
        {"10000 x 10000", cv::Mat(10000, 10000, CV_8U, cv::Scalar::all(9)), "too large"},
        {"16 bits a channel", deep, "8 bits"},
        {"two channels", twoChannel, "2 channels"},
        {"grey", grey, nullptr},
        {"a wider row stride", strided, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Make(TrackerOptions{});
        log.Clear();
        tracker_->ProcessFrame(c.frame);
        if (c.warning) {
            EXPECT_TRUE(log.Contains(platform::engine::LogLevel::Warning, c.warning))
                << ::testing::PrintToString(log.Lines());
            // The same odd frame again: a camera that delivers nothing else must not fill the log.
            tracker_->ProcessFrame(c.frame);
            EXPECT_EQ(log.Count("frame ignored"), 1u) << "said once";
        }
        if (c.frame.empty() || c.warning) {
            EXPECT_EQ(Result(kCat).status, S::NoPose);
        } else {
            EXPECT_EQ(Result(kCat).status, S::Detected);
            // Grey and strided frames show the same view as the colour frame, so they are held to
            // the same two pixels.
            EXPECT_LT(Error(sheet, kCat), 2.0);
        }
    }
}

TEST_F(ImageTrackerTest, WithoutIntrinsicsAssumesAFieldOfViewAndSaysSo) {
    // A tracker of its own, because the fixture's has already been given intrinsics.
    ImageTracker tracker;
    tracker.Activate(artest::BookDataset());
    tracker.Start();
    // Two frames without any sheet: the assumption is announced with no target in sight, and only
    // once.
    for (int i = 0; i < 2; ++i) tracker.ProcessFrame(synth_.Render({}, i));
    EXPECT_EQ(log.Count("no camera intrinsics given"), 1u);
}

}  // namespace
