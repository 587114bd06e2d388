/*
 * Checks how operators transform values and, just as closely, when they complete and release their
 * source. Most tests push values by hand into a Subject at the head of a chain and compare what a
 * Recorder or a trace collected at its end, so delivery happens inside OnNext and needs no frames.
 * Operators that wait for time, or that watch an object's lifetime, also need the loop to advance
 * through Frames or Seconds. HasObservers on the source tells whether a finished chain has really
 * let go of it.
 */
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/engine/Object.h"
#include "platform/engine/Time.h"
#include "platform/rx/Operators.h"
#include "platform/rx/ReactiveProperty.h"
#include "tests/platform/rx/Recorder.h"
#include "tests/support/FrameDriver.h"

namespace {

namespace rx = platform::rx;
using platform::engine::Time;
using rx::Observable;
using rx::Subject;

class OperatorsTest : public testsupport::FrameTest {};

TEST_F(OperatorsTest, FilteringAndCountingOperators) {
    using Op = std::function<Observable<int>(Observable<int>)>;
    struct Case {
        const char* name;
        Op op;
        std::vector<int> input;
        std::vector<int> expected;
        bool endsEarly;  // completes and lets go of the source before the source ends
    };
    const std::vector<Case> cases = {
        {"where",
         [](auto s) { return s | rx::Where([](int v) { return v % 2 == 0; }); },
         {1, 2, 3, 4},
         {2, 4},
         false},
        {"select",
         [](auto s) { return s | rx::Select([](int v) { return v * 10; }); },
         {1, 2},
         {10, 20},
         false},
        {"skip", [](auto s) { return s | rx::Skip(2); }, {1, 2, 3, 4}, {3, 4}, false},
        {"take", [](auto s) { return s | rx::Take(2); }, {1, 2, 3, 4}, {1, 2}, true},
        {"take none", [](auto s) { return s | rx::Take(0); }, {1, 2}, {}, true},
        {"first", [](auto s) { return s | rx::First(); }, {7, 8}, {7}, true},
        {"take-while drops the failing value",
         [](auto s) { return s | rx::TakeWhile([](int v) { return v < 3; }); },
         {1, 2, 3, 1},
         {1, 2},
         true},
        {"distinct until changed",
         [](auto s) { return s | rx::DistinctUntilChanged(); },
         {1, 1, 2, 2, 1},
         {1, 2, 1},
         false},
        {"start with", [](auto s) { return s | rx::StartWith(8, 9); }, {1}, {8, 9, 1}, false},
        {"chain",
         [](auto s) {
             // Skip leaves 2 to 6, Select makes them 3 to 7, Where removes the 4, and Take ends
             // after 3 and 5. The input's last value, 6, therefore arrives when the chain has
             // already ended.
             return s | rx::Skip(1) | rx::Select([](int v) { return v + 1; }) |
                    rx::Where([](int v) { return v != 4; }) | rx::Take(2);
         },
         {1, 2, 3, 4, 5, 6},
         {3, 5},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Subject<int> source;
        rxtest::Recorder<int> rec;
        rec.Watch(c.op(source.AsObservable()));
        for (int v : c.input) source.OnNext(v);
        EXPECT_EQ(rec.Values(), c.expected);
        // Both checks must come before the source ends, as afterwards each chain is complete and
        // an early end could no longer be told from a normal one.
        EXPECT_EQ(rec.Completed(), c.endsEarly);
        EXPECT_EQ(source.HasObservers(), !c.endsEarly);
        source.OnCompleted();
        // A chain that ended early must not report a second completion when its source ends too,
        // so the exact number is compared here.
        EXPECT_EQ(rec.Completions(), 1);
    }
}

TEST_F(OperatorsTest, ErrorsPassThroughAChainToItsEnd) {
    Subject<int> source;
    rxtest::Recorder<std::string> rec;
    rec.Watch(source | rx::Where([](int v) { return v > 0; }) |
              rx::Select([](int v) { return std::to_string(v); }));
    source.OnNext(5);
    // The error enters below an int stream and leaves a string stream: neither the filter nor the
    // change of type may hold it back. It takes the place of completion, so Completed stays false.
    source.OnError(std::make_exception_ptr(std::runtime_error("upstream failed")));
    EXPECT_EQ(rec.Values(), std::vector<std::string>{"5"});
    EXPECT_EQ(rec.Errors(), std::vector<std::string>{"upstream failed"});
    EXPECT_FALSE(rec.Completed());
}

TEST_F(OperatorsTest, TakeOfAStreamThatEmitsWhileSubscribingLetsGoOfIt) {
    rx::ReactiveProperty<int> property(3);
    rxtest::Recorder<int> rec;
    // The property delivers its 3 while Subscribe is still running, so First is finished before
    // the subscription to its source has been fully set up. That subscription must still be
    // released, which the HasObservers check below verifies.
    rec.Watch(property | rx::First());
    EXPECT_EQ(rec.Values(), std::vector<int>{3});
    EXPECT_TRUE(rec.Completed());
    EXPECT_FALSE(property.HasObservers());
}

TEST_F(OperatorsTest, TakeCountsAValueThatAHandlerCausesWhileBeingTold) {
    Subject<int> source;
    std::vector<int> seen;
    (source | rx::Take(1)).Subscribe([&](int v) {
        seen.push_back(v);
        // Sends 2 while 1 is still being delivered. Take has to use up its count before it calls
        // the handler; if it counted afterwards, the nested value would get through and each call
        // would cause another without end.
        source.OnNext(v + 1);
    });
    source.OnNext(1);
    EXPECT_EQ(seen, std::vector<int>{1});
}

TEST_F(OperatorsTest, DisposingAChainEndsItWhileDroppingTheHandleDoesNot) {
    Subject<int> source;
    rxtest::Recorder<int> kept, dropped;
    // One mapped stream is subscribed twice, and each subscription stands on its own: ending the
    // first leaves the second running.
    auto mapped = source | rx::Select([](int v) { return v * 2; });
    rx::Disposable handle = kept.Watch(mapped);
    dropped.Watch(mapped);  // handle dropped: the subscription lives on
    source.OnNext(1);
    handle.Dispose();
    source.OnNext(2);
    EXPECT_EQ(kept.Values(), std::vector<int>{2});
    EXPECT_EQ(dropped.Values(), (std::vector<int>{2, 4}));
}

TEST_F(OperatorsTest, DisposingAnotherChainMidDeliverySkipsIt) {
    Subject<int> source;
    std::vector<std::string> trace;
    // Empty at first so that the earlier handler can capture it. It is assigned before OnNext, so
    // the first handler disposes a live subscription whose turn in the same delivery has not yet
    // come.
    rx::Disposable second;
    (source | rx::Where([](int) { return true; })).Subscribe([&](int v) {
        trace.push_back("first " + std::to_string(v));
        second.Dispose();
    });
    second = (source | rx::Select([](int v) { return v; })).Subscribe([&](int v) {
        trace.push_back("second " + std::to_string(v));
    });
    source.OnNext(1);
    EXPECT_EQ(trace, std::vector<std::string>{"first 1"});
}

TEST_F(OperatorsTest, MergeInterleavesAndCompletesWhenAllHave) {
    Subject<int> a, b;
    rxtest::Recorder<int> rec;
    rec.Watch(rx::Merge(a, b));
    a.OnNext(1);
    b.OnNext(2);
    a.OnNext(3);
    // The end of one source must not end the merged stream, as b still has a value to deliver; the
    // second completion does.
    a.OnCompleted();
    b.OnNext(4);
    EXPECT_FALSE(rec.Completed());
    b.OnCompleted();
    EXPECT_EQ(rec.Values(), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_TRUE(rec.Completed());
}

TEST_F(OperatorsTest, CombineLatestWaitsForBothUnlessGivenStartValues) {
    auto join = [](const std::string& x, const std::string& y) { return x + "|" + y; };
    {
        SCOPED_TRACE("without start values");
        Subject<std::string> account, password;
        rxtest::Recorder<std::string> rec;
        rec.Watch(rx::CombineLatest(account, password, join));
        // The first two account values produce nothing because password has none yet. Only the
        // latest, "ab", is kept and paired once "1" arrives; from then on a change on either side
        // emits a new pair.
        account.OnNext("a");
        account.OnNext("ab");
        EXPECT_TRUE(rec.Values().empty());
        password.OnNext("1");
        account.OnNext("abc");
        password.OnNext("12");
        EXPECT_EQ(rec.Values(), (std::vector<std::string>{"ab|1", "abc|1", "abc|12"}));
        // One source can end while the other still changes the pair, so completion waits for both.
        account.OnCompleted();
        EXPECT_FALSE(rec.Completed());
        password.OnCompleted();
        EXPECT_TRUE(rec.Completed());
    }
    {
        SCOPED_TRACE("with start values");
        Subject<std::string> account, password;
        rxtest::Recorder<std::string> rec;
        rec.Watch(rx::CombineLatest(account, std::string("kid"), password, std::string(), join));
        // With a start value on each side a pair exists at once and is delivered during the
        // subscription, before either subject has sent anything.
        EXPECT_EQ(rec.Values(), std::vector<std::string>{"kid|"});
        password.OnNext("9");
        EXPECT_EQ(rec.Values(), (std::vector<std::string>{"kid|", "kid|9"}));
    }
    {
        SCOPED_TRACE("a source that ends empty");
        Subject<std::string> account, password;
        rxtest::Recorder<std::string> rec;
        rec.Watch(rx::CombineLatest(account, password, join));
        account.OnNext("a");
        // Without a value from password no pair can ever form, so the stream completes right away
        // and releases account, although that source is still open.
        password.OnCompleted();
        EXPECT_TRUE(rec.Completed());
        EXPECT_FALSE(account.HasObservers());
    }
}

TEST_F(OperatorsTest, ZipLatestPairsTheLatestOfEachOncePerRound) {
    Subject<int> mainSelected, subSelected;
    rxtest::Recorder<std::string> rec;
    rec.Watch(rx::ZipLatest(mainSelected, subSelected,
                            [](int m, int s) { return std::to_string(m) + "-" + std::to_string(s); }));
    // 2 replaces 1 while main waits, and pairs with 0. Both values are then used up: 5 and its
    // successor 6 wait for the next main value, and 3 pairs with 6. CombineLatest would instead
    // have reused the 2.
    mainSelected.OnNext(1);
    mainSelected.OnNext(2);
    subSelected.OnNext(0);
    subSelected.OnNext(5);  // waits for a new main value
    subSelected.OnNext(6);
    mainSelected.OnNext(3);
    EXPECT_EQ(rec.Values(), (std::vector<std::string>{"2-0", "3-6"}));

    mainSelected.OnNext(4);
    subSelected.OnCompleted();  // the pending main value can no longer pair
    EXPECT_TRUE(rec.Completed());
}

TEST_F(OperatorsTest, ThrottleEmitsTheLastValueOnceAQuietPeriodHasPassed) {
    Subject<int> clicks;
    rxtest::Recorder<int> rec;
    rec.Watch(clicks | rx::Throttle(0.4));
    clicks.OnNext(1);
    Frames(10);
    clicks.OnNext(2);  // restarts the wait
    // Now 33 frames have passed since the first click, more than the 24 that make 0.4 s. The 1
    // would have been delivered by now if the second click had not restarted the wait.
    Frames(23);
    EXPECT_TRUE(rec.Values().empty());
    Frames(1);  // 24 frames of 1/60 s: 0.4 s after the last click
    EXPECT_EQ(rec.Values(), std::vector<int>{2});
    // After its delivery a value is no longer pending, so a further second of quiet does not
    // repeat it.
    Frames(60);
    EXPECT_EQ(rec.Values(), std::vector<int>{2});

    clicks.OnNext(3);
    clicks.OnCompleted();  // a pending value is not lost at the end
    EXPECT_EQ(rec.Values(), (std::vector<int>{2, 3}));
    EXPECT_TRUE(rec.Completed());
}

TEST_F(OperatorsTest, ThrottleWaitsOnScaledTimeUnlessToldOtherwise) {
    for (bool unscaled : {false, true}) {
        SCOPED_TRACE(unscaled ? "unscaled" : "scaled");
        // Removes waiting work left by the previous pass before the same steps run with the other
        // clock.
        platform::engine::FrameLoop::Get().Reset();
        Subject<int> clicks;
        rxtest::Recorder<int> rec;
        rec.Watch(clicks | rx::Throttle(0.4, unscaled));
        clicks.OnNext(1);
        Time::SetTimeScale(0.0f);
        // A full second passes in real frames. The unscaled wait of 0.4 s ends within it, while
        // the scaled one makes no progress at scale 0 and keeps its value pending.
        Frames(60);
        EXPECT_EQ(rec.Values().size(), unscaled ? 1u : 0u);
        Time::SetTimeScale(1.0f);
        Seconds(0.4);
        // The scaled wait now gets its 0.4 s and delivers. The unscaled stream has already
        // delivered and must not do so again, so both passes end with a single value.
        EXPECT_EQ(rec.Values(), std::vector<int>{1});
    }
}

TEST_F(OperatorsTest, BufferClosedByAQuietPeriod) {
    using Op = std::function<Observable<std::vector<int>>(Observable<int>)>;
    struct Case {
        const char* name;
        Op op;
    };
    // Two ways of writing the same operator, held to the same expectations. In the first the
    // source appears twice, once for the values and once, throttled, as the signal that closes the
    // buffer.
    const std::vector<Case> cases = {
        {"buffer closed by the throttled source",
         [](auto s) { return s | rx::Buffer(s | rx::Throttle(0.3)); }},
        {"buffer until quiet", [](auto s) { return s | rx::BufferUntilQuiet(0.3); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::engine::FrameLoop::Get().Reset();
        Subject<int> taps;
        rxtest::Recorder<std::vector<int>> rec;
        rec.Watch(c.op(taps.AsObservable()));
        for (int tap = 1; tap <= 3; ++tap) {
            taps.OnNext(tap);
            Frames(6);  // 0.1 s between taps: one burst
        }
        Frames(11);  // 0.28 s since the last tap
        EXPECT_TRUE(rec.Values().empty());
        // 6 + 11 + 2 = 19 frames since the last tap, one more than the 18 that make 0.3 s, so the
        // burst has been handed on.
        Frames(2);
        EXPECT_EQ(rec.Values(), (std::vector<std::vector<int>>{{1, 2, 3}}));

        taps.OnNext(4);
        Seconds(0.3);
        taps.OnNext(5);
        // Tap 5 has had no quiet period, so the end of the source hands on the unfinished buffer
        // before it completes the stream.
        taps.OnCompleted();
        EXPECT_EQ(rec.Values(), (std::vector<std::vector<int>>{{1, 2, 3}, {4}, {5}}));
        EXPECT_TRUE(rec.Completed());
    }
}

TEST_F(OperatorsTest, TakeWhileAliveLetsGoOnceItsObjectIsGone) {
    // Shared by the three scenarios, so the last check for observers also fails if an earlier
    // scenario left its subscription behind.
    Subject<int> source;
    {
        SCOPED_TRACE("noticed at the end of the frame");
        auto object = std::make_unique<platform::engine::Object>("Panel");
        rxtest::Recorder<int> rec;
        rec.Watch(source | rx::TakeWhileAlive(*object));
        source.OnNext(1);
        object.reset();
        // No value is sent after the object is destroyed. The chain has to find that out from the
        // frame alone, which matters for a source that may stay silent.
        Frames(1);
        EXPECT_TRUE(rec.Completed());
        EXPECT_FALSE(source.HasObservers());
        EXPECT_EQ(rec.Values(), std::vector<int>{1});
    }
    {
        SCOPED_TRACE("noticed on the next value");
        auto object = std::make_unique<platform::engine::Object>("Panel");
        rxtest::Recorder<int> rec;
        rec.Watch(source | rx::TakeWhileAlive(object->Token()));
        // No frame runs between the destruction and the next value, so the check must also be made
        // on delivery. The 2 is dropped and the stream completes instead.
        object.reset();
        source.OnNext(2);
        EXPECT_TRUE(rec.Values().empty());
        EXPECT_TRUE(rec.Completed());
    }
    {
        SCOPED_TRACE("already gone");
        platform::engine::AliveToken token;
        {
            platform::engine::Object object("Gone");
            // The token outlives the object and can still be asked about it, so subscribing with
            // it completes at once and leaves no observer on the source.
            token = object.Token();
        }
        rxtest::Recorder<int> rec;
        rec.Watch(source | rx::TakeWhileAlive(token));
        EXPECT_TRUE(rec.Completed());
        EXPECT_FALSE(source.HasObservers());
    }
}

}  // namespace
