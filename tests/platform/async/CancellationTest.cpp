/*
 * Checks cancellation signals by cancelling sources and looking at what their tokens report and
 * which callbacks ran. A source owns the signal and hands out tokens, which can only be asked or
 * given callbacks. Linking passes a signal from parents to a new source but not back. Timed
 * cancellation needs frames to be driven, since its clock moves with the frame loop.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/async/CancellationToken.h"
#include "platform/async/CancellationTokenSource.h"
#include "platform/async/OperationCanceledException.h"
#include "platform/engine/Time.h"
#include "tests/support/FrameDriver.h"

namespace {

using namespace platform::async;
using platform::engine::Time;
using platform::rx::Disposable;

class CancellationTest : public testsupport::FrameTest {};

TEST_F(CancellationTest, CallbacksRunOnceInRegistrationOrder) {
    CancellationTokenSource source;
    CancellationToken token = source.Token();
    std::vector<std::string> calls;
    Disposable first = token.Register([&] { calls.push_back("first"); });
    Disposable removed = token.Register([&] { calls.push_back("removed"); });
    Disposable second = token.Register([&] { calls.push_back("second"); });
    // Taken out before Cancel(), so the middle callback must be skipped without disturbing the
    // order of its neighbours.
    removed.Dispose();
    EXPECT_FALSE(token.IsCancellationRequested());
    EXPECT_NO_THROW(token.ThrowIfCancellationRequested());

    source.Cancel();
    // A repeated cancel must not run the callbacks again, or the list would hold four entries.
    source.Cancel();
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "second"}));
    EXPECT_TRUE(token.IsCancellationRequested());
    EXPECT_THROW(token.ThrowIfCancellationRequested(), OperationCanceledException);

    Disposable late = token.Register([&] { calls.push_back("late"); });
    EXPECT_EQ(calls.back(), "late");  // at once
}

TEST_F(CancellationTest, ADefaultTokenIsNeverCancelled) {
    CancellationToken none;
    EXPECT_FALSE(none.CanBeCanceled());
    EXPECT_FALSE(none.IsCancellationRequested());
    bool called = false;
    Disposable registration = none.Register([&] { called = true; });
    EXPECT_FALSE(called);
}

TEST_F(CancellationTest, ALinkedSourceFollowsAnyOfItsParents) {
    CancellationTokenSource a;
    CancellationTokenSource b;
    CancellationTokenSource linked = CancellationTokenSource::CreateLinked({a.Token(), b.Token()});
    EXPECT_FALSE(linked.IsCancellationRequested());
    linked.Cancel();  // cancelling the linked source leaves the parents alone
    EXPECT_FALSE(a.IsCancellationRequested());

    // A new linked source is needed because the first one is already cancelled and could not show
    // that b's signal arrives.
    CancellationTokenSource second = CancellationTokenSource::CreateLinked({a.Token(), b.Token()});
    b.Cancel();
    EXPECT_TRUE(second.IsCancellationRequested());
    EXPECT_FALSE(a.IsCancellationRequested());

    // Here the parent was cancelled before linking, so the new source must start out cancelled.
    CancellationTokenSource afterwards = CancellationTokenSource::CreateLinked({b.Token()});
    EXPECT_TRUE(afterwards.IsCancellationRequested());
}

TEST_F(CancellationTest, CancelAfterCountsFrameTime) {
    struct Case {
        const char* name;
        TimeKind kind;
        float timeScale;
        int frames;  // frames until cancelled at 1/60 s; -1: not within two seconds
    };
    const Case cases[] = {
        {"scaled", TimeKind::Scaled, 1.0f, 30},
        {"scaled while paused", TimeKind::Scaled, 0.0f, -1},
        {"unscaled while paused", TimeKind::Unscaled, 0.0f, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a reset loop so that no timer or time scale carries over.
        platform::engine::FrameLoop::Get().Reset();
        Time::SetTimeScale(c.timeScale);
        CancellationTokenSource source;
        source.CancelAfter(0.5, c.kind);
        int frames = 0;
        // Half a second at 1/60 s is 30 frames. The bound of 120 frames is two seconds and ends
        // the loop in the paused case, where scaled time stands still.
        while (!source.IsCancellationRequested() && frames < 120) {
            Frames(1);
            ++frames;
        }
        // Reaching the bound without a cancel is turned into -1 to match the table.
        EXPECT_EQ(source.IsCancellationRequested() ? frames : -1, c.frames);
    }
}

}  // namespace
