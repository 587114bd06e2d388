/*
 * Builds a relief model in JSON and a set of sprite PNGs for each page named in the show file.
 * WriteShowContent finds the matching book page and hands it to Model and Sprites, which both read
 * its shapes through ShapesOf, so model and cut-out follow the same outlines. Those outlines use
 * page coordinates with v up; AddRelief raises them into vertices and triangles, and AnimalCutout
 * maps them back to pixels. ShapesOf also fixes the winding to counter-clockwise, which EarClip
 * and AddRelief depend on.
 */
#include "tools/make-pages/ShowArt.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <stdexcept>
#include <vector>

namespace showart {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;
using ojson = nlohmann::ordered_json;

constexpr double kPi = 3.14159265358979323846;
// Where the drawing area sits on a square page, as a fraction of the page side: the printed frame
// band is 0.16 of the side on every edge (as the book is drawn).
constexpr double kBand = 0.16;
constexpr double kArea = 1.0 - 2.0 * kBand;
// Relief heights in page units (a page is 1 x 1).
constexpr double kBaseHeight = 0.02;
// Added once per position in the shape list, so overlapping shapes do not share a top height: the
// first edge is at 0.02 and the sixth at 0.05.
constexpr double kLayerStep = 0.006;
// Rise of a dome as a share of the shape's radius: a radius of 0.1 lifts the centre by 0.035.
constexpr double kDome = 0.35;

struct Point {
    double u = 0, v = 0;  // page coordinates, v up, 0..1
};

// As filled by ShapesOf, the outline has at least three points and runs counter-clockwise with v
// up, so the area is not negative. The last point joins the first.
struct Shape {
    std::vector<Point> outline;  // closed
    bool convex = true;
    double area = 0;
    Point centre;
    double radius = 0;  // smaller half-axis for domes; 0 for flat tops
};

// Maps drawing coordinates (0 to 1, y down) into the framed area and flips the vertical axis. (0,
// 0) becomes (0.16, 0.84), and the middle (0.5, 0.5) stays where it is.
Point ToPage(double x, double y) {
    return {kBand + kArea * x, 1.0 - (kBand + kArea * y)};
}

// The tilt is applied while y still points down, so positive degrees turn clockwise on the page.
// The points come out clockwise once v points up; ShapesOf reverses them.
std::vector<Point> Ellipse(double cx, double cy, double rx, double ry, double degrees, int segments) {
    std::vector<Point> pts;
    const double a = degrees * kPi / 180.0;
    for (int i = 0; i < segments; ++i) {
        const double t = 2 * kPi * i / segments;
        const double x = rx * std::cos(t), y = ry * std::sin(t);
        pts.push_back(ToPage(cx + x * std::cos(a) - y * std::sin(a), cy + x * std::sin(a) + y * std::cos(a)));
    }
    return pts;
}

// Shoelace formula: positive for counter-clockwise outlines with v up, negative for clockwise
// ones. The modulo adds the closing edge from the last point to the first.
double SignedArea(const std::vector<Point>& p) {
    double s = 0;
    for (std::size_t i = 0; i < p.size(); ++i) {
        const Point& a = p[i];
        const Point& b = p[(i + 1) % p.size()];
        s += a.u * b.v - b.u * a.v;
    }
    return s / 2;
}

std::vector<Shape> ShapesOf(const json& page) {
    std::vector<Shape> shapes;
    for (const json& s : page.at("shapes")) {
        const std::string kind = s.at(0).get<std::string>();
        const auto num = [&](std::size_t i) { return s.at(i).get<double>(); };
        Shape shape;
        if (kind == "e") {
            shape.outline = Ellipse(num(1), num(2), num(3), num(4), num(5), 40);
            // Scaled by kArea because the source radius is in drawing coordinates while heights
            // are in page units: 0.1 becomes 0.068.
            shape.radius = std::min(num(3), num(4)) * kArea;
        } else if (kind == "c" || kind == "d") {
            // The two kinds differ only in segment count: "d" is drawn with 12 sides, "c" with 40.
            shape.outline = Ellipse(num(1), num(2), num(3), num(3), 0, kind == "d" ? 12 : 40);
            shape.radius = num(3) * kArea;
        } else if (kind == "p") {
            std::size_t end = s.size();
            // A trailing string is not a coordinate and is left out. An entry of 8 items ending in
            // a string stops at 7, so the pairs start at 1, 3 and 5.
            if (s.back().is_string()) --end;
            for (std::size_t i = 1; i + 1 < end; i += 2) shape.outline.push_back(ToPage(num(i), num(i + 1)));
            shape.convex = false;
        } else {
            continue;  // open lines are ink only
        }
        if (shape.outline.size() < 3) continue;
        if (SignedArea(shape.outline) < 0) std::reverse(shape.outline.begin(), shape.outline.end());
        shape.area = SignedArea(shape.outline);
        for (const Point& p : shape.outline) {
            // This is the mean of the corner points, not the centre of the area, so closely spaced
            // points on one side of a polygon pull it that way.
            shape.centre.u += p.u / shape.outline.size();
            shape.centre.v += p.v / shape.outline.size();
        }
        shapes.push_back(std::move(shape));
    }
    // Model dereferences the largest shape without a check, so an empty list must not get past
    // this point.
    if (shapes.empty())
        throw std::runtime_error(page.at("name").get<std::string>() + ": no shapes for a model");
    return shapes;
}

// Ear clipping of a counter-clockwise simple polygon: indices into it.
std::vector<int> EarClip(const std::vector<Point>& p) {
    // Indices of the corners not yet cut off, in outline order. Each round removes one, so a clean
    // outline of 5 points ends in 3 triangles, or 9 indices.
    std::vector<int> left(p.size());
    for (std::size_t i = 0; i < p.size(); ++i) left[i] = static_cast<int>(i);
    std::vector<int> out;
    const auto cross = [](Point a, Point b, Point c) {
        return (b.u - a.u) * (c.v - a.v) - (b.v - a.v) * (c.u - a.u);
    };
    int guard = 0;
    while (left.size() > 3 && guard++ < 10000) {
        bool cut = false;
        for (std::size_t i = 0; i < left.size(); ++i) {
            const int a = left[(i + left.size() - 1) % left.size()], b = left[i],
                      c = left[(i + 1) % left.size()];
            // Only a left turn can be an ear; at a hollow or straight corner the triangle would
            // lie outside the outline or have no area.
            if (cross(p[a], p[b], p[c]) <= 0) continue;
            bool inside = false;
            for (int k : left) {
                if (k == a || k == b || k == c) continue;
                // The tests are strict, so a corner lying exactly on the triangle's edge does not
                // block the cut.
                if (cross(p[a], p[b], p[k]) > 0 && cross(p[b], p[c], p[k]) > 0 &&
                    cross(p[c], p[a], p[k]) > 0) {
                    inside = true;
                    break;
                }
            }
            if (inside) continue;
            out.insert(out.end(), {a, b, c});
            left.erase(left.begin() + static_cast<long>(i));
            cut = true;
            // The erase changes the neighbours of the remaining corners, so the search starts over
            // instead of going on with a stale position.
            break;
        }
        if (!cut) break;  // degenerate: what is left is dropped
    }
    if (left.size() == 3) out.insert(out.end(), {left[0], left[1], left[2]});
    return out;
}

// Flat arrays for the JSON: three positions and two uvs per vertex, three vertex indices per
// triangle. Positions are relative to the pivot.
struct Part {
    std::string name;
    double pivot[3] = {0, 0, 0};
    std::vector<double> positions, uvs;
    std::vector<int> triangles;
};

// One shape raised into a relief: walls from the page up to its top, a domed or flat top.
void AddRelief(Part& part, const Shape& shape, double top) {
    // Puts the page flat in x and z with its middle at the origin, and height in y. The returned
    // index is derived from uvs, so the uvs have to be appended first: 8 numbers mean the newest
    // vertex is 3. The uvs stay in page coordinates, unaffected by the pivot.
    const auto vertex = [&](Point p, double height) {
        part.positions.insert(part.positions.end(),
                              {p.u - 0.5 - part.pivot[0], height - part.pivot[1], p.v - 0.5 - part.pivot[2]});
        part.uvs.insert(part.uvs.end(), {p.u, p.v});
        return static_cast<int>(part.uvs.size() / 2 - 1);
    };
    const std::size_t n = shape.outline.size();
    std::vector<int> ring, floor;
    for (const Point& p : shape.outline) {
        floor.push_back(vertex(p, 0.0));
        ring.push_back(vertex(p, top));
    }
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t j = (i + 1) % n;
        // Two triangles per outline edge, ordered so that the cross product of their sides points
        // outwards. That holds only for a counter-clockwise outline. Lower and upper vertices
        // share their uvs, so a wall repeats the page colour along the outline.
        part.triangles.insert(part.triangles.end(),
                              {floor[i], ring[i], ring[j], floor[i], ring[j], floor[j]});
    }
    if (shape.convex) {
        const int centre = vertex(shape.centre, top + kDome * shape.radius);
        // A fan from the raised centre to the rim. The rim points are taken in reverse because v
        // becomes z, which makes the reversed order the one that faces up.
        for (std::size_t i = 0; i < n; ++i)
            part.triangles.insert(part.triangles.end(), {centre, ring[(i + 1) % n], ring[i]});
    } else {
        const auto ears = EarClip(shape.outline);
        // The last two corners of each ear are swapped for the same reason as in the fan: it makes
        // the flat top face up.
        for (std::size_t i = 0; i + 2 < ears.size(); i += 3)
            part.triangles.insert(part.triangles.end(),
                                  {ring[ears[i]], ring[ears[i + 2]], ring[ears[i + 1]]});
    }
}

// The largest shape is the body; shapes well above it form the head, well below it the feet.
ojson Model(const json& page) {
    const std::vector<Shape> shapes = ShapesOf(page);
    const auto body = std::max_element(shapes.begin(), shapes.end(),
                                       [](const Shape& a, const Shape& b) { return a.area < b.area; });
    // Radius of a circle with the body's area, used as a yardstick so the limits below follow the
    // animal's size. An area of 0.0314 gives about 0.1, so a shape is head from 0.045 above the
    // body's centre and feet from 0.06 below it.
    const double reach = std::sqrt(body->area / kPi);
    std::vector<Part> parts(3);
    parts[0].name = "body";
    parts[1].name = "head";
    parts[2].name = "feet";
    std::vector<std::vector<std::size_t>> members(3);
    for (std::size_t i = 0; i < shapes.size(); ++i) {
        const double dv = shapes[i].centre.v - body->centre.v;
        // Compares addresses, not areas, so a second shape as large as the body is still sorted by
        // its position.
        const std::size_t group = &shapes[i] == &*body ? 0
                                  : dv > 0.45 * reach  ? 1
                                  : dv < -0.6 * reach  ? 2
                                                       : 0;
        members[group].push_back(i);
    }
    ojson model;
    model["id"] = page.at("name");
    model["parts"] = ojson::array();
    for (std::size_t g = 0; g < parts.size(); ++g) {
        // A page without shapes high or low enough yields fewer parts. The body always holds at
        // least its own shape.
        if (members[g].empty()) continue;
        Part& part = parts[g];
        // Pivot: the group's centre, on the page, on the side towards the body.
        double u = 0, v = 0, lo = 1, hi = 0;
        for (std::size_t i : members[g]) {
            u += shapes[i].centre.u / members[g].size();
            v += shapes[i].centre.v / members[g].size();
            for (const Point& p : shapes[i].outline) {
                lo = std::min(lo, p.v);
                hi = std::max(hi, p.v);
            }
        }
        // The head turns about its lowest edge and the feet about their highest, where each faces
        // the body; the body uses its mean centre.
        const double pv = g == 1 ? lo : g == 2 ? hi : v;
        // Must be set before AddRelief, which subtracts the pivot from each vertex. The middle
        // component stays 0, so pivots lie on the page.
        part.pivot[0] = u - 0.5;
        part.pivot[2] = pv - 0.5;
        for (std::size_t i : members[g])
            AddRelief(part, shapes[i], kBaseHeight + kLayerStep * static_cast<double>(i));
        ojson p;
        p["name"] = part.name;
        p["pivot"] = {part.pivot[0], part.pivot[1], part.pivot[2]};
        ojson pos = ojson::array(), uv = ojson::array();
        // Five decimals keep the JSON short, with an error of at most 0.000005 of a page side.
        for (double x : part.positions) pos.push_back(std::round(x * 1e5) / 1e5);
        for (double x : part.uvs) uv.push_back(std::round(x * 1e5) / 1e5);
        p["positions"] = pos;
        p["uvs"] = uv;
        p["triangles"] = part.triangles;
        model["parts"].push_back(p);
    }
    return model;
}

cv::Scalar Colour(const std::string& text) {
    if (text.size() != 7 || text[0] != '#') throw std::runtime_error("bad colour '" + text + "'");
    const auto v = std::stoul(text.substr(1), nullptr, 16);
    return cv::Scalar(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF, 255);
}

void Write(const fs::path& path, const cv::Mat& img) {
    fs::create_directories(path.parent_path());
    const fs::path tmp = path.string() + ".tmp.png";
    if (!cv::imwrite(tmp.string(), img)) throw std::runtime_error("cannot write " + tmp.string());
    fs::rename(tmp, path);
}

void WriteText(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    const fs::path tmp = path.string() + ".tmp";
    // The temporary stream closes at the end of this statement, so the text is complete on disk
    // before the rename.
    std::ofstream(tmp) << text;
    fs::rename(tmp, path);
}

// Text centred in a box, as large as fits.
void CentredText(cv::Mat& img, const std::string& text, cv::Rect box, cv::Scalar colour) {
    const int font = cv::FONT_HERSHEY_DUPLEX;
    int base = 0;
    const cv::Size unit = cv::getTextSize(text, font, 1.0, 2, &base);
    // Measures at scale 1 and takes the tighter of the two limits. Text of 200 by 22 in a 480 by
    // 100 box may grow 2.16 times by width and 3.18 by height, so it gets 2.16 and a stroke of 4.
    const double scale = std::min(box.width * 0.9 / unit.width, box.height * 0.7 / unit.height);
    const int thickness = std::max(1, static_cast<int>(std::lround(scale * 2)));
    // Measured again because the stroke is rounded and affects the extent, so scaling the first
    // result would be slightly off centre.
    const cv::Size size = cv::getTextSize(text, font, scale, thickness, &base);
    const cv::Point at(box.x + (box.width - size.width) / 2, box.y + (box.height + size.height) / 2);
    cv::putText(img, text, at, font, scale, colour, thickness, cv::LINE_AA);
}

// The coloured animal cut out of the coloured page (alpha outside its shapes), at most `side` pixels.
cv::Mat AnimalCutout(const bookart::PrintedTarget& target, const std::vector<Shape>& shapes, int side) {
    const cv::Mat& page = target.colored;
    cv::Mat mask(page.size(), CV_8U, cv::Scalar(0));
    for (const Shape& s : shapes) {
        std::vector<cv::Point> pts;
        for (const Point& p : s.outline)
            pts.emplace_back(static_cast<int>(std::lround(p.u * page.cols)),
                             static_cast<int>(std::lround((1.0 - p.v) * page.rows)));
        // Each shape is filled in its own call: passed together, overlapping outlines would cancel
        // out and leave holes in the mask.
        cv::fillPoly(mask, std::vector<std::vector<cv::Point>>{pts}, cv::Scalar(255), cv::LINE_AA);
    }
    // Grows the mask by 3 pixels on each side, so a narrow strip of the page around the outlines
    // stays in the picture.
    cv::dilate(mask, mask, cv::getStructuringElement(cv::MORPH_ELLIPSE, {7, 7}));
    const cv::Rect box = cv::boundingRect(mask) & cv::Rect(0, 0, page.cols, page.rows);
    cv::Mat bgra;
    cv::cvtColor(page(box), bgra, cv::COLOR_BGR2BGRA);
    std::vector<cv::Mat> channels;
    cv::split(bgra, channels);
    // The mask replaces the opaque alpha from the conversion. It is cut with the same box as the
    // page, since merge needs channels of equal size.
    channels[3] = mask(box).clone();
    cv::merge(channels, bgra);
    // The longer side becomes exactly the requested length and the proportions stay: a box of 800
    // by 400 with side 256 is scaled by 0.32 to 256 by 128.
    const double scale = static_cast<double>(side) / std::max(box.width, box.height);
    cv::Mat out;
    cv::resize(bgra, out, {}, scale, scale, cv::INTER_AREA);
    return out;
}

// Blends a picture into the centre of another. Nothing is clipped, so the picture must not be
// larger than the target in either direction, and both must have four 8-bit channels.
void Paste(cv::Mat& onto, const cv::Mat& picture) {
    const cv::Rect at((onto.cols - picture.cols) / 2, (onto.rows - picture.rows) / 2, picture.cols,
                      picture.rows);
    for (int y = 0; y < picture.rows; ++y) {
        for (int x = 0; x < picture.cols; ++x) {
            const cv::Vec4b src = picture.at<cv::Vec4b>(y, x);
            cv::Vec4b& dst = onto.at<cv::Vec4b>(at.y + y, at.x + x);
            const double a = src[3] / 255.0;
            // Mixes by the source's alpha: 200 over 100 with alpha 51 gives 120. Alpha itself
            // takes the larger value, so pasting never makes the target more transparent.
            for (int c = 0; c < 3; ++c)
                dst[c] = static_cast<uchar>(std::lround(src[c] * a + dst[c] * (1 - a)));
            dst[3] = std::max(dst[3], src[3]);
        }
    }
}

void Sprites(const json& page, const json& entry, const bookart::PrintedTarget& target, const fs::path& dir) {
    const std::string id = entry.at("id");
    const cv::Scalar banner = Colour(entry.at("banner"));
    const cv::Scalar ink(40, 40, 40, 255), white(255, 255, 255, 255);
    const std::string title = page.at("title");
    const std::vector<Shape> shapes = ShapesOf(page);

    cv::Mat name(112, 320, CV_8UC4, cv::Scalar(0, 0, 0, 0));
    cv::rectangle(name, {8, 8, 304, 96}, banner, cv::FILLED, cv::LINE_AA);
    cv::circle(name, {8, 56}, 48, banner, cv::FILLED, cv::LINE_AA);
    cv::circle(name, {312, 56}, 48, banner, cv::FILLED, cv::LINE_AA);
    cv::resize(name, name, {320, 112});
    CentredText(name, title, {24, 8, 272, 96}, white);
    Write(dir / (id + "-name.png"), name);

    const cv::Mat animal = AnimalCutout(target, shapes, 256);
    Write(dir / (id + "-animal.png"), animal);

    cv::Mat button(128, 128, CV_8UC4, cv::Scalar(0, 0, 0, 0));
    cv::circle(button, {64, 64}, 62, banner, cv::FILLED, cv::LINE_AA);
    // The white disc leaves an 8 pixel ring of the banner colour around it.
    cv::circle(button, {64, 64}, 54, white, cv::FILLED, cv::LINE_AA);
    cv::Mat small;
    // The longer side becomes 88, which leaves a margin of 20 in the 128 pixel button and meets
    // the size limit of Paste.
    cv::resize(animal, small, {}, 88.0 / std::max(animal.cols, animal.rows),
               88.0 / std::max(animal.cols, animal.rows), cv::INTER_AREA);
    Paste(button, small);
    Write(dir / (id + "-button.png"), button);

    cv::Mat label(100, 480, CV_8UC4, cv::Scalar(0, 0, 0, 0));
    CentredText(label, title, {0, 0, 480, 100}, ink);
    Write(dir / (id + "-title.png"), label);

    cv::Mat txt(100, 480, CV_8UC4, cv::Scalar(0, 0, 0, 0));
    cv::rectangle(txt, {4, 4, 472, 92}, banner, 4, cv::LINE_AA);
    const int number = page.value("number", 0);
    // Pads to two digits: 7 gives "PAGE 07", 12 gives "PAGE 12". A page without a number shows as
    // 00.
    CentredText(txt, std::string("PAGE ") + (number < 10 ? "0" : "") + std::to_string(number),
                {0, 0, 480, 100}, ink);
    Write(dir / (id + "-txt.png"), txt);

    // A paw print: a pad and four toes.
    cv::Mat foot(160, 160, CV_8UC4, cv::Scalar(0, 0, 0, 0));
    cv::ellipse(foot, {80, 100}, {38, 32}, 0, 0, 360, banner, cv::FILLED, cv::LINE_AA);
    for (int i = 0; i < 4; ++i) {
        // Runs from 207 to about 333 degrees in steps of about 42, even on both sides of 270,
        // which is straight up since y points down. The toes therefore fan out above the pad.
        const double a = kPi * (1.15 + 0.233 * i);
        cv::circle(foot, {80 + static_cast<int>(58 * std::cos(a)), 100 + static_cast<int>(62 * std::sin(a))},
                   15, banner, cv::FILLED, cv::LINE_AA);
    }
    Write(dir / (id + "-foot.png"), foot);
}

json Parse(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot open '" + path + "'");
    try {
        return json::parse(in);
    } catch (const json::exception& e) {
        // Turns the library's exception into a std::runtime_error that names the file, which the
        // parser cannot know because it sees only a stream.
        throw std::runtime_error("'" + path + "' is not valid JSON: " + e.what());
    }
}

}  // namespace

void WriteShowContent(const bookart::Book& book, const std::string& bookSource, const std::string& showSource,
                      const fs::path& out) {
    const json pages = Parse(bookSource).at("pages");
    const json show = Parse(showSource);
    for (const json& entry : show.at("pages")) {
        const std::string id = entry.at("id");
        const auto page =
            std::find_if(pages.begin(), pages.end(), [&](const json& p) { return p.at("name") == id; });
        // Entries are handled one by one, so an unknown name stops the run with the files of
        // earlier entries already written.
        if (page == pages.end())
            throw std::runtime_error("show.json names '" + id + "', which the book has not");
        // The model is built in full before WriteText opens anything, so a page without usable
        // shapes throws without touching its old model file.
        WriteText(out / "models" / (id + ".json"), Model(*page).dump() + "\n");
        Sprites(*page, entry, book.Get(id), out / "sprites");
    }
}

}  // namespace showart
