/*
 * Draws the pages, cards and markers of a book from a JSON source, giving each a print, a coloured
 * version and a mask of its stable areas. Book::Load reads the source and calls Draw for each
 * wanted entry, which renders the art, frames, corner marks and texts before it fills the border
 * with glyphs around them. The randomness comes from generators seeded by the entry, so the order
 * of random draws is part of a sheet's look. Find and Get look up finished targets, and Crayon
 * scribbles on a picture where the page's mask is 0.
 */
#include "tools/make-pages/BookArt.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <opencv2/imgproc.hpp>
#include <stdexcept>

namespace bookart {
namespace {

using nlohmann::json;

constexpr double kPi = 3.14159265358979323846;
constexpr int kShift = 4;  // sub-pixel bits for the drawing calls
// Sixteen steps to a pixel: 10.5 pixels become 168, which a drawing call given kShift reads as
// 10.5 again.
constexpr double kSub = 1 << kShift;

const cv::Scalar kInk(20, 20, 20);
const cv::Scalar kWhite(255, 255, 255);

// The result suits only calls that are also given kShift. Passed to any other, it would land
// sixteen times too far from the origin.
cv::Point Sub(cv::Point2d p) {
    return {static_cast<int>(std::lround(p.x * kSub)), static_cast<int>(std::lround(p.y * kSub))};
}
// The same scaling for the half axes of an ellipse.
cv::Size SubSize(double w, double h) {
    return {static_cast<int>(std::lround(w * kSub)), static_cast<int>(std::lround(h * kSub))};
}

cv::Scalar ParseColour(const std::string& text) {
    if (text.size() != 7 || text[0] != '#') throw std::runtime_error("bad colour '" + text + "'");
    const auto v = std::stoul(text.substr(1), nullptr, 16);
    // OpenCV keeps colours as blue, green, red, so the low byte goes first: "#FF8000" becomes (0,
    // 128, 255).
    return cv::Scalar(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF);
}

// Maps the unit square of a drawing area to image pixels.
struct Area {
    cv::Rect2d rect;
    cv::Point2d At(double x, double y) const { return {rect.x + x * rect.width, rect.y + y * rect.height}; }
    // Lengths use the shorter side, so a circle stays round in an area that is not square.
    double Len(double v) const { return v * std::min(rect.width, rect.height); }
};

// Reads x, y pairs from index `first` up to but not including `end`. A number left over is
// dropped: with first 1 and end 6 it takes (1, 2) and (3, 4) and ignores 5.
std::vector<cv::Point> Points(const json& shape, const Area& area, std::size_t first, std::size_t end) {
    std::vector<cv::Point> pts;
    for (std::size_t i = first; i + 1 < end; i += 2) {
        pts.push_back(Sub(area.At(shape.at(i).get<double>(), shape.at(i + 1).get<double>())));
    }
    return pts;
}

// One shape: filled (white line art, or its printed colour), then outlined in ink.
void DrawShape(cv::Mat& img, const json& shape, const Area& area, int stroke) {
    if (!shape.is_array() || shape.empty()) throw std::runtime_error("shape must be a non-empty array");
    // A shape is its kind, then numbers, then perhaps a colour, as in ["c", 0.5, 0.5, 0.1,
    // "#FF8000"]. Positions are fractions of the area.
    const std::string kind = shape.at(0).get<std::string>();
    std::size_t end = shape.size();
    cv::Scalar fill = kWhite;
    // The size test keeps an array holding just its kind from having that kind read as a colour.
    // After this `end` excludes the colour, so the number checks do not count it.
    if (shape.back().is_string() && end > 1) {
        fill = ParseColour(shape.back().get<std::string>());
        --end;
    }
    // Checks against `end` instead of the array size, so a short shape is reported by its kind and
    // a colour is not taken for a number.
    auto num = [&](std::size_t i) {
        if (i >= end) throw std::runtime_error("shape '" + kind + "' has too few numbers");
        return shape.at(i).get<double>();
    };
    // "e" takes centre, two radii and an angle in degrees; "c" takes centre and one radius. The
    // fill goes first, since drawn second it would cover the inner half of the outline.
    if (kind == "e" || kind == "c") {
        const cv::Point2d c = area.At(num(1), num(2));
        const double rx = area.Len(num(3));
        const double ry = kind == "e" ? area.Len(num(4)) : rx;
        const double angle = kind == "e" ? num(5) : 0.0;
        cv::ellipse(img, Sub(c), SubSize(rx, ry), angle, 0, 360, fill, cv::FILLED, cv::LINE_AA, kShift);
        cv::ellipse(img, Sub(c), SubSize(rx, ry), angle, 0, 360, kInk, stroke, cv::LINE_AA, kShift);
    } else if (kind == "d") {
        // "d" is a solid dot of ink; a colour given with it has no effect.
        const cv::Point2d c = area.At(num(1), num(2));
        const double r = area.Len(num(3));
        cv::circle(img, Sub(c), static_cast<int>(std::lround(r * kSub)), kInk, cv::FILLED, cv::LINE_AA,
                   kShift);
    } else if (kind == "p" || kind == "l") {
        // The kind and two x, y pairs make five entries. "p" is closed and filled, while "l" stays
        // an open line without a fill.
        if (end < 5) throw std::runtime_error("shape '" + kind + "' needs two points or more");
        std::vector<std::vector<cv::Point>> polys{Points(shape, area, 1, end)};
        if (kind == "p") cv::fillPoly(img, polys, fill, cv::LINE_AA, kShift);
        cv::polylines(img, polys, kind == "p", kInk, stroke, cv::LINE_AA, kShift);
    } else {
        throw std::runtime_error("unknown shape kind '" + kind + "'");
    }
}

// Builds the JSON form of a circle so that scenery goes through DrawShape like the shapes of the
// source.
json Circle(double x, double y, double r) {
    return json::array({"c", x, y, r});
}

// The page's setting around its animal; varied per page by its seed.
void DrawScenery(cv::Mat& img, const Area& area, const std::string& scenery, cv::RNG& rng, int stroke) {
    // The same generator later places the footer and the border glyphs. Adding, removing or
    // reordering a draw in this function therefore changes the rest of the page's print too.
    const bool sunLeft = rng.uniform(0, 2) == 0;
    const double sunX = sunLeft ? 0.1 : 0.9;
    if (scenery == "sky") {
        DrawShape(img, Circle(sunX, 0.1, 0.055), area, stroke);
        // The white fill of this second circle hides the part of the first that it overlaps,
        // leaving a crescent. It is shifted towards the middle of the page on either side.
        DrawShape(img, Circle(sunX + (sunLeft ? 0.035 : -0.035), 0.085, 0.045), area, stroke);
        for (int i = 0; i < 4; ++i) {
            const double cx = rng.uniform(0.08, 0.92), cy = rng.uniform(0.22, 0.32);
            const double r = rng.uniform(0.018, 0.03);
            json star = json::array({"p"});
            for (int k = 0; k < 10; ++k) {
                // Ten corners, 36 degrees apart, start straight up because y grows downwards. Even
                // ones lie at r and odd ones at 0.45 r, so r = 0.02 puts the inner corners at
                // 0.009.
                const double a = -kPi / 2 + k * kPi / 5;
                const double rr = k % 2 == 0 ? r : r * 0.45;
                star.push_back(cx + rr * std::cos(a));
                star.push_back(cy + rr * std::sin(a));
            }
            DrawShape(img, star, area, stroke);
        }
        return;
    }
    // "water" and any other name but "sky" get the sun and the cloud; a name that is neither ends
    // with the ground below.
    DrawShape(img, Circle(sunX, 0.1, 0.055), area, stroke);
    // Eight rays run from 0.075 to 0.105 from the sun's centre, which leaves a gap of 0.02 to its
    // edge.
    for (int k = 0; k < 8; ++k) {
        const double a = k * kPi / 4 + 0.2;
        DrawShape(img,
                  json::array({"l", sunX + 0.075 * std::cos(a), 0.1 + 0.075 * std::sin(a),
                               sunX + 0.105 * std::cos(a), 0.1 + 0.105 * std::sin(a)}),
                  area, stroke);
    }
    // A cloud is the union of a few circles: outline them all, then clear their insides.
    const double cloudX = sunLeft ? rng.uniform(0.72, 0.84) : rng.uniform(0.16, 0.28);
    const double cloudY = rng.uniform(0.09, 0.14);
    // Each row is an offset from the cloud's centre and a radius. The cloud's x range above puts
    // it on the side away from the sun.
    const double lobes[3][3] = {{-0.05, 0.01, 0.035}, {0.0, -0.01, 0.045}, {0.05, 0.01, 0.035}};
    for (const auto& l : lobes) {
        const cv::Point2d c = area.At(cloudX + l[0], cloudY + l[1]);
        cv::circle(img, Sub(c), static_cast<int>(std::lround(area.Len(l[2]) * kSub)), kInk, stroke,
                   cv::LINE_AA, kShift);
    }
    for (const auto& l : lobes) {
        const cv::Point2d c = area.At(cloudX + l[0], cloudY + l[1]);
        // Half a stroke less than the outline's radius: a lobe of 30 pixels with a stroke of 4 is
        // cleared to 28. That keeps the outer contour and wipes the arcs inside neighbouring
        // lobes, provided that all outlines were drawn first.
        cv::circle(img, Sub(c), static_cast<int>(std::lround((area.Len(l[2]) - stroke / 2.0) * kSub)), kWhite,
                   cv::FILLED, cv::LINE_AA, kShift);
    }
    if (scenery == "water") {
        for (double y : {0.80, 0.88, 0.95}) {
            json wave = json::array({"l"});
            const double phase = rng.uniform(0.0, 2 * kPi);
            for (int i = 0; i <= 24; ++i) {
                const double x = i / 24.0;
                wave.push_back(x);
                // The factor 6 pi gives three full waves across the width. The random phase keeps
                // the three lines from running in parallel.
                wave.push_back(y + 0.012 * std::sin(phase + x * 6 * kPi));
            }
            DrawShape(img, wave, area, stroke);
        }
        return;
    }
    json ground = json::array({"l"});
    const double phase = rng.uniform(0.0, 2 * kPi);
    for (int i = 0; i <= 24; ++i) {
        const double x = i / 24.0;
        ground.push_back(x);
        // One shallow wave across the width, between 0.86 and 0.88 of the height.
        ground.push_back(0.87 + 0.01 * std::sin(phase + x * 2 * kPi));
    }
    DrawShape(img, ground, area, stroke);
    for (int f = 0; f < 2; ++f) {
        // One flower near each side edge, so the middle stays clear for the shapes.
        const double fx = f == 0 ? rng.uniform(0.05, 0.14) : rng.uniform(0.86, 0.95);
        const double fy = rng.uniform(0.92, 0.95);
        DrawShape(img, json::array({"l", fx, fy, fx, fy - 0.09}), area, stroke);
        for (int k = 0; k < 5; ++k) {
            const double a = k * 2 * kPi / 5;
            DrawShape(img, Circle(fx + 0.022 * std::cos(a), fy - 0.1 + 0.022 * std::sin(a), 0.016), area,
                      stroke);
        }
        // Drawn after the petals so that its fill covers the ends where they meet.
        DrawShape(img, Circle(fx, fy - 0.1, 0.013), area, stroke);
    }
    for (int g = 0; g < 3; ++g) {
        const double gx = rng.uniform(0.2, 0.8), gy = rng.uniform(0.93, 0.97);
        // A tuft is an open line of three points, down to the base and up again.
        DrawShape(img, json::array({"l", gx - 0.015, gy - 0.025, gx, gy, gx + 0.015, gy - 0.025}), area,
                  stroke);
    }
}

// Fills the closed regions of line art with crayon colours, leaving some white and the ink as it is.
cv::Mat ColourIn(const cv::Mat& art, cv::RNG& rng) {
    // Blue, green, red order, as elsewhere in OpenCV: the first entry is a red.
    static const cv::Scalar kPalette[] = {
        {80, 80, 230},  {60, 160, 250}, {60, 220, 250},  {90, 200, 90},   {60, 140, 40}, {230, 180, 60},
        {200, 110, 40}, {180, 90, 160}, {150, 150, 240}, {120, 200, 230}, {50, 90, 140}, {210, 210, 120},
    };
    cv::Mat grey, open, labels;
    cv::cvtColor(art, grey, cv::COLOR_BGR2GRAY);
    // Pixels brighter than 160 count as paper; ink and the darker part of its soft edge become 0,
    // which connectedComponents labels 0.
    cv::threshold(grey, open, 160, 255, cv::THRESH_BINARY);
    // Neighbours count only across sides. Counting diagonals as well would let a colour slip
    // through a thin slanted line of ink. The count includes label 0.
    const int count = cv::connectedComponents(open, labels, 4, CV_32S);
    std::vector<cv::Vec3b> colour(count);
    std::vector<int> area(count, 0);
    for (int y = 0; y < labels.rows; ++y) {
        const int* row = labels.ptr<int>(y);
        for (int x = 0; x < labels.cols; ++x) ++area[row[x]];
    }
    for (int i = 0; i < count; ++i) {
        const bool leaveWhite = rng.uniform(0.0, 1.0) < 0.15;
        // Drawn even when the region stays white, so each label uses up the same two draws and a
        // change of the white share leaves the other regions' colours alone.
        const cv::Scalar c = kPalette[rng.uniform(0, static_cast<int>(std::size(kPalette)))];
        colour[i] = leaveWhite ? cv::Vec3b(255, 255, 255)
                               : cv::Vec3b(static_cast<uchar>(c[0]), static_cast<uchar>(c[1]),
                                           static_cast<uchar>(c[2]));
    }
    cv::Mat out = art.clone();
    for (int y = 0; y < out.rows; ++y) {
        const int* row = labels.ptr<int>(y);
        const uchar* g = grey.ptr<uchar>(y);
        auto* px = out.ptr<cv::Vec3b>(y);
        for (int x = 0; x < out.cols; ++x) {
            const int label = row[x];
            // Label 0 is the ink. Specks under 40 pixels keep what the art shows there.
            if (label == 0 || area[label] < 40) continue;
            // Keep the anti-aliased edge of the ink: blend by the grey level.
            const double a = g[x] / 255.0;
            // White paper (255) takes the full colour, while a grey of 204 gives 0.8 of it, so a
            // channel of 230 becomes 184. Without this a hard fringe would show along the lines.
            for (int ch = 0; ch < 3; ++ch) px[x][ch] = cv::saturate_cast<uchar>(colour[label][ch] * a);
        }
    }
    return out;
}

// Text centred in a box, as large as fits.
cv::Rect DrawText(cv::Mat& img, const std::string& text, cv::Rect2d box, int stroke) {
    const int font = cv::FONT_HERSHEY_DUPLEX;
    int base = 0;
    // Measured at scale 1 to find how far the text can grow.
    const cv::Size unit = cv::getTextSize(text, font, 1.0, stroke, &base);
    // The tighter limit wins. A box of 400 by 100 and a unit text of 200 by 22 with a baseline of
    // 10 allow 1.84 by width and about 1.94 by height, so 1.84 is used.
    const double scale = std::min(box.width * 0.92 / unit.width, box.height * 0.62 / (unit.height + base));
    // Measured again because the stroke does not grow with the font, so the size cannot simply be
    // multiplied.
    const cv::Size size = cv::getTextSize(text, font, scale, stroke, &base);
    // putText places the left end of the baseline, not the top corner, so y is the lower edge of
    // the centred text.
    const cv::Point org(static_cast<int>(box.x + (box.width - size.width) / 2),
                        static_cast<int>(box.y + (box.height + size.height) / 2));
    cv::putText(img, text, org, font, scale, kInk, stroke, cv::LINE_AA);
    // Covers the part below the baseline and a stroke on each side. Draw keeps glyphs out of this
    // rectangle, and the footer's goes into the mask as well.
    return {org.x - stroke, org.y - size.height - stroke, size.width + 2 * stroke,
            size.height + base + 2 * stroke};
}

// The four corner marks are all different, so a captured page shows whether it is turned or mirrored.
void DrawCornerMarks(cv::Mat& img, const std::vector<cv::Rect2d>& corners) {
    // The order is clockwise from the top left, as Draw builds the list. Another order would put
    // the marks in the wrong corners.
    const cv::Rect2d& tl = corners[0];
    const cv::Rect2d& tr = corners[1];
    const cv::Rect2d& br = corners[2];
    const cv::Rect2d& bl = corners[3];
    auto centre = [](const cv::Rect2d& r) { return cv::Point2d(r.x + r.width / 2, r.y + r.height / 2); };
    const double s = tl.width;
    // Each mark is also lopsided, so that a mirrored capture shows too.
    // top left: solid square with a round hole off centre
    cv::rectangle(img, Sub(tl.tl()), Sub(tl.br()), kInk, cv::FILLED, cv::LINE_AA, kShift);
    // The hole sits right of the centre and slightly above it, as a negative y points up.
    cv::circle(img, Sub(centre(tl) + cv::Point2d(s * 0.16, -s * 0.08)), static_cast<int>(s * 0.2 * kSub),
               kWhite, cv::FILLED, cv::LINE_AA, kShift);
    // top right: solid disc with a square hole off centre
    cv::circle(img, Sub(centre(tr)), static_cast<int>(s * 0.5 * kSub), kInk, cv::FILLED, cv::LINE_AA, kShift);
    const cv::Point2d hole = centre(tr) + cv::Point2d(-s * 0.14, 0);
    cv::rectangle(img, Sub(hole - cv::Point2d(s * 0.14, s * 0.14)),
                  Sub(hole + cv::Point2d(s * 0.14, s * 0.14)), kWhite, cv::FILLED, cv::LINE_AA, kShift);
    // bottom right: a right triangle in the corner, taller than wide
    std::vector<std::vector<cv::Point>> tri{
        {Sub(br.br()), Sub({br.x + br.width * 0.35, br.y + br.height}), Sub({br.x + br.width, br.y})}};
    // The right angle lies in the outer corner; the base takes 65 % of the mark's width and the
    // upright its full height.
    cv::fillPoly(img, tri, kInk, cv::LINE_AA, kShift);
    // bottom left: a ring around a dot off centre
    cv::circle(img, Sub(centre(bl)), static_cast<int>(s * 0.44 * kSub), kInk,
               std::max(2, static_cast<int>(s * 0.1)), cv::LINE_AA, kShift);
    cv::circle(img, Sub(centre(bl) + cv::Point2d(s * 0.15, 0)), static_cast<int>(s * 0.15 * kSub), kInk,
               cv::FILLED, cv::LINE_AA, kShift);
}

// An irregular polygon around `c`: every one is different, so its corners describe this spot alone.
std::vector<cv::Point> Blob(cv::Point2d c, double r, cv::RNG& rng) {
    // The upper bound is exclusive, so a blob has 3 to 8 corners.
    const int n = rng.uniform(3, 9);
    const double turn = rng.uniform(0.0, 2 * kPi);
    std::vector<cv::Point> pts;
    for (int k = 0; k < n; ++k) {
        // Each corner strays by at most 0.3 of a step, so two neighbours stay at least 0.4 of a
        // step apart. The corners keep their order around the centre and the outline does not
        // cross itself.
        const double a = turn + (k + rng.uniform(-0.3, 0.3)) * 2 * kPi / n;
        // No corner lies farther out than r, which DrawBand relies on when it spaces glyphs by
        // their radius.
        const double rr = r * rng.uniform(0.6, 1.0);
        pts.push_back(Sub(c + cv::Point2d(rr * std::cos(a), rr * std::sin(a))));
    }
    return pts;
}

// One printed glyph of the border: irregular shapes, letters and strokes, never two alike.
void DrawGlyph(cv::Mat& img, cv::Point2d c, double r, const cv::Scalar& ink, int stroke, cv::RNG& rng) {
    // Ten equally likely values: 0 to 2 give a solid blob, 3 to 6 one form each, and 7 to 9 a
    // character.
    const int type = rng.uniform(0, 10);
    const int thick = std::max(2, static_cast<int>(r * 0.25));
    if (type <= 2) {
        cv::fillPoly(img, std::vector<std::vector<cv::Point>>{Blob(c, r, rng)}, ink, cv::LINE_AA, kShift);
    } else if (type == 3) {
        // The radius shrinks by half the line's thickness so that the outline's outer edge stays
        // near r.
        cv::polylines(img, std::vector<std::vector<cv::Point>>{Blob(c, r - thick / 2.0, rng)}, true, ink,
                      std::max(stroke, thick), cv::LINE_AA, kShift);
    } else if (type == 4) {
        cv::fillPoly(img, std::vector<std::vector<cv::Point>>{Blob(c, r, rng)}, ink, cv::LINE_AA, kShift);
        const cv::Point2d off(rng.uniform(-0.15, 0.15) * r, rng.uniform(-0.15, 0.15) * r);
        // The hole has its own random corners and a small shift, so even two glyphs of this type
        // differ inside.
        cv::fillPoly(img, std::vector<std::vector<cv::Point>>{Blob(c + off, r * 0.4, rng)}, kWhite,
                     cv::LINE_AA, kShift);
    } else if (type == 5) {
        cv::ellipse(img, Sub(c), SubSize(r, r * rng.uniform(0.5, 1.0)), rng.uniform(0, 180), 0, 360, ink,
                    cv::FILLED, cv::LINE_AA, kShift);
        cv::fillPoly(img, std::vector<std::vector<cv::Point>>{Blob(c, r * 0.45, rng)}, kWhite, cv::LINE_AA,
                     kShift);
    } else if (type == 6) {
        std::vector<cv::Point> path;
        cv::Point2d p = c + cv::Point2d(rng.uniform(-r, r), rng.uniform(-r, r)) * 0.6;
        // Starts at 3, 4 or 5, the number of points in the stroke. Points are drawn around the
        // centre each time and not from the previous point, so the line cannot wander off.
        for (int k = rng.uniform(3, 6); k > 0; --k) {
            path.push_back(Sub(p));
            p = c + cv::Point2d(rng.uniform(-r, r), rng.uniform(-r, r)) * 0.8;
        }
        cv::polylines(img, std::vector<std::vector<cv::Point>>{path}, false, ink, std::max(stroke, thick),
                      cv::LINE_AA, kShift);
    } else {
        static const char kChars[] = "ABCDEFGHJKLMNPQRSTUVWXYZabdefghkmnqrty23456789&?%#@";
        static const int kFonts[] = {cv::FONT_HERSHEY_SIMPLEX, cv::FONT_HERSHEY_DUPLEX,
                                     cv::FONT_HERSHEY_TRIPLEX, cv::FONT_HERSHEY_COMPLEX};
        // sizeof counts the terminating zero; taking one off, with the exclusive upper bound,
        // keeps it from being picked.
        const std::string ch(1, kChars[rng.uniform(0, static_cast<int>(sizeof(kChars) - 1))]);
        const int font = kFonts[rng.uniform(0, 4)];
        int base = 0;
        const cv::Size unit = cv::getTextSize(ch, font, 1.0, 1, &base);
        // Scales the larger of width and full height to 1.6 r, which leaves some room inside the
        // circle of diameter 2 r for the line's weight.
        const double scale = 1.6 * r / std::max(unit.width, unit.height + base);
        const int weight = std::max(1, static_cast<int>(r * rng.uniform(0.12, 0.3)));
        const cv::Size size = cv::getTextSize(ch, font, scale, weight, &base);
        cv::putText(
            img, ch,
            cv::Point(static_cast<int>(c.x - size.width / 2.0), static_cast<int>(c.y + size.height / 2.0)),
            font, scale, ink, weight, cv::LINE_AA);
    }
}

// Tests a circle against a rectangle by the distance from its centre to the nearest point of the
// rectangle. For x from 10 to 20 and a centre at x = 25 level with it, dx is 5 and dy 0, so a
// radius of 5 only touches and does not count.
bool Overlaps(const cv::Rect2d& a, const cv::Point2d& c, double r) {
    const double dx = std::max({a.x - c.x, 0.0, c.x - (a.x + a.width)});
    const double dy = std::max({a.y - c.y, 0.0, c.y - (a.y + a.height)});
    return dx * dx + dy * dy < r * r;
}

// A dense, non-repeating field of glyphs of many sizes between the outer and the inner frame:
// large ones for a page seen from afar, small ones for close views.
void DrawBand(cv::Mat& img, const cv::Rect2d& outer, const cv::Rect2d& inner,
              const std::vector<cv::Rect2d>& reserved, double unit, int stroke, cv::RNG& rng) {
    struct Placed {
        cv::Point2d c;
        double r;
    };
    // Grows with each accepted glyph, and a new candidate is compared with the whole list.
    std::vector<Placed> placed;
    // Radii as shares of the sheet's shorter side, largest first. Small glyphs placed earlier
    // would leave no gaps wide enough for the large ones.
    const double sizes[] = {0.05, 0.038, 0.028, 0.021, 0.016, 0.012, 0.009, 0.007};
    for (double s : sizes) {
        // The limit counts attempts, not glyphs, so a full band ends the search too. The eight
        // sizes make 24000 attempts at most.
        for (int attempt = 0; attempt < 3000; ++attempt) {
            const double r = unit * s * rng.uniform(0.85, 1.15);
            const double gap = 0.5 * stroke;
            const cv::Point2d c(rng.uniform(outer.x, outer.x + outer.width),
                                rng.uniform(outer.y, outer.y + outer.height));
            // The whole circle has to fit inside the outer frame, not just its centre.
            if (c.x - r - gap < outer.x || c.y - r - gap < outer.y || c.x + r + gap > outer.x + outer.width ||
                c.y + r + gap > outer.y + outer.height)
                continue;
            if (Overlaps(inner, c, r + gap)) continue;
            bool clash = false;
            for (const auto& rect : reserved) clash = clash || Overlaps(rect, c, r + gap);
            // The factor lets the circles overlap a little, as a glyph seldom fills its own. Two
            // glyphs of radius 20 may come as close as 34 pixels plus the gap.
            for (const auto& p : placed) clash = clash || cv::norm(p.c - c) < 0.85 * (p.r + r) + gap;
            if (clash) continue;
            placed.push_back({c, r});
            // One of three dark levels, 0, 50 or 100. This draw and those in DrawGlyph are made
            // for accepted spots only.
            const int level = rng.uniform(0, 3) * 50;
            DrawGlyph(img, c, r, cv::Scalar(level, level, level), stroke, rng);
        }
    }
}

// 255: print that tells this target apart; 128: print every target shares (frames, corner marks,
// footer), stable but no evidence of which target it is; 0: the area a child colours.
cv::Mat MaskFor(cv::Size size, const cv::Rect2d& colourable, const std::vector<cv::Rect2d>& frames,
                int frameWidth, const std::vector<cv::Rect2d>& common) {
    // Later steps overwrite earlier ones. The colouring area comes last so that its 0 wins where
    // it overlaps the inner frame; an empty rectangle, as cards and markers pass, leaves no 0 in
    // the mask.
    cv::Mat mask(size, CV_8U, cv::Scalar(255));
    for (const auto& f : frames) cv::rectangle(mask, cv::Rect(f), cv::Scalar(128), frameWidth);
    for (const auto& c : common) cv::rectangle(mask, cv::Rect(c), cv::Scalar(128), cv::FILLED);
    if (colourable.area() > 0) cv::rectangle(mask, cv::Rect(colourable), cv::Scalar(0), cv::FILLED);
    return mask;
}

PrintedTarget Draw(const json& spec, TargetKind kind, int longSide) {
    PrintedTarget t;
    t.name = spec.at("name").get<std::string>();
    t.kind = kind;
    if (kind == TargetKind::Page) {
        // Pages do not read a size: they are square, with a side of 1.
        t.printedSize = {1.f, 1.f};
    } else {
        const auto& size = spec.at("size");
        t.printedSize = {size.at(0).get<float>(), size.at(1).get<float>()};
    }
    if (!(t.printedSize.width > 0 && t.printedSize.height > 0))
        throw std::runtime_error(t.name + ": printed size must be positive");
    // The longer side gets `longSide` pixels and the other follows. A size of 2 by 3 at 900 pixels
    // gives 600 by 900.
    const double aspect = t.printedSize.width / t.printedSize.height;
    const int w = aspect >= 1 ? longSide : static_cast<int>(std::lround(longSide * aspect));
    const int h = aspect >= 1 ? static_cast<int>(std::lround(longSide / aspect)) : longSide;
    // The shorter side is the measure for margins, band, strokes and glyphs, so the layout scales
    // with the resolution.
    const double unit = std::min(w, h);
    // A shorter side of 1000 gives a stroke of 7; the floor of 2 keeps lines visible on small
    // images.
    const int stroke = std::max(2, static_cast<int>(std::lround(unit / 150)));
    cv::RNG rng(spec.at("seed").get<std::uint64_t>());

    cv::Mat img(h, w, CV_8UC3, kWhite);
    const double margin = unit * 0.025;
    const double band = unit * (kind == TargetKind::Page ? 0.16 : 0.14);
    const cv::Rect2d outer(margin, margin, w - 2 * margin, h - 2 * margin);
    const cv::Rect2d inner(band, band, w - 2 * band, h - 2 * band);

    // Drawing area: a square centred in the inner frame.
    const cv::Rect innerPx(static_cast<int>(std::ceil(inner.x)), static_cast<int>(std::ceil(inner.y)),
                           static_cast<int>(std::floor(inner.width)),
                           static_cast<int>(std::floor(inner.height)));
    // The art gets an image of its own, so shapes are clipped at its edge and ColourIn sees no
    // border glyphs.
    cv::Mat art(innerPx.size(), CV_8UC3, kWhite);
    const double side = std::min(innerPx.width, innerPx.height) * (kind == TargetKind::Page ? 1.0 : 0.92);
    const Area area{{(innerPx.width - side) / 2, (innerPx.height - side) / 2, side, side}};
    // Drawn before the shapes, whose fills then hide the scenery behind them. Without an entry the
    // scenery is "land", which takes the ground branch.
    if (kind == TargetKind::Page) DrawScenery(art, area, spec.value("scenery", "land"), rng, stroke);
    for (const auto& shape : spec.at("shapes")) DrawShape(art, shape, area, stroke);
    art.copyTo(img(innerPx));
    cv::Mat colouredArt;
    if (kind == TargetKind::Page) {
        // A generator of its own keeps the colouring from shifting the random sequence of the
        // print. Seed 3 becomes 23774 here.
        cv::RNG colourRng(spec.at("seed").get<std::uint64_t>() * 7919 + 17);
        colouredArt = ColourIn(art, colourRng);
    }

    // Both frames follow the art, whose copy would otherwise cover the inner half of the inner
    // line.
    cv::rectangle(img, Sub(outer.tl()), Sub(outer.br()), kInk, stroke + 2, cv::LINE_AA, kShift);
    cv::rectangle(img, Sub(inner.tl()), Sub(inner.br()), kInk, stroke, cv::LINE_AA, kShift);

    // The mark fills the band but for 1.5 strokes on either side. For a page of 1000 pixels with
    // stroke 7, the margin is 25 and the band 160, so the mark measures 114 and runs from 35.5 to
    // 149.5.
    const double mark = band - margin - 3 * stroke;
    const double m0 = margin + 1.5 * stroke;
    std::vector<cv::Rect2d> corners{{m0, m0, mark, mark},
                                    {w - m0 - mark, m0, mark, mark},
                                    {w - m0 - mark, h - m0 - mark, mark, mark},
                                    {m0, h - m0 - mark, mark, mark}};
    DrawCornerMarks(img, corners);

    // Collects what the glyphs must keep clear of. The title and the footer have to be drawn and
    // added before DrawBand runs.
    std::vector<cv::Rect2d> reserved = corners;
    const double textLeft = m0 + mark + 2 * stroke;
    const cv::Rect2d titleBox(textLeft, margin, w - 2 * textLeft, band - margin);
    const cv::Rect titleRect = DrawText(img, spec.at("title").get<std::string>(), titleBox, stroke);
    reserved.emplace_back(titleRect);
    std::string footer = "StarOrchard";
    if (spec.contains("number")) {
        const int n = spec.at("number").get<int>();
        // A number of 7 prints as "07" and 12 as "12", each after two blanks.
        footer += n < 10 ? "  0" + std::to_string(n) : "  " + std::to_string(n);
    }
    // The footer is the same on every sheet; a shift per sheet keeps it from lining up across pages.
    const double footShift = rng.uniform(0.0, 0.4);
    // The box is 60 % of the space between the marks and starts at most 40 % into it, so it cannot
    // reach the right mark.
    const cv::Rect2d footBox(textLeft + (w - 2 * textLeft) * footShift, h - band, (w - 2 * textLeft) * 0.6,
                             band - margin);
    const cv::Rect footRect = DrawText(img, footer, footBox, std::max(2, stroke - 1));
    reserved.emplace_back(footRect);
    DrawBand(img, outer, inner, reserved, unit, stroke, rng);

    if (kind == TargetKind::Page) {
        // Same print around the coloured art, with the inner frame drawn over the colour edge.
        t.colored = img.clone();
        colouredArt.copyTo(t.colored(innerPx));
        cv::rectangle(t.colored, Sub(inner.tl()), Sub(inner.br()), kInk, stroke, cv::LINE_AA, kShift);
    }
    std::vector<cv::Rect2d> common(corners.begin(), corners.end());
    // Grown by a stroke on each side so that the soft edges of the marks count as shared print
    // too.
    for (auto& c : common) c = {c.x - stroke, c.y - stroke, c.width + 2 * stroke, c.height + 2 * stroke};
    common.emplace_back(footRect);
    // Extends the colouring area past the inner frame, by 20 pixels on a side of 1000, so colour
    // strayed over the line is not taken for stable print.
    const double keepOut = unit * 0.02;
    const cv::Rect2d colourable = kind == TargetKind::Page
                                      ? cv::Rect2d(inner.x - keepOut, inner.y - keepOut,
                                                   inner.width + 2 * keepOut, inner.height + 2 * keepOut)
                                      : cv::Rect2d();
    // The marked frames are wider than the printed ones: a stroke of 7 gives 32 pixels against the
    // 9 of the outer line.
    t.stableMask = MaskFor(img.size(), colourable, {outer, inner}, 4 * stroke + 4, common);
    if (kind != TargetKind::Page) {
        // There is nothing to colour on these. The clone gives the field its own pixels, as plain
        // assignment of a Mat would share them with the print.
        t.colored = img.clone();
    }
    t.print = img;
    return t;
}

// An empty list means no filter.
bool Wanted(const std::vector<std::string>& only, const std::string& name) {
    return only.empty() || std::find(only.begin(), only.end(), name) != only.end();
}

}  // namespace

Book Book::Load(const std::string& sourcePath, int longSide, const std::vector<std::string>& only) {
    if (longSide < 64) throw std::runtime_error("image side must be at least 64 pixels");
    std::ifstream in(sourcePath);
    if (!in) throw std::runtime_error("cannot open book source '" + sourcePath + "'");
    json doc;
    try {
        doc = json::parse(in);
    } catch (const json::exception& e) {
        throw std::runtime_error("book source '" + sourcePath + "' is not valid JSON: " + e.what());
    }
    Book book;
    try {
        for (const auto& d : doc.at("datasets")) {
            // The dataset lists are kept whole even when `only` limits the drawing, so they may
            // name targets that this book does not hold.
            book.datasets_.push_back(
                {d.at("name").get<std::string>(), d.at("targets").get<std::vector<std::string>>()});
        }
        const std::pair<const char*, TargetKind> groups[] = {
            {"pages", TargetKind::Page}, {"cards", TargetKind::Card}, {"markers", TargetKind::Marker}};
        // Targets are stored in the order pages, cards, markers. All three keys have to be in the
        // source, though a list may be empty.
        for (const auto& [key, kind] : groups) {
            for (const auto& spec : doc.at(key)) {
                if (Wanted(only, spec.at("name").get<std::string>()))
                    book.targets_.push_back(Draw(spec, kind, longSide));
            }
        }
    } catch (const json::exception& e) {
        // Adds the path to JSON errors, such as a missing key or a wrong type. The
        // std::runtime_error thrown by the drawing code passes through unchanged.
        throw std::runtime_error("book source '" + sourcePath + "': " + e.what());
    }
    // A misspelt name is an error here; otherwise it would just yield a book with fewer targets.
    for (const auto& name : only) {
        if (!book.Find(name)) throw std::runtime_error("book has no target '" + name + "'");
    }
    return book;
}

std::string Book::DefaultSource() {
    // The source folder is a macro compiled in, not looked up at run time.
    return std::string(STARORCHARD_SOURCE_DIR) + "/assets/book/book.json";
}

// Returns null for an unknown name and the first match for a repeated one. The pointer refers into
// the book, so it must not outlive it.
const PrintedTarget* Book::Find(std::string_view name) const {
    for (const auto& t : targets_)
        if (t.name == name) return &t;
    return nullptr;
}

// For callers that need the target to exist: it throws where Find returns null.
const PrintedTarget& Book::Get(std::string_view name) const {
    const PrintedTarget* t = Find(name);
    if (!t) throw std::runtime_error("book has no target '" + std::string(name) + "'");
    return *t;
}

void Crayon(cv::Mat& picture, const PrintedTarget& page, int strokes, cv::RNG& rng,
            const std::function<cv::Scalar(int)>& colour) {
    // The box around the zeros of the mask, which is the colouring area. `picture` must have the
    // mask's size, since the mask selects its pixels below.
    const cv::Rect inside = cv::boundingRect(page.stableMask == 0);
    for (int k = 0; k < strokes; ++k) {
        cv::Mat layer = picture.clone();
        const cv::Scalar c = colour(k);
        std::vector<cv::Point> path;
        cv::Point p(inside.x + rng.uniform(0, inside.width), inside.y + rng.uniform(0, inside.height));
        for (int j = 0; j < 6; ++j) {
            path.push_back(p);
            // Each step covers at most a sixth of the area per axis. The path may still leave the
            // area, and the masked copy at the end cuts it off there.
            p += cv::Point(rng.uniform(-inside.width / 6, inside.width / 6),
                           rng.uniform(-inside.height / 6, inside.height / 6));
        }
        // At least 3 pixels wide; a picture 1200 pixels wide gets 20.
        cv::polylines(layer, path, false, c, std::max(3, picture.cols / 60), cv::LINE_AA);
        // Where the stroke did not paint, both images are equal and the blend changes nothing.
        // Where it did, a quarter of the old value shows through: 40 over 200 gives 80.
        cv::addWeighted(layer, 0.75, picture, 0.25, 0, layer);
        // Written back before the next stroke, so later strokes mix with earlier ones. The print
        // outside the colouring area stays as it was.
        layer.copyTo(picture, page.stableMask == 0);
    }
}

}  // namespace bookart
