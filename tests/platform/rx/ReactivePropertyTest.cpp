/*
 * Checks when a reactive property tells its subscribers about a value and in which order. A
 * property delivers its current value inside Subscribe and later ones inside the assignment, so
 * results can be compared right after each call. Several tests assign from within a handler, where
 * the nested delivery runs to its end before the outer one goes on.
 */
#include <string>
#include <vector>

#include "platform/rx/Operators.h"
#include "platform/rx/ReactiveProperty.h"
#include "tests/platform/rx/Recorder.h"
#include "tests/support/FrameDriver.h"

namespace {

namespace rx = platform::rx;
using rx::ReactiveProperty;

class ReactivePropertyTest : public testsupport::FrameTest {};

TEST_F(ReactivePropertyTest, SubscriberGetsTheCurrentValueThenOnlyRealChanges) {
    ReactiveProperty<int> page(1);
    rxtest::Recorder<int> rec;
    rec.Watch(page);
    EXPECT_EQ(rec.Values(), std::vector<int>{1});

    page.SetValue(1);  // equal: nobody is told
    page.SetValue(2);
    page.SetValue(2);
    // Skips the comparison that silenced the repeated 2 above, which is why 2 appears twice in the
    // result.
    page.SetValueAndForceNotify(2);
    EXPECT_EQ(rec.Values(), (std::vector<int>{1, 2, 2}));
    EXPECT_EQ(page.Value(), 2);
}

TEST_F(ReactivePropertyTest, HandlersRunInSubscriptionOrderWithTheValueAlreadyStored) {
    ReactiveProperty<bool> recording(false);
    std::vector<std::string> trace;
    recording.Subscribe([&](bool v) { trace.push_back(std::string("first ") + (v ? "on" : "off")); });
    recording.Subscribe([&](bool v) {
        trace.push_back(std::string("second ") + (v ? "on" : "off") +
                        (recording.Value() == v ? "" : " stale"));
    });
    recording.SetValue(true);
    EXPECT_EQ(trace, (std::vector<std::string>{"first off", "second off", "first on", "second on"}));
}

TEST_F(ReactivePropertyTest, AChangeMadeFromTheFirstDeliveryReachesTheNewSubscriber) {
    ReactiveProperty<int> total(13);
    std::vector<int> seen;
    total.Subscribe([&](int v) {
        seen.push_back(v);
        // Runs while Subscribe is still handing over the initial 13. The subscriber must already
        // be registered at that point, or it would miss the 12 and keep an outdated total. The
        // condition stops the nested call from assigning again.
        if (v == 13) total.SetValue(12);
    });
    EXPECT_EQ(seen, (std::vector<int>{13, 12}));
}

TEST_F(ReactivePropertyTest, AssigningFromAHandlerTellsLaterHandlersInOrder) {
    ReactiveProperty<int> value(0);
    std::vector<std::string> trace;
    value.Subscribe([&](int v) {
        trace.push_back("a" + std::to_string(v));
        if (v == 1) value.SetValue(2);
    });
    value.Subscribe([&](int v) { trace.push_back("b" + std::to_string(v)); });
    value.SetValue(1);
    // b hears of 1 only after the nested change: delivery is synchronous, and each handler is
    // given the value that was assigned, not whatever the property holds by then.
    EXPECT_EQ(trace, (std::vector<std::string>{"a0", "b0", "a1", "a2", "b2", "b1"}));
    EXPECT_EQ(value.Value(), 2);
}

TEST_F(ReactivePropertyTest, ReadOnlyViewFollowsAndOutlivesTheProperty) {
    auto property = std::make_unique<ReactiveProperty<std::string>>("");
    auto view = property->AsReadOnly();
    rxtest::Recorder<std::string> rec;
    rec.Watch(view | rx::Where([](const std::string& s) { return !s.empty(); }));
    property->SetValue("2-0");
    EXPECT_EQ(view.Value(), "2-0");
    // The view has to keep the value alive by itself, since it is read again after the property is
    // destroyed.
    property.reset();
    EXPECT_EQ(view.Value(), "2-0");
    EXPECT_EQ(rec.Values(), std::vector<std::string>{"2-0"});
}

}  // namespace
