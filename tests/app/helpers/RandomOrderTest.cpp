/*
 * Checks that shuffled index lists are complete, repeatable and varied. An order comes either from
 * a generator the caller passes in or from one seeded by a replaceable source, and a reset of the
 * frame loop drops that source again.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <set>
#include <vector>

#include "app/helpers/RandomOrder.h"
#include "tests/support/FrameDriver.h"

namespace {

using zorp::Project::Helper::RandomOrder;

class RandomOrderTest : public testsupport::FrameTest {};

TEST_F(RandomOrderTest, AnOrderIsAPermutationThatTheSeedDecides) {
    for (int count : {0, 1, 4, 13}) {
        // Two generators with equal seeds, because drawing an order advances the generator it
        // uses.
        RandomOrder::Generator a(7), b(7);
        const std::vector<int> order = RandomOrder::Indices(count, a);
        EXPECT_EQ(order, RandomOrder::Indices(count, b)) << count;
        std::vector<int> sorted = order;
        std::sort(sorted.begin(), sorted.end());
        std::vector<int> expected(static_cast<std::size_t>(count));
        std::iota(expected.begin(), expected.end(), 0);
        EXPECT_EQ(sorted, expected) << count;
    }
    // A negative count is treated as empty.
    EXPECT_TRUE(RandomOrder::Indices(-1).empty());
}

TEST_F(RandomOrderTest, TestsInjectTheSeedsAndAResetRestoresTheRandomDevice) {
    std::vector<std::uint32_t> handed;
    RandomOrder::SetSeedSource([&] {
        // Hands out 11, then 12, so the list shows that each call asks for exactly one seed.
        handed.push_back(static_cast<std::uint32_t>(handed.size() + 11));
        return handed.back();
    });
    const std::vector<int> first = RandomOrder::Indices(6);
    RandomOrder::Indices(6);
    ASSERT_EQ(handed, (std::vector<std::uint32_t>{11, 12}));
    RandomOrder::Generator again(11);
    EXPECT_EQ(first, RandomOrder::Indices(6, again));

    platform::engine::FrameLoop::Get().Reset();
    RandomOrder::Indices(6);
    EXPECT_EQ(handed.size(), 2u) << "the injected source is gone after a reset";
}

TEST_F(RandomOrderTest, DifferentSeedsGiveDifferentOrdersOfManyItems) {
    std::set<std::vector<int>> orders;
    for (std::uint32_t seed = 1; seed <= 20; ++seed) {
        RandomOrder::Generator generator(seed);
        orders.insert(RandomOrder::Indices(8, generator));
    }
    // Eight items have 40320 orders, so 20 seeds should rarely collide; the margin still tolerates
    // a few repeats.
    EXPECT_GT(orders.size(), 15u);
}

}  // namespace
