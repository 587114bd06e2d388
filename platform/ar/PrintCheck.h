#pragma once

#include <opencv2/core.hpp>

#include "platform/ar/TargetModel.h"

namespace platform::ar {

// Whether the printed lines of a target are where a fit puts them, all over the sheet. Pages of one
// book share their frame, border and corner marks, and a look-alike can share a whole surround
// with another drawing inside (or a drawing with another title): features of the shared or
// matching part then fit, so the rest must be checked. Both pictures are compared as line maps
// (thin dark strokes) in sheet coordinates, cell by cell: a cell contradicts when the frame shows
// lines there that the reference does not have (on print that colouring never changes), or misses
// most of the reference's lines while showing lines of its own (where a child colours, extra
// strokes are allowed but the printed outlines must show). Hidden cells (a hand, the frame's edge,
// blur) show no lines and count for nothing.
class PrintCheck {
  public:
    struct Result {
        int cells = 0;     // cells that could be compared
        int agreeing = 0;  // of those, cells whose lines match
        int contradicting = 0;
        int colourableCells = 0;  // of the compared cells, those mostly where a child colours
        int colourableContradicting = 0;
    };

    // Compares at `side` pixels along the sheet's longer side. `smear`: a kernel in frame pixels
    // (SheetAligner::Softening) the reference goes through first, where the frame was, so that a
    // frame smeared by motion compares line for line; empty for the usual defocus match. `bend`:
    // how a sheet that does not lie flat leaves the plane (Alignment::bend); empty for flat.
    // `frameColour`: the same frame in BGR (or BGRA), when there is one. Where a child colours, a
    // stroke of clear colour is then not taken for a printed line: crayon over or beside the
    // outlines would otherwise look like another drawing's lines.
    static Result Compare(const cv::Mat& frameGrey, const TargetModel& model, const cv::Matx33d& homography,
                          int side = 256, const cv::Mat& smear = cv::Mat(), const cv::Mat& bend = cv::Mat(),
                          const cv::Mat& frameColour = cv::Mat());
    // No more than a few contradicting cells, and no more than one where few cells agree.
    static bool Agrees(const Result& result);
    // The verdict used by detection.
    static bool Agrees(const cv::Mat& frameGrey, const TargetModel& model, const cv::Matx33d& homography);
};

}  // namespace platform::ar
