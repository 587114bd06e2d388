/*
 * Checks the delivery rules of a Subject and the handles that end its subscriptions. Delivery is
 * synchronous: OnNext calls the handlers in order of subscription before it returns, so a trace
 * can be compared right away. Most of the tests change the set of handlers while such a delivery
 * is under way, by joining, disposing, clearing a group or destroying the subject. The others
 * cover the end of a subject and the handles that dispose subscriptions in groups or by scope.
 */
#include <memory>
#include <string>
#include <vector>

#include "platform/rx/Disposable.h"
#include "platform/rx/Observable.h"
#include "tests/platform/rx/Recorder.h"
#include "tests/support/FrameDriver.h"

namespace {

using platform::rx::CompositeDisposable;
using platform::rx::Disposable;
using platform::rx::Subject;

class SubjectTest : public testsupport::FrameTest {};

TEST_F(SubjectTest, HandlersRunInSubscriptionOrderAndALateJoinerWaitsForTheNextValue) {
    Subject<int> subject;
    std::vector<std::string> trace;
    subject.Subscribe([&](int v) {
        trace.push_back("first " + std::to_string(v));
        // Joins while 1 is being delivered, so the new handler is not called for 1 and comes last
        // for 2. The condition keeps it to a single join.
        if (v == 1) subject.Subscribe([&](int w) { trace.push_back("joined " + std::to_string(w)); });
    });
    subject.Subscribe([&](int v) { trace.push_back("second " + std::to_string(v)); });
    subject.Subscribe([&](int v) { trace.push_back("third " + std::to_string(v)); });

    subject.OnNext(1);
    subject.OnNext(2);

    EXPECT_EQ(trace, (std::vector<std::string>{"first 1", "second 1", "third 1", "first 2", "second 2",
                                               "third 2", "joined 2"}));
}

TEST_F(SubjectTest, AnEndedSubjectGivesALateSubscriberOnlyTheEnd) {
    struct Case {
        const char* name;
        bool fail;
    };
    for (const Case& c : {Case{"completed", false}, Case{"failed", true}}) {
        SCOPED_TRACE(c.name);
        Subject<int> subject;
        rxtest::Recorder<int> early, late;
        early.Watch(subject);
        subject.OnNext(1);
        if (c.fail) {
            subject.OnError(std::make_exception_ptr(std::runtime_error("broken")));
        } else {
            subject.OnCompleted();
        }
        subject.OnNext(2);  // ignored once ended
        // Subscribed after the end: it gets the completion or the error at once, but neither of
        // the values sent before.
        late.Watch(subject);

        EXPECT_EQ(early.Values(), std::vector<int>{1});
        EXPECT_TRUE(late.Values().empty());
        EXPECT_EQ(late.Completed(), !c.fail);
        EXPECT_EQ(late.Errors(), c.fail ? std::vector<std::string>{"broken"} : std::vector<std::string>{});
        // Exactly one ending per subscriber, of either kind.
        EXPECT_EQ(early.Completions() + static_cast<int>(early.Errors().size()), 1);
        EXPECT_FALSE(subject.HasObservers());
    }
}

TEST_F(SubjectTest, AnErrorWithoutAHandlerIsLogged) {
    Subject<int> subject;
    // Handles values only, so the error below has no handler to go to and must turn up in the log.
    subject.Subscribe([](int) {});
    subject.OnError(std::make_exception_ptr(std::runtime_error("lost connection")));
    EXPECT_TRUE(log.Contains(platform::engine::LogLevel::Error, "lost connection"));
}

TEST_F(SubjectTest, DisposingDuringDeliveryIsSafeAndTakesEffectAtOnce) {
    Subject<int> subject;
    std::vector<std::string> trace;
    // Declared before the handlers that dispose them, so these can capture them by reference. Both
    // are assigned before the first OnNext.
    Disposable second, self;
    subject.Subscribe([&](int v) {
        trace.push_back("first " + std::to_string(v));
        second.Dispose();  // the next handler of this very delivery must not run
    });
    second = subject.Subscribe([&](int v) { trace.push_back("second " + std::to_string(v)); });
    self = subject.Subscribe([&](int v) {
        trace.push_back("self " + std::to_string(v));
        // Ends the subscription whose handler is running. The current call finishes, and 2 no
        // longer reaches it.
        self.Dispose();
    });

    subject.OnNext(1);
    subject.OnNext(2);

    EXPECT_EQ(trace, (std::vector<std::string>{"first 1", "self 1", "first 2"}));
}

TEST_F(SubjectTest, HandlerMayDestroyTheSubjectItListensTo) {
    auto subject = std::make_unique<Subject<int>>();
    int calls = 0;
    auto held = std::make_shared<int>(0);  // what the second handler holds
    subject->Subscribe([&](int) {
        ++calls;
        // Destroys the subject in the middle of its own OnNext. The delivery has to keep the
        // handlers alive without it, because the second one is still to be called.
        subject.reset();
    });
    // Holds a copy of the pointer, which raises its use count to 2. Falling back to 1 proves that
    // the handler was destroyed and not leaked.
    subject->Subscribe([&calls, held](int) { ++calls; });
    subject->OnNext(1);
    EXPECT_EQ(calls, 2) << "the delivery under way reaches every handler";
    EXPECT_EQ(held.use_count(), 1) << "the handlers went with the subject once the delivery ended";
}

TEST_F(SubjectTest, CompositeClearEndsItsSubscriptionsAndStaysUsable) {
    Subject<int> subject;
    CompositeDisposable bag;
    rxtest::Recorder<int> before, after;
    before.Watch(subject).AddTo(bag);
    subject.OnNext(1);

    // Ends what the bag holds but leaves the bag open, so the next AddTo works as before. Dispose,
    // further down, closes it for good.
    bag.Clear();
    subject.OnNext(2);
    after.Watch(subject).AddTo(bag);
    subject.OnNext(3);

    EXPECT_EQ(before.Values(), std::vector<int>{1});
    EXPECT_EQ(after.Values(), std::vector<int>{3});
    EXPECT_FALSE(bag.IsDisposed());
    // The cleared subscription is no longer counted; only the one added afterwards is.
    EXPECT_EQ(bag.Count(), 1u);

    bag.Dispose();
    rxtest::Recorder<int> late;
    late.Watch(subject).AddTo(bag);  // a disposed composite ends what it is given at once
    subject.OnNext(4);
    EXPECT_EQ(after.Values(), std::vector<int>{3});
    EXPECT_TRUE(late.Values().empty());
    EXPECT_FALSE(subject.HasObservers());
}

TEST_F(SubjectTest, CompositeClearedFromInsideOneOfItsHandlers) {
    Subject<int> subject;
    CompositeDisposable bag;
    std::vector<std::string> trace;
    subject
        .Subscribe([&](int v) {
            trace.push_back("clearing " + std::to_string(v));
            // Ends both subscriptions, including the one whose handler is running. The other
            // handler comes later in the same delivery and is skipped, even for 1.
            bag.Clear();
        })
        .AddTo(bag);
    subject.Subscribe([&](int v) { trace.push_back("other " + std::to_string(v)); }).AddTo(bag);
    subject.OnNext(1);
    subject.OnNext(2);
    EXPECT_EQ(trace, std::vector<std::string>{"clearing 1"});
    EXPECT_EQ(bag.Count(), 0u);
}

TEST_F(SubjectTest, ScopedDisposableEndsItsSubscriptionWhenItGoes) {
    Subject<int> subject;
    rxtest::Recorder<int> rec;
    {
        // Ends the subscription when the block is left, whereas a plain Disposable that is dropped
        // leaves it running.
        platform::rx::ScopedDisposable scoped = rec.Watch(subject);
        subject.OnNext(1);
    }
    subject.OnNext(2);
    EXPECT_EQ(rec.Values(), std::vector<int>{1});
}

}  // namespace
