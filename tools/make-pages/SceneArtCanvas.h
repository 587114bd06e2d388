/*
 * Supplies the common steps for making a picture: start a canvas, convert a colour, draw a framed
 * box and save the result. A picture starts as the matrix Blank or Dotted returns, is drawn on in
 * place, and ends in Write. Nothing is kept between calls, and the functions are inline so that
 * several source files can include them.
 */
#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <stdexcept>
#include <string>

// Small drawing helpers for the scenes' pictures (BGRA, written as PNG).
namespace scenecanvas {

inline cv::Mat Blank(cv::Size size, const cv::Scalar& colour) {
    return cv::Mat(size, CV_8UC4, colour);
}

// "#rrggbb" as an opaque BGRA colour.
inline cv::Scalar Color(const nlohmann::json& hex) {
    const std::string text = hex.get<std::string>();
    if (text.size() != 7 || text[0] != '#') throw std::runtime_error("not a colour: " + text);
    // The low byte of the number is blue, which is the order OpenCV wants: "#ff8000" gives blue 0,
    // green 128, red 255.
    const unsigned long value = std::stoul(text.substr(1), nullptr, 16);
    return cv::Scalar(value & 0xff, (value >> 8) & 0xff, (value >> 16) & 0xff, 255);
}

inline void RoundedRect(cv::Mat& img, const cv::Rect& rect, int radius, const cv::Scalar& fill,
                        const cv::Scalar& edge, int thickness) {
    // Rect::br() lies one past the last pixel, so 1 is taken off to keep the border inside the
    // rectangle: x 4 with width 100 ends at 103.
    const cv::Point tl = rect.tl(), br = rect.br() - cv::Point(1, 1);
    const cv::Point corners[] = {tl + cv::Point(radius, radius),
                                 {br.x - radius, tl.y + radius},
                                 br - cv::Point(radius, radius),
                                 {tl.x + radius, br.y - radius}};
    for (int pass = 0; pass < 2; ++pass) {
        const bool filling = pass == 0;
        const cv::Scalar& colour = filling ? fill : edge;
        // Drawing replaces pixels, alpha included, so a transparent colour would erase what is
        // already there. Skipping it lets callers ask for a border or a fill alone.
        if (colour[3] == 0) continue;
        const int line = filling ? cv::FILLED : thickness;
        if (filling) {
            // Two crossing rectangles cover everything but the four corners, which the quarter
            // ellipses below complete.
            cv::rectangle(img, {tl.x + radius, tl.y}, {br.x - radius, br.y}, colour, cv::FILLED);
            cv::rectangle(img, {tl.x, tl.y + radius}, {br.x, br.y - radius}, colour, cv::FILLED);
        } else {
            cv::line(img, {tl.x + radius, tl.y}, {br.x - radius, tl.y}, colour, line, cv::LINE_AA);
            cv::line(img, {tl.x + radius, br.y}, {br.x - radius, br.y}, colour, line, cv::LINE_AA);
            cv::line(img, {tl.x, tl.y + radius}, {tl.x, br.y - radius}, colour, line, cv::LINE_AA);
            cv::line(img, {br.x, tl.y + radius}, {br.x, br.y - radius}, colour, line, cv::LINE_AA);
        }
        // Start angles in the order of corners: top left, top right, bottom right, bottom left.
        // Reordering one array without the other would put the arcs on the wrong corners.
        const double starts[] = {180, 270, 0, 90};
        for (int k = 0; k < 4; ++k)
            cv::ellipse(img, corners[k], {radius, radius}, 0, starts[k], starts[k] + 90, colour, line,
                        cv::LINE_AA);
    }
}

// A plain screen with a soft dot pattern.
inline cv::Mat Dotted(cv::Size size, const cv::Scalar& colour, int seed) {
    cv::Mat img = Blank(size, colour);
    cv::RNG rng(static_cast<std::uint64_t>(seed));
    const cv::Scalar dot = colour * 0.92;
    for (int i = 0; i < 60; ++i) {
        // Scaling the colour by 0.92 also lowers its alpha, so 255 is set again here to keep the
        // dots opaque.
        cv::circle(img, {rng.uniform(0, size.width), rng.uniform(0, size.height)}, rng.uniform(6, 18),
                   cv::Scalar(dot[0], dot[1], dot[2], 255), cv::FILLED, cv::LINE_AA);
    }
    return img;
}

// Written beside its place first, then renamed over it, so a reader never sees half a file.
inline void Write(const std::filesystem::path& path, const cv::Mat& img) {
    std::filesystem::create_directories(path.parent_path());
    const std::filesystem::path tmp = path.string() + ".tmp.png";
    if (!cv::imwrite(tmp.string(), img)) throw std::runtime_error("cannot write " + tmp.string());
    std::filesystem::rename(tmp, path);
}

}  // namespace scenecanvas
