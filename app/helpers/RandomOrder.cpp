/*
 * Produces shuffled index lists by sorting random keys, with seeds from a replaceable source kept
 * in one static state. The same seed gives the same order.
 */
#include "app/helpers/RandomOrder.h"

#include <algorithm>
#include <numeric>
#include <utility>

#include "platform/engine/FrameLoop.h"

namespace zorp::Project::Helper {
namespace {

struct State {
    RandomOrder::SeedSource source;
    bool resetHooked = false;
};

State& S() {
    static State state;
    // The flag is set before registering, and a reset clears only the source, so the hook is
    // registered once.
    if (!state.resetHooked) {
        state.resetHooked = true;
        platform::engine::FrameLoop::Get().OnReset([] { S().source = nullptr; });
    }
    return state;
}

}  // namespace

void RandomOrder::SetSeedSource(SeedSource source) {
    S().source = std::move(source);
}

std::uint32_t RandomOrder::NextSeed() {
    if (S().source) return S().source();
    std::random_device device;
    return device();
}

std::vector<int> RandomOrder::Indices(int count, Generator& generator) {
    if (count <= 0) return {};
    std::vector<std::pair<std::uint32_t, int>> keyed;
    keyed.reserve(static_cast<std::size_t>(count));
    // The shift drops the lowest bit, so neighbouring draws can tie: draws 9, 2, 8 become keys 4,
    // 1, 4. The stable sort keeps tied indices ascending, giving the order 1, 0, 2.
    for (int i = 0; i < count; ++i) keyed.emplace_back(static_cast<std::uint32_t>(generator() >> 1), i);
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<int> order;
    order.reserve(keyed.size());
    for (const auto& entry : keyed) order.push_back(entry.second);
    return order;
}

std::vector<int> RandomOrder::Indices(int count) {
    Generator generator(NextSeed());
    return Indices(count, generator);
}

}  // namespace zorp::Project::Helper
