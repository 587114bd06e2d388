#pragma once

#include <cstdint>
#include <functional>
#include <random>
#include <vector>

namespace zorp::Project::Helper {

// Random orders for the games: every index gets one draw of a generator as its sort key and the
// indices are sorted stably by key. Each order takes a fresh seed from the seed source, which is
// the system's random device unless a test sets its own (a frame-loop reset restores it).
class RandomOrder {
  public:
    using Generator = std::mt19937;
    using SeedSource = std::function<std::uint32_t()>;

    RandomOrder() = delete;

    // Null restores the random device.
    static void SetSeedSource(SeedSource source);
    static std::uint32_t NextSeed();

    // 0 .. count-1 in the order of one key drawn per index (ascending, stable).
    static std::vector<int> Indices(int count, Generator& generator);
    // The same with a generator seeded by NextSeed().
    static std::vector<int> Indices(int count);

    // The items reordered by a fresh key per item.
    template <class T>
    static std::vector<T> Reordered(const std::vector<T>& items, Generator& generator) {
        std::vector<T> out;
        out.reserve(items.size());
        for (int index : Indices(static_cast<int>(items.size()), generator)) out.push_back(items[index]);
        return out;
    }
};

}  // namespace zorp::Project::Helper
