#pragma once

#include <functional>
#include <opencv2/core.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace bookart {

enum class TargetKind { Page, Card, Marker };

// One printed sheet of the book, drawn from its source description.
struct PrintedTarget {
    std::string name;
    TargetKind kind = TargetKind::Page;
    cv::Size2f printedSize;  // in scene units; pages are 1 x 1
    cv::Mat print;           // BGR, what the book prints
    cv::Mat colored;         // BGR; a page after a child coloured it, the print itself for cards and markers
    // 8-bit: 255 print of this sheet alone, 128 print every sheet shares (frames, corner marks, footer),
    // 0 where a child colours. Nonzero is what colouring never changes.
    cv::Mat stableMask;
};

struct DatasetSpec {
    std::string name;
    std::vector<std::string> targets;
};

// The whole book. Drawing is deterministic: the same source and size give the same pixels.
class Book {
  public:
    // Draws every target of the source (or only those named in `only`) with the longer image side
    // `longSide` pixels. Throws std::runtime_error for a missing or malformed source.
    static Book Load(const std::string& sourcePath, int longSide, const std::vector<std::string>& only = {});
    static std::string DefaultSource();

    const std::vector<PrintedTarget>& Targets() const { return targets_; }
    const std::vector<DatasetSpec>& Datasets() const { return datasets_; }
    const PrintedTarget* Find(std::string_view name) const;
    // Like Find, but throws when the name is unknown.
    const PrintedTarget& Get(std::string_view name) const;

  private:
    std::vector<PrintedTarget> targets_;
    std::vector<DatasetSpec> datasets_;
};

// Waxy crayon strokes across the part of `page` a child colours, over its lines: `strokes` paths of
// six steps, not quite opaque, each in `colour(k)` (asked before the stroke's path is drawn from `rng`).
void Crayon(cv::Mat& picture, const PrintedTarget& page, int strokes, cv::RNG& rng,
            const std::function<cv::Scalar(int)>& colour);

}  // namespace bookart
