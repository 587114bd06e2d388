/*
 * Reads a JSON description, fits each listed page of an already drawn book onto a sheet of one
 * fixed size, and saves the sheets as numbered PNG files. Draw does the reading and composing in
 * memory and returns the sheets; Write takes that result and touches only the output folder. The
 * order of names in the description sets the page numbers.
 */
#include "tools/make-pages/CloudArt.h"

#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <stdexcept>

namespace cloudart {
namespace {

cv::Scalar ParseColour(const std::string& hex) {
    unsigned r = 0, g = 0, b = 0;
    if (hex.size() != 7 || hex[0] != '#' || std::sscanf(hex.c_str() + 1, "%02x%02x%02x", &r, &g, &b) != 3) {
        throw std::runtime_error("cloud art: a colour is written #rrggbb, not " + hex);
    }
    // OpenCV stores pixels as BGR, so "#ff8000" becomes (0, 128, 255).
    return cv::Scalar(b, g, r);
}

}  // namespace

Sheets Draw(const bookart::Book& book, const std::string& descriptionPath) {
    std::ifstream in(descriptionPath);
    if (!in) throw std::runtime_error("cloud art: cannot read " + descriptionPath);
    nlohmann::json description;
    try {
        description = nlohmann::json::parse(in);
    } catch (const nlohmann::json::exception& error) {
        throw std::runtime_error("cloud art: " + descriptionPath + ": " + error.what());
    }
    Sheets sheets;
    sheets.size = cv::Size(description.at("picture").at("width").get<int>(),
                           description.at("picture").at("height").get<int>());
    if (sheets.size.width <= 0 || sheets.size.height <= 0)
        throw std::runtime_error("cloud art: empty picture size");
    const cv::Scalar paper = ParseColour(description.at("paper").get<std::string>());
    for (const auto& name : description.at("pages")) {
        const bookart::PrintedTarget& page = book.Get(name.get<std::string>());
        // Made anew for each page, because pushing a cv::Mat shares its pixels rather than copying
        // them.
        cv::Mat sheet(sheets.size, CV_8UC3, paper);
        // The smaller ratio keeps the whole page inside the sheet: a 1000 x 1400 print on an 800 x
        // 700 sheet gets min(0.8, 0.5) = 0.5, becomes 500 x 700 and lands at x = 150, y = 0.
        const double scale = std::min(static_cast<double>(sheets.size.width) / page.print.cols,
                                      static_cast<double>(sheets.size.height) / page.print.rows);
        cv::Mat scaled;
        cv::resize(page.print, scaled, cv::Size(), scale, scale, cv::INTER_AREA);
        const int x = (sheets.size.width - scaled.cols) / 2;
        const int y = (sheets.size.height - scaled.rows) / 2;
        scaled.copyTo(sheet(cv::Rect(x, y, scaled.cols, scaled.rows)));
        sheets.pages.push_back(sheet);
    }
    return sheets;
}

void Write(const Sheets& sheets, const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder);
    for (std::size_t i = 0; i < sheets.pages.size(); ++i) {
        char name[32];
        std::snprintf(name, sizeof(name), "page-%02zu.png", i + 1);
        const std::filesystem::path path = folder / name;
        // The temporary name must still end in .png, since imwrite picks the format from the
        // extension.
        const std::filesystem::path tmp = path.string() + ".tmp.png";
        if (!cv::imwrite(tmp.string(), sheets.pages[i]))
            throw std::runtime_error("cannot write " + tmp.string());
        std::filesystem::rename(tmp, path);
    }
}

}  // namespace cloudart
