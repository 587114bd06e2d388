#pragma once

#include <filesystem>
#include <opencv2/core.hpp>
#include <string>
#include <vector>

#include "tools/make-pages/BookArt.h"

namespace cloudart {

// The Cloud scene's page pictures, described by assets/book/cloud.json: page k's print, scaled to
// the sheet's height and centred on a paper-coloured sheet of the stored pictures' size.
struct Sheets {
    cv::Size size;
    std::vector<cv::Mat> pages;  // BGR, in page order
};

// Throws std::runtime_error for a missing or malformed description or an unknown page.
Sheets Draw(const bookart::Book& book, const std::string& descriptionPath);
// "page-01.png" ... under `folder`, each written whole before it replaces the old one.
void Write(const Sheets& sheets, const std::filesystem::path& folder);

}  // namespace cloudart
