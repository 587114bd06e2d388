#include "platform/ar/DescriptorIndex.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace platform::ar {
namespace {

constexpr std::size_t kTables = 12;
constexpr std::uint64_t kSeed = 0x5EEDF00Dull;

// A short list of the k best, kept sorted. The caller offers a row only while the list is short
// or when the row is nearer than its last.
void Offer(std::vector<cv::DMatch>& best, int k, int query, int train, float distance) {
    auto at = std::upper_bound(best.begin(), best.end(), distance,
                               [](float d, const cv::DMatch& m) { return d < m.distance; });
    best.insert(at, cv::DMatch(query, train, distance));
    if (static_cast<int>(best.size()) > k) best.pop_back();
}

// Inline popcount; the library call costs more than the comparison of two short descriptors.
int Hamming(const uchar* a, const uchar* b, int bytes) {
    int total = 0, i = 0;
    for (; i + 8 <= bytes; i += 8) {
        std::uint64_t x, y;
        std::memcpy(&x, a + i, 8);
        std::memcpy(&y, b + i, 8);
        total += __builtin_popcountll(x ^ y);
    }
    for (; i < bytes; ++i) total += __builtin_popcount(static_cast<unsigned>(a[i] ^ b[i]));
    return total;
}

// The ORB size, unrolled: the loop's own counting was a third of a comparison.
int Hamming32(const uchar* a, const uchar* b) {
    std::uint64_t x[4], y[4];
    std::memcpy(x, a, 32);
    std::memcpy(y, b, 32);
    return __builtin_popcountll(x[0] ^ y[0]) + __builtin_popcountll(x[1] ^ y[1]) +
           __builtin_popcountll(x[2] ^ y[2]) + __builtin_popcountll(x[3] ^ y[3]);
}

}  // namespace

DescriptorIndex::DescriptorIndex(const cv::Mat& references, std::vector<std::uint32_t> owners, int normType)
    : references_(references.isContinuous() ? references : references.clone()),
      owners_(std::move(owners)),
      normType_(normType) {
    CV_Assert(static_cast<int>(owners_.size()) == references_.rows);
    if (references_.empty() || references_.depth() != CV_8U || normType_ != cv::NORM_HAMMING) return;
    const int totalBits = references_.cols * 8;
    // About two references per bucket: few to compare, and the one-bit neighbours of each key are
    // probed as well, so a near match is rarely missed in all tables.
    keyBits_ =
        std::clamp(static_cast<int>(std::lround(std::log2(std::max(1.0, references_.rows / 2.0)))), 8, 16);
    keyBits_ = std::min(keyBits_, totalBits);
    // Key bits come from the most balanced bits (set in about half the references): biased bits
    // would crowd the references into a few buckets.
    std::vector<double> ones(static_cast<std::size_t>(totalBits), 0);
    for (int r = 0; r < references_.rows; ++r) {
        const uchar* d = references_.ptr<uchar>(r);
        for (int b = 0; b < totalBits; ++b) ones[static_cast<std::size_t>(b)] += (d[b >> 3] >> (b & 7)) & 1;
    }
    std::vector<int> balanced(static_cast<std::size_t>(totalBits));
    for (int b = 0; b < totalBits; ++b) balanced[static_cast<std::size_t>(b)] = b;
    std::stable_sort(balanced.begin(), balanced.end(), [&](int a, int b) {
        return std::abs(ones[static_cast<std::size_t>(a)] / references_.rows - 0.5) <
               std::abs(ones[static_cast<std::size_t>(b)] / references_.rows - 0.5);
    });
    const int poolSize = std::max(keyBits_, totalBits / 2);
    cv::RNG rng(kSeed);
    const std::size_t buckets = std::size_t{1} << keyBits_;
    for (std::size_t t = 0; t < kTables; ++t) {
        std::vector<int> pool(balanced.begin(), balanced.begin() + poolSize);
        for (int i = 0; i < keyBits_; ++i) {
            std::swap(pool[static_cast<std::size_t>(i)],
                      pool[static_cast<std::size_t>(rng.uniform(i, poolSize))]);
        }
        bits_.emplace_back(pool.begin(), pool.begin() + keyBits_);

        std::vector<std::uint32_t> keys(static_cast<std::size_t>(references_.rows));
        std::vector<std::uint32_t> start(buckets + 1, 0);
        for (int r = 0; r < references_.rows; ++r) {
            keys[static_cast<std::size_t>(r)] = Key(references_.ptr<uchar>(r), t);
            ++start[keys[static_cast<std::size_t>(r)] + 1];
        }
        for (std::size_t b = 0; b < buckets; ++b) start[b + 1] += start[b];
        std::vector<std::uint32_t> entries(static_cast<std::size_t>(references_.rows));
        std::vector<std::uint32_t> fill(start.begin(), start.end() - 1);
        for (int r = 0; r < references_.rows; ++r)
            entries[fill[keys[static_cast<std::size_t>(r)]]++] = static_cast<std::uint32_t>(r);
        start_.push_back(std::move(start));
        entries_.push_back(std::move(entries));
    }
}

std::uint32_t DescriptorIndex::Key(const uchar* d, std::size_t table) const {
    std::uint32_t key = 0;
    for (int b : bits_[table]) key = (key << 1) | ((d[b >> 3] >> (b & 7)) & 1u);
    return key;
}

void DescriptorIndex::KnnMatch(const cv::Mat& queries, int k, const std::vector<bool>& allowed,
                               std::vector<std::vector<cv::DMatch>>& matches) const {
    matches.assign(static_cast<std::size_t>(queries.rows), {});
    if (references_.empty() || queries.empty() || k <= 0) return;
    if (!bits_.empty() && queries.type() == references_.type() && queries.cols == references_.cols) {
        KnnBinary(queries, k, allowed, matches);
        return;
    }
    if (queries.type() != references_.type() || queries.cols != references_.cols) return;
    cv::Mat mask(queries.rows, references_.rows, CV_8U, cv::Scalar(0));
    for (int r = 0; r < references_.rows; ++r) {
        const std::uint32_t owner = owners_[static_cast<std::size_t>(r)];
        if (owner < allowed.size() && allowed[owner]) mask.col(r).setTo(1);
    }
    // The matcher appends to what it is given.
    std::vector<std::vector<cv::DMatch>> found;
    cv::BFMatcher(normType_).knnMatch(queries, references_, found, k, mask, false);
    found.resize(static_cast<std::size_t>(queries.rows));
    matches = std::move(found);
}

// Built twice, with and without the popcount instruction, and chosen when the program loads: the
// baseline x86-64 target has none, and the library call for it was a fifth of the matching.
// (GCC only: clang takes the attribute only on a first declaration, and builds only the fuzzers.)
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
__attribute__((target_clones("popcnt", "default")))
#endif
void DescriptorIndex::KnnBinary(const cv::Mat& queries, int k, const std::vector<bool>& allowed,
                                std::vector<std::vector<cv::DMatch>>& matches) const {
    // Rows compared for the current query, one bit each: small enough to stay in cache.
    std::vector<std::uint64_t> seen((static_cast<std::size_t>(references_.rows) + 63) / 64);
    bool all = true;
    for (std::uint32_t owner : owners_) all = all && owner < allowed.size() && allowed[owner];
    const int bytes = references_.cols;
    const uchar* rows = references_.ptr<uchar>(0);
    const std::size_t stride = references_.step[0];
    constexpr std::size_t kAhead = 8;
    struct Probe {
        const std::uint32_t* bucket;  // its offset in the table's start
        std::size_t table;
    };
    struct Range {
        const std::uint32_t *from, *to;
    };
    const std::size_t probeCount = kTables * static_cast<std::size_t>(keyBits_ + 1);
    std::vector<Probe> probes(probeCount);
    std::vector<Range> ranges(probeCount);
    // The rows a query is compared with are gathered first, then compared with the next ones
    // already on their way from memory: one by one, each comparison waited for its row. The
    // list ends in `kAhead` spare rows, so that the look-ahead needs no bounds check.
    std::vector<std::uint32_t> candidates(1024 + kAhead);
    for (int q = 0; q < queries.rows; ++q) {
        const uchar* d = queries.ptr<uchar>(q);
        // The buckets are looked up in sweeps that each start the loads of the next before any
        // is used: the tables are larger than the cache, and bucket by bucket every lookup
        // waited for the one before. The loops stay here rather than in a lambda: a lambda is a
        // function of its own, which the clones above do not cover (the slow popcount).
        std::size_t n = 0;
        for (std::size_t t = 0; t < kTables; ++t) {
            const std::uint32_t key = Key(d, t);
            const std::uint32_t* start = start_[t].data();
            for (int b = -1; b < keyBits_; ++b) {
                const std::uint32_t* bucket = start + (b < 0 ? key : key ^ (1u << b));
                __builtin_prefetch(bucket);
                probes[n++] = {bucket, t};
            }
        }
        std::size_t total = 0;
        for (std::size_t i = 0; i < probeCount; ++i) {
            const std::uint32_t* entries = entries_[probes[i].table].data();
            const std::uint32_t from = probes[i].bucket[0], to = probes[i].bucket[1];
            ranges[i] = {entries + from, entries + to};
            total += to - from;
            if (from < to) __builtin_prefetch(entries + from);
        }
        if (candidates.size() < total + kAhead) candidates.resize(total + kAhead);
        std::uint32_t* out = candidates.data();
        for (const auto& range : ranges) {
            for (const std::uint32_t* e = range.from; e != range.to; ++e) {
                const std::uint32_t r = *e;
                if (!all) {
                    const std::uint32_t owner = owners_[r];
                    if (owner >= allowed.size() || !allowed[owner]) continue;
                }
                std::uint64_t& word = seen[r >> 6];
                const std::uint64_t bit = std::uint64_t{1} << (r & 63);
                if (word & bit) continue;
                word |= bit;
                *out++ = r;
            }
        }
        const std::size_t count = static_cast<std::size_t>(out - candidates.data());
        std::fill_n(out, kAhead, 0u);
        auto& best = matches[static_cast<std::size_t>(q)];
        // Most rows are farther than the k found so far: no call for them.
        int limit = std::numeric_limits<int>::max();
        for (std::size_t i = 0; i < count; ++i) {
            __builtin_prefetch(rows + candidates[i + kAhead] * stride);
            const std::uint32_t r = candidates[i];
            const uchar* row = rows + r * stride;
            const int distance = bytes == 32 ? Hamming32(d, row) : Hamming(d, row, bytes);
            if (distance < limit) {
                Offer(best, k, q, static_cast<int>(r), static_cast<float>(distance));
                if (static_cast<int>(best.size()) == k) limit = static_cast<int>(best.back().distance);
            }
            // Only compared rows are marked: clearing them as we go leaves the bitset empty for
            // the next query.
            seen[r >> 6] = 0;
        }
    }
}

}  // namespace platform::ar
