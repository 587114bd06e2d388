/*
 * Turns a JSON description into transparent PNG pictures and a manifest of their names. Draw reads
 * and range-checks the description, then sends each picture through one emit step that saves it
 * and records its name, so the manifest follows drawing order. The drawing helpers share no state:
 * each returns a fresh image whose proportions derive from the size it is given. The manifest is
 * replaced last, so a run that throws while drawing leaves the previous one in place.
 */
#include "tools/make-pages/HomeArt.h"

#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <stdexcept>
#include <vector>

namespace fs = std::filesystem;

namespace homeart {

namespace {

constexpr double kPi = 3.14159265358979323846;

// JSON colours are RGB; OpenCV draws BGRA.
cv::Scalar Color(const nlohmann::json& rgb, double alpha = 255.0) {
    // at() throws when the array has fewer than three entries, so a short colour stops the run.
    // [255, 128, 0] becomes blue 0, green 128, red 255.
    return {rgb.at(2).get<double>(), rgb.at(1).get<double>(), rgb.at(0).get<double>(), alpha};
}

// Saves to a sibling name and renames it into place, so a failed encode leaves the old picture
// untouched. The temporary name must end in .png because imwrite picks the format from the
// extension.
void Write(const fs::path& path, const cv::Mat& image) {
    fs::create_directories(path.parent_path());
    const fs::path tmp = path.string() + ".tmp.png";
    if (!cv::imwrite(tmp.string(), image)) throw std::runtime_error("cannot write " + tmp.string());
    fs::rename(tmp, path);
}

cv::Mat Clear(int size) {
    return cv::Mat(size, size, CV_8UC4, cv::Scalar(0, 0, 0, 0));
}

// Slice `index` of `count`, clockwise from straight up, between the hub and the rim.
cv::Mat Sector(int size, int index, int count, const cv::Scalar& color, double hub) {
    cv::Mat image = Clear(size);
    const cv::Point centre(size / 2, size / 2);
    const int radius = size / 2 - 2;
    // count is at least 1 here, since Draw calls this once per listed sector. Six sectors give 60
    // degrees each, so index 1 runs from -30 to 30.
    const double span = 360.0 / count;
    // OpenCV angles run clockwise on screen from +x (image y points down); straight up is -90.
    const double start = -90.0 + index * span;
    // LINE_8 draws no softened edge pixels, so alpha stays either 0 or 255 and neighbouring slices
    // do not bleed into each other's transparent area.
    cv::ellipse(image, centre, cv::Size(radius, radius), 0.0, start, start + span, color, cv::FILLED,
                cv::LINE_8);
    // Drawing overwrites pixels instead of blending, so a colour with alpha 0 erases the slice's
    // tip; this has to follow the ellipse. A hub of 0.18 at size 512 clears a radius of 46 pixels.
    cv::circle(image, centre, static_cast<int>(hub * size / 2), cv::Scalar(0, 0, 0, 0), cv::FILLED,
               cv::LINE_8);
    // A light mark in the middle of the slice, where the scene's label goes.
    const double middle = (start + span / 2.0) * kPi / 180.0;
    const double at = radius * 0.62;
    const cv::Point mark(centre.x + static_cast<int>(std::cos(middle) * at),
                         centre.y + static_cast<int>(std::sin(middle) * at));
    cv::circle(image, mark, size / 14, cv::Scalar(255, 255, 255, 255), cv::FILLED, cv::LINE_8);
    return image;
}

cv::Mat Base(int size, const cv::Scalar& fill, const cv::Scalar& rim) {
    cv::Mat image = Clear(size);
    const cv::Point centre(size / 2, size / 2);
    cv::circle(image, centre, size / 2 - 2, rim, cv::FILLED, cv::LINE_8);
    // The smaller disc covers all but the outer ring of the first, so swapping the two would hide
    // the fill. At size 512 the rim is 12 pixels wide.
    cv::circle(image, centre, size / 2 - 2 - size / 40, fill, cv::FILLED, cv::LINE_8);
    return image;
}

// Points along +x from the centre (the app turns it to its angles).
cv::Mat Needle(int size, const cv::Scalar& color) {
    cv::Mat image = Clear(size);
    const int c = size / 2;
    std::vector<cv::Point> shape{{c, c - size / 16}, {size - 4, c}, {c, c + size / 16}};
    cv::fillConvexPoly(image, shape, color, cv::LINE_8);
    cv::circle(image, {c, c}, size / 10, color, cv::FILLED, cv::LINE_8);
    return image;
}

cv::Mat Rounded(int width, int height, double radiusShare, const cv::Scalar& fill, const cv::Scalar& border) {
    cv::Mat image(height, width, CV_8UC4, cv::Scalar(0, 0, 0, 0));
    const int r = static_cast<int>(radiusShare * std::min(width, height));
    const int b = std::max(2, std::min(width, height) / 60);
    // Fills a rounded box from two crossing rectangles and four corner discs. The radius shrinks
    // by the same amount as the inset, so inner and outer corners share their centres and the
    // border keeps an even width; the floor of 1 keeps the radius positive.
    auto box = [&](int inset, const cv::Scalar& color) {
        const int rr = std::max(1, r - inset);
        cv::rectangle(image, cv::Point(inset + rr, inset),
                      cv::Point(width - 1 - inset - rr, height - 1 - inset), color, cv::FILLED);
        cv::rectangle(image, cv::Point(inset, inset + rr),
                      cv::Point(width - 1 - inset, height - 1 - inset - rr), color, cv::FILLED);
        for (const cv::Point corner :
             {cv::Point(inset + rr, inset + rr), cv::Point(width - 1 - inset - rr, inset + rr),
              cv::Point(inset + rr, height - 1 - inset - rr),
              cv::Point(width - 1 - inset - rr, height - 1 - inset - rr)}) {
            cv::circle(image, corner, rr, color, cv::FILLED, cv::LINE_8);
        }
    };
    box(0, border);
    box(b, fill);
    return image;
}

}  // namespace

std::string DefaultSource() {
    return std::string(STARORCHARD_SOURCE_DIR) + "/assets/book/home.json";
}

void Draw(const fs::path& source, const fs::path& outDir) {
    std::ifstream in(source);
    if (!in) throw std::runtime_error("cannot read " + source.string());
    const nlohmann::json art = nlohmann::json::parse(in);
    const int size = art.value("size", 512);
    // Checked before anything is drawn, because the value sets the dimensions of all the images
    // below.
    if (size < 32 || size > 4096) throw std::runtime_error("home art size out of range");
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    auto emit = [&](const std::string& name, const cv::Mat& image) {
        Write(outDir / (name + ".png"), image);
        list.push_back(name);
    };

    const auto& wheel = art.at("wheel");
    const auto& sectors = wheel.at("sectors");
    const int count = static_cast<int>(sectors.size());
    const double hub = wheel.value("hub", 0.18);
    for (int i = 0; i < count; ++i) {
        emit(sectors[i].at("name").get<std::string>(),
             Sector(size, i, count, Color(sectors[i].at("color")), hub));
    }
    const auto& base = wheel.at("base");
    emit(base.at("name").get<std::string>(), Base(size, Color(base.at("color")), Color(base.at("rim"))));
    const auto& needle = art.at("needle");
    emit(needle.at("name").get<std::string>(), Needle(size / 2, Color(needle.at("color"))));
    for (const auto& toggle : art.at("toggles")) {
        // With fill and border equal no border shows, and a radius of half the height gives a
        // pill: at size 512 it is 256 by 128 with radius 64.
        emit(toggle.at("name").get<std::string>(),
             Rounded(size / 2, size / 4, 0.5, Color(toggle.at("color")), Color(toggle.at("color"))));
    }
    const auto& panel = art.at("panel");
    emit(panel.at("name").get<std::string>(), Rounded(size, size, panel.value("radius", 0.12),
                                                      Color(panel.at("color")), Color(panel.at("border"))));

    const fs::path manifest = outDir / "home-art.json";
    // The stream is a temporary, destroyed at the end of this statement, so the text is flushed
    // and the file closed before the rename.
    std::ofstream(manifest.string() + ".tmp") << list.dump(2) << "\n";
    fs::rename(manifest.string() + ".tmp", manifest);
}

}  // namespace homeart
