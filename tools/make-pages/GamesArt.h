#pragma once

#include <filesystem>
#include <opencv2/core.hpp>
#include <string>

#include "tools/make-pages/BookArt.h"

namespace gamesart {

// The drawing of a printed card without its frame, corner marks and title: the square its
// shapes are drawn in, as the book lays out cards.
cv::Rect CardDrawing(cv::Size print);

// Draws the games' pictures described by `source` (assets/book/games.json) into `out`:
// cards/<card>.png cropped from the book's prints, and the icons tick, cross, sound, next and
// again as pictures with a transparent background. Throws std::runtime_error on a bad source.
void Write(const bookart::Book& book, const std::filesystem::path& source, const std::filesystem::path& out);

}  // namespace gamesart
