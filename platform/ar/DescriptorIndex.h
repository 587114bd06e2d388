#pragma once

#include <cstdint>
#include <opencv2/core.hpp>
#include <opencv2/features2d.hpp>
#include <vector>

namespace platform::ar {

// Nearest reference descriptors for a frame's descriptors. Binary descriptors go through
// multi-probe locality-sensitive hashing (tables of randomly chosen bits, seeded, so results are
// repeatable), which looks at a few thousand references instead of all of them; float descriptors
// are compared exhaustively.
class DescriptorIndex {
  public:
    DescriptorIndex() = default;
    // `owners[i]` tells which target reference row i belongs to.
    DescriptorIndex(const cv::Mat& references, std::vector<std::uint32_t> owners, int normType);

    // Up to `k` nearest references of each query row, nearest first, among references whose owner
    // is allowed (`allowed[owner]`).
    void KnnMatch(const cv::Mat& queries, int k, const std::vector<bool>& allowed,
                  std::vector<std::vector<cv::DMatch>>& matches) const;

    std::uint32_t Owner(std::size_t row) const { return owners_[row]; }
    std::size_t Size() const { return static_cast<std::size_t>(references_.rows); }
    bool Empty() const { return references_.empty(); }

  private:
    void KnnBinary(const cv::Mat& queries, int k, const std::vector<bool>& allowed,
                   std::vector<std::vector<cv::DMatch>>& matches) const;
    std::uint32_t Key(const uchar* descriptor, std::size_t table) const;

    cv::Mat references_;
    std::vector<std::uint32_t> owners_;
    int normType_ = cv::NORM_HAMMING;
    int keyBits_ = 0;
    std::vector<std::vector<int>> bits_;               // per table: the bit positions of its key
    std::vector<std::vector<std::uint32_t>> start_;    // per table: bucket offsets into entries_
    std::vector<std::vector<std::uint32_t>> entries_;  // per table: reference rows sorted by bucket
};

}  // namespace platform::ar
