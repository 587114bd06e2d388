/*
 * Checks that a callback wrapped by a lifetime stops doing anything once that lifetime ends,
 * whether by an explicit call or by its owner's destruction. The tests keep the wrapped copy in an
 * outer scope and call it after the end.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "platform/engine/Lifetime.h"

namespace {

using platform::engine::Lifetime;

TEST(LifetimeTest, GuardedCallsRunUntilTheLifetimeEndsThenNeverAgain) {
    int calls = 0;
    int lastValue = 0;
    std::function<void(int)> kept;
    {
        Lifetime lifetime;
        // The captured locals are declared outside the block, so they outlive the lifetime as well
        // as the wrapped copy's last call.
        kept = lifetime.Guard([&](int value) {
            ++calls;
            lastValue = value;
        });
        kept(1);
        EXPECT_TRUE(lifetime.Alive());
        lifetime.End();
        kept(2);
        EXPECT_FALSE(lifetime.Token());
    }
    kept(3);  // the lifetime itself is gone: the copy must not touch it
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(lastValue, 1);
}

TEST(LifetimeTest, DestroyingTheOwnerEndsItsGuards) {
    int calls = 0;
    std::function<void()> kept;
    {
        auto owner = std::make_unique<Lifetime>();
        kept = owner->Guard([&] { ++calls; });
    }
    kept();
    EXPECT_EQ(calls, 0);
}

}  // namespace
