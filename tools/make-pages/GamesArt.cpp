/*
 * Makes square pictures for the games from a JSON description: card drawings cropped out of the
 * book's prints, and round icons drawn from scratch. Write drives it all, taking one side length
 * for every picture; CardDrawing finds the crop, while Icon paints a disc and hands the image to a
 * callback for the white sign. Sign shapes are given as fractions of the side, so they scale with
 * it. Each result goes through Save, which writes a temporary file and then renames it.
 */
#include "tools/make-pages/GamesArt.h"

#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <stdexcept>
#include <vector>

namespace gamesart {
namespace {

namespace fs = std::filesystem;

void Save(const fs::path& path, const cv::Mat& img) {
    fs::create_directories(path.parent_path());
    const fs::path tmp = path.string() + ".tmp.png";
    if (!cv::imwrite(tmp.string(), img)) throw std::runtime_error("cannot write " + tmp.string());
    fs::rename(tmp, path);
}

// Returns BGRA with full alpha, so the disc is opaque on the transparent icon: "#ff8000" gives (0,
// 128, 255, 255).
cv::Scalar Colour(const std::string& hex) {
    if (hex.size() != 7 || hex[0] != '#') throw std::runtime_error("colour \"" + hex + "\" is not #rrggbb");
    const unsigned long v = std::stoul(hex.substr(1), nullptr, 16);
    return cv::Scalar(static_cast<double>(v & 0xff), static_cast<double>((v >> 8) & 0xff),
                      static_cast<double>((v >> 16) & 0xff), 255);
}

// A filled disc with a white sign drawn by `sign` in unit coordinates (0..1, y down).
cv::Mat Icon(int side, const cv::Scalar& colour, const std::function<void(cv::Mat&, double)>& sign) {
    cv::Mat img(side, side, CV_8UC4, cv::Scalar(0, 0, 0, 0));
    const double s = side;
    // The radius of 0.46 leaves a thin transparent margin. The disc comes first because the sign
    // is painted over it.
    cv::circle(img, {side / 2, side / 2}, static_cast<int>(s * 0.46), colour, cv::FILLED, cv::LINE_AA);
    sign(img, s);
    return img;
}

// Turns fractions of the side into the nearest pixel: with s = 256, (0.28, 0.52) becomes (72,
// 133).
cv::Point P(double s, double x, double y) {
    return {static_cast<int>(std::lround(s * x)), static_cast<int>(std::lround(s * y))};
}

const cv::Scalar kWhite(255, 255, 255, 255);

}  // namespace

cv::Rect CardDrawing(cv::Size print) {
    // Cards keep a frame band of 14% of their shorter side; the drawing is the centred square of
    // 92% of the inner frame's shorter side.
    const double unit = std::min(print.width, print.height);
    // For a 720 x 1000 print the band is 100.8, the inner frame 518 x 798 and the side 476.56. The
    // corner comes to (121.72, 261.72), so the result is a 476 pixel square at (122, 262).
    // Clipping to the print at the end keeps the rectangle valid for cropping.
    const double band = unit * 0.14;
    const double innerW = std::floor(print.width - 2 * band);
    const double innerH = std::floor(print.height - 2 * band);
    const double side = std::min(innerW, innerH) * 0.92;
    const double x = std::ceil(band) + (innerW - side) / 2;
    const double y = std::ceil(band) + (innerH - side) / 2;
    return cv::Rect(static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)),
                    static_cast<int>(side), static_cast<int>(side)) &
           cv::Rect(0, 0, print.width, print.height);
}

void Write(const bookart::Book& book, const fs::path& source, const fs::path& out) {
    std::ifstream in(source);
    if (!in) throw std::runtime_error("cannot open " + source.string());
    const nlohmann::json spec = nlohmann::json::parse(in);
    const int side = spec.at("side").get<int>();
    // Checked before anything is drawn, as the side sets the size of every image below.
    if (side < 16 || side > 2048) throw std::runtime_error("games art side must be 16..2048");

    for (const auto& entry : spec.at("cards")) {
        const bookart::PrintedTarget& card = book.Get(entry.get<std::string>());
        cv::Mat crop;
        // Both the crop and the target are square, so the drawing keeps its proportions.
        cv::resize(card.print(CardDrawing(card.print.size())), crop, {side, side}, 0, 0, cv::INTER_AREA);
        Save(out / "cards" / (card.name + ".png"), crop);
    }

    const auto& icons = spec.at("icons");
    // Strokes grow with the picture but stay at least 2 pixels wide: side 256 gives 18, side 16
    // would give 1 and is raised to 2.
    const int thick = std::max(2, side / 14);
    Save(out / "tick.png", Icon(side, Colour(icons.at("tick")), [&](cv::Mat& img, double s) {
             const std::vector<cv::Point> tick{P(s, 0.28, 0.52), P(s, 0.44, 0.68), P(s, 0.74, 0.34)};
             cv::polylines(img, tick, false, kWhite, thick, cv::LINE_AA);
         }));
    Save(out / "cross.png", Icon(side, Colour(icons.at("cross")), [&](cv::Mat& img, double s) {
             cv::line(img, P(s, 0.32, 0.32), P(s, 0.68, 0.68), kWhite, thick, cv::LINE_AA);
             cv::line(img, P(s, 0.68, 0.32), P(s, 0.32, 0.68), kWhite, thick, cv::LINE_AA);
         }));
    Save(out / "sound.png", Icon(side, Colour(icons.at("sound")), [&](cv::Mat& img, double s) {
             const std::vector<cv::Point> speaker{P(s, 0.26, 0.42), P(s, 0.38, 0.42), P(s, 0.52, 0.28),
                                                  P(s, 0.52, 0.72), P(s, 0.38, 0.58), P(s, 0.26, 0.58)};
             cv::fillPoly(img, std::vector<std::vector<cv::Point>>{speaker}, kWhite, cv::LINE_AA);
             // Two sound waves centred on the speaker's right edge. Angle 0 points right, so -50
             // to 50 opens them away from the speaker, and the strokes are about half the usual
             // width to keep the arcs apart.
             cv::ellipse(img, P(s, 0.52, 0.5), {static_cast<int>(s * 0.14), static_cast<int>(s * 0.14)}, 0,
                         -50, 50, kWhite, thick / 2 + 1, cv::LINE_AA);
             cv::ellipse(img, P(s, 0.52, 0.5), {static_cast<int>(s * 0.24), static_cast<int>(s * 0.24)}, 0,
                         -50, 50, kWhite, thick / 2 + 1, cv::LINE_AA);
         }));
    Save(out / "next.png", Icon(side, Colour(icons.at("next")), [&](cv::Mat& img, double s) {
             const std::vector<cv::Point> arrow{P(s, 0.30, 0.44), P(s, 0.52, 0.44), P(s, 0.52, 0.30),
                                                P(s, 0.74, 0.50), P(s, 0.52, 0.70), P(s, 0.52, 0.56),
                                                P(s, 0.30, 0.56)};
             cv::fillPoly(img, std::vector<std::vector<cv::Point>>{arrow}, kWhite, cv::LINE_AA);
         }));
    Save(out / "again.png", Icon(side, Colour(icons.at("again")), [&](cv::Mat& img, double s) {
             // Angles run clockwise on screen because y points down. Going from 40 to 330 leaves a
             // 70 degree gap at the right, and the arrowhead below sits at the 330 degree end,
             // near (0.69, 0.39); changing the radius or end angle means moving its points too.
             cv::ellipse(img, P(s, 0.5, 0.5), {static_cast<int>(s * 0.22), static_cast<int>(s * 0.22)}, 0, 40,
                         330, kWhite, thick, cv::LINE_AA);
             const std::vector<cv::Point> head{P(s, 0.62, 0.22), P(s, 0.78, 0.36), P(s, 0.58, 0.42)};
             cv::fillPoly(img, std::vector<std::vector<cv::Point>>{head}, kWhite, cv::LINE_AA);
         }));
}

}  // namespace gamesart
