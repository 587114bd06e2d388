#include "platform/ar/OutlineFinder.h"

#include <algorithm>
#include <cmath>
#include <opencv2/imgproc.hpp>

#include "platform/ar/QuadCheck.h"

namespace platform::ar {
namespace {

// The coarse scale: a 15 px smear or a sigma 3 blur at 640 x 480 is a pixel or two here.
constexpr double kLongSide = 320;

// Grey level below which the given share of the pixels lies.
int Percentile(const cv::Mat& hist, double total, double share) {
    double sum = 0;
    for (int i = 0; i < 256; ++i) {
        sum += hist.at<float>(i);
        if (sum >= share * total) return i;
    }
    return 255;
}

// A side's line fitted to the outline's points near it, leaving out the rounded ends.
bool FitSide(const std::vector<cv::Point>& contour, cv::Point2f a, cv::Point2f b, cv::Vec4f& line) {
    const cv::Point2f d = b - a;
    const float length = std::hypot(d.x, d.y);
    if (length < 8) return false;
    const cv::Point2f u = d / length;
    std::vector<cv::Point2f> near;
    for (const auto& p : contour) {
        const cv::Point2f q = cv::Point2f(p) - a;
        const float along = q.dot(u);
        const float across = std::abs(q.x * u.y - q.y * u.x);
        if (along > 0.12f * length && along < 0.88f * length && across < 2.5f) near.push_back(p);
    }
    if (near.size() < 6) return false;
    cv::fitLine(near, line, cv::DIST_HUBER, 0, 0.01, 0.01);
    return true;
}

bool Intersect(const cv::Vec4f& l1, const cv::Vec4f& l2, cv::Point2f& at) {
    const double det = static_cast<double>(l1[0]) * l2[1] - static_cast<double>(l1[1]) * l2[0];
    if (std::abs(det) < 1e-3) return false;
    const double dx = l2[2] - l1[2], dy = l2[3] - l1[3];
    const double t = (dx * l2[1] - dy * l2[0]) / det;
    at = {static_cast<float>(l1[2] + t * l1[0]), static_cast<float>(l1[3] + t * l1[1])};
    return true;
}

// A convex outline with four clear corners, as a quadrilateral with refined corners.
bool ToQuad(const std::vector<cv::Point>& contour, double minArea, Quad& quad) {
    const double area = std::abs(cv::contourArea(contour));
    if (area < minArea) return false;
    std::vector<cv::Point> hull;
    cv::convexHull(contour, hull);
    const double hullArea = cv::contourArea(hull);
    // A sheet with something bright touching it, or a blob: not one clean outline.
    if (hullArea <= 0 || area < 0.6 * hullArea) return false;
    std::vector<cv::Point> corners;
    const double perimeter = cv::arcLength(hull, true);
    for (double share : {0.02, 0.035, 0.05}) {
        cv::approxPolyDP(hull, corners, share * perimeter, true);
        if (corners.size() <= 4) break;
    }
    if (corners.size() != 4) return false;
    // The four corners must hold nearly all of the outline: a pentagon cut to four is no sheet.
    if (std::abs(cv::contourArea(corners)) < 0.85 * hullArea) return false;
    std::array<cv::Vec4f, 4> sides;
    bool fitted = true;
    for (int i = 0; i < 4 && fitted; ++i)
        fitted = FitSide(contour, corners[i], corners[(i + 1) % 4], sides[i]);
    for (int i = 0; i < 4; ++i) {
        cv::Point2f at = corners[i];
        cv::Point2f refined;
        // Corner i joins the side before it and the side after it.
        if (fitted && Intersect(sides[(i + 3) % 4], sides[i], refined) && cv::norm(refined - at) < 8)
            at = refined;
        quad[i] = at;
    }
    if (QuadCheck::Area(quad) < 0) std::reverse(quad.begin(), quad.end());
    return true;
}

// A straight edge at the coarse scale.
struct Segment {
    cv::Point2f a, b;
    float length;
};

struct End {
    std::size_t segment;
    int end;  // 0: a, 1: b
    cv::Point2f corner;
};

// Where the lines of two segments meet, when that is near one end of each: a corner they make.
bool CornerAt(const Segment& s, int se, const Segment& t, int te, cv::Point2f& at) {
    const cv::Point2f ds = (s.b - s.a) / s.length, dt = (t.b - t.a) / t.length;
    const double cross = static_cast<double>(ds.x) * dt.y - static_cast<double>(ds.y) * dt.x;
    // Sides of a sheet, even seen steeply, meet at more than about 25 degrees.
    if (std::abs(cross) < 0.42) return false;
    const cv::Point2f w = t.a - s.a;
    const double u = (static_cast<double>(w.x) * dt.y - static_cast<double>(w.y) * dt.x) / cross;
    const double v = (static_cast<double>(w.x) * ds.y - static_cast<double>(w.y) * ds.x) / cross;
    auto nearEnd = [](double along, float length, int end) {
        // Blur rounds a corner off, so a side's edge may stop short of it.
        const double reach = 10 + 0.8 * length;
        return end == 0 ? along > -reach && along < 0.25 * length
                        : along < length + reach && along > 0.75 * length;
    };
    if (!nearEnd(u, s.length, se) || !nearEnd(v, t.length, te)) return false;
    at = s.a + static_cast<float>(u) * ds;
    return true;
}

// Share of a quadrilateral's perimeter that runs along edges.
double Support(const Quad& q, const cv::Mat& edges) {
    int on = 0, all = 0;
    for (int i = 0; i < 4; ++i) {
        const cv::Point2f a = q[i], b = q[(i + 1) % 4];
        const int steps = std::max(2, static_cast<int>(cv::norm(b - a) / 2));
        for (int k = 1; k < steps; ++k) {
            const cv::Point2f p = a + (b - a) * (static_cast<float>(k) / steps);
            const int x = static_cast<int>(std::lround(p.x)), y = static_cast<int>(std::lround(p.y));
            ++all;
            if (x >= 0 && y >= 0 && x < edges.cols && y < edges.rows && edges.at<uchar>(y, x)) ++on;
        }
    }
    return all ? static_cast<double>(on) / all : 0;
}

bool Convex(const Quad& q) {
    for (int i = 0; i < 4; ++i) {
        const cv::Point2f e1 = q[(i + 1) % 4] - q[i], e2 = q[(i + 2) % 4] - q[(i + 1) % 4];
        if (e1.x * e2.y - e1.y * e2.x <= 0) return false;
    }
    return true;
}

// Quadrilaterals whose four sides lie on long straight edges meeting near their ends: a sheet
// against clutter, where no threshold separates it cleanly, still has four straight sides.
void QuadsFromLines(const cv::Mat& small, int low, int high, double minArea,
                    std::vector<std::pair<double, Quad>>& quads) {
    cv::Mat stretched;
    const double span = std::max(1, high - low);
    small.convertTo(stretched, CV_8U, 255.0 / span, -low * 255.0 / span);
    cv::Mat edges;
    cv::Canny(stretched, edges, 40, 100, 3, true);
    std::vector<cv::Vec4i> lines;
    cv::HoughLinesP(edges, lines, 1, CV_PI / 180, 20, 20, 3);
    std::vector<Segment> segments;
    for (const auto& l : lines) {
        const cv::Point2f a(static_cast<float>(l[0]), static_cast<float>(l[1]));
        const cv::Point2f b(static_cast<float>(l[2]), static_cast<float>(l[3]));
        segments.push_back({a, b, static_cast<float>(cv::norm(b - a))});
    }
    std::stable_sort(segments.begin(), segments.end(),
                     [](const Segment& x, const Segment& y) { return x.length > y.length; });
    // A side broken up by print or by light along it is one side: collinear pieces are joined.
    std::vector<Segment> joined;
    std::vector<bool> used(segments.size(), false);
    for (std::size_t i = 0; i < segments.size(); ++i) {
        if (used[i] || segments[i].length < 1) continue;
        Segment s = segments[i];
        for (bool grew = true; grew;) {
            grew = false;
            const cv::Point2f d = (s.b - s.a) / s.length;
            for (std::size_t j = i + 1; j < segments.size(); ++j) {
                if (used[j]) continue;
                const Segment& t = segments[j];
                auto off = [&](cv::Point2f p) { return std::abs((p - s.a).x * d.y - (p - s.a).y * d.x); };
                if (off(t.a) > 2 || off(t.b) > 2) continue;
                const float ta = (t.a - s.a).dot(d), tb = (t.b - s.a).dot(d);
                const float lo = std::min(ta, tb), hi = std::max(ta, tb);
                if (lo > s.length + 20 || hi < -20) continue;
                const float from = std::min(0.f, lo), to = std::max(s.length, hi);
                const cv::Point2f a = s.a + from * d;
                s = {a, s.a + to * d, to - from};
                used[j] = true;
                grew = true;
            }
        }
        joined.push_back(s);
    }
    segments = std::move(joined);
    std::stable_sort(segments.begin(), segments.end(),
                     [](const Segment& x, const Segment& y) { return x.length > y.length; });
    if (segments.size() > 40) segments.resize(40);
    std::vector<std::vector<End>> corners(2 * segments.size());
    for (std::size_t i = 0; i < segments.size(); ++i) {
        for (std::size_t j = 0; j < segments.size(); ++j) {
            if (i == j) continue;
            for (int ei = 0; ei < 2; ++ei) {
                for (int ej = 0; ej < 2; ++ej) {
                    cv::Point2f at;
                    if (CornerAt(segments[i], ei, segments[j], ej, at))
                        corners[2 * i + ei].push_back({j, ej, at});
                }
            }
        }
    }
    // Each end keeps its closest few corners: enough for a sheet, and the search stays small.
    constexpr std::size_t kCornersPerEnd = 4;
    for (std::size_t e = 0; e < corners.size(); ++e) {
        const Segment& s = segments[e / 2];
        const cv::Point2f end = e % 2 ? s.b : s.a;
        auto& list = corners[e];
        std::stable_sort(list.begin(), list.end(), [&](const End& x, const End& y) {
            return cv::norm(x.corner - end) < cv::norm(y.corner - end);
        });
        if (list.size() > kCornersPerEnd) list.resize(kCornersPerEnd);
    }
    cv::Mat near;
    cv::dilate(edges, near, cv::Mat());
    std::vector<std::pair<double, Quad>> found;
    // Around four sides: from a segment's end b to the next segment, leaving it by its other end.
    for (std::size_t s0 = 0; s0 < segments.size(); ++s0) {
        for (const End& c1 : corners[2 * s0 + 1]) {
            for (const End& c2 : corners[2 * c1.segment + (1 - c1.end)]) {
                if (c2.segment == s0) continue;
                for (const End& c3 : corners[2 * c2.segment + (1 - c2.end)]) {
                    if (c3.segment == s0 || c3.segment == c1.segment) continue;
                    for (const End& c4 : corners[2 * c3.segment + (1 - c3.end)]) {
                        if (c4.segment != s0 || c4.end != 0) continue;
                        Quad q{c1.corner, c2.corner, c3.corner, c4.corner};
                        if (QuadCheck::Area(q) < 0) std::reverse(q.begin(), q.end());
                        if (!Convex(q) || QuadCheck::Area(q) < minArea) continue;
                        const double support = Support(q, near);
                        if (support >= 0.7) found.emplace_back(support, q);
                    }
                }
            }
        }
    }
    quads.insert(quads.end(), found.begin(), found.end());
}

}  // namespace

std::vector<Quad> OutlineFinder::Find(const cv::Mat& grey, double minAreaFraction, std::size_t maxQuads) {
    std::vector<Quad> out;
    if (grey.empty() || grey.type() != CV_8UC1 || maxQuads == 0) return out;
    const double scale = std::min(1.0, kLongSide / std::max(grey.cols, grey.rows));
    cv::Mat small;
    if (scale < 1.0) {
        cv::resize(grey, small,
                   cv::Size(std::max(1, static_cast<int>(std::lround(grey.cols * scale))),
                            std::max(1, static_cast<int>(std::lround(grey.rows * scale)))),
                   0, 0, cv::INTER_AREA);
    } else {
        small = grey.clone();
    }
    if (small.cols < 16 || small.rows < 16) return out;
    cv::GaussianBlur(small, small, cv::Size(0, 0), 1.0);
    const double sx = static_cast<double>(small.cols) / grey.cols;
    const double sy = static_cast<double>(small.rows) / grey.rows;

    cv::Mat hist;
    const int channels[] = {0};
    const int bins[] = {256};
    const float range[] = {0, 256};
    const float* ranges[] = {range};
    cv::calcHist(&small, 1, channels, cv::Mat(), hist, 1, bins, ranges);
    const double total = static_cast<double>(small.total());
    const int median = Percentile(hist, total, 0.5);
    const int bright = Percentile(hist, total, 0.995);
    if (bright - median < 8) return out;
    // Paper is among the brightest things in view; where exactly its edge crosses depends on light
    // and contrast, so a few levels between the middle and the brightest are tried.
    std::vector<double> levels;
    for (double f : {0.3, 0.5, 0.7}) levels.push_back(median + f * (bright - median));

    const double minArea = minAreaFraction * small.cols * small.rows;
    const cv::Mat close = cv::getStructuringElement(cv::MORPH_ELLIPSE, {9, 9});
    const cv::Mat open = cv::getStructuringElement(cv::MORPH_RECT, {3, 3});
    // Ranked by how much of the outline runs along edges.
    std::vector<std::pair<double, Quad>> quads;
    QuadsFromLines(small, Percentile(hist, total, 0.01), Percentile(hist, total, 0.99), minArea, quads);
    cv::Mat edges;
    cv::Canny(small, edges, 20, 60, 3, true);
    cv::dilate(edges, edges, cv::Mat());
    for (double level : levels) {
        cv::Mat mask = small > level;
        // A sheet's margin is thin and its print breaks it up: closed into one region, then thin
        // bridges to bright things that touch the sheet are cut.
        cv::morphologyEx(mask, mask, cv::MORPH_CLOSE, close);
        cv::morphologyEx(mask, mask, cv::MORPH_OPEN, open);
        std::vector<std::vector<cv::Point>> contours;
        std::vector<cv::Vec4i> hierarchy;
        // Outer outlines (sheets) and their holes (a dark printed frame inside a sheet's margin).
        cv::findContours(mask, contours, hierarchy, cv::RETR_CCOMP, cv::CHAIN_APPROX_NONE);
        for (const auto& c : contours) {
            Quad q;
            if (!ToQuad(c, minArea, q)) continue;
            quads.emplace_back(Support(q, edges), q);
        }
    }
    for (auto& [support, q] : quads) {
        for (auto& p : q) {
            p.x = static_cast<float>((p.x + 0.5) / sx - 0.5);
            p.y = static_cast<float>((p.y + 0.5) / sy - 0.5);
        }
    }
    // Well supported first, and of those the largest: a sheet's outline encloses its print's lines.
    for (auto& [support, q] : quads) support = std::floor(support * 10) * 1e7 + QuadCheck::Area(q);
    std::stable_sort(quads.begin(), quads.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    const double same = 0.02 * std::hypot(grey.cols, grey.rows);
    for (const auto& [support, q] : quads) {
        bool known = false;
        for (const auto& k : out) {
            double worst = 0;
            for (int i = 0; i < 4; ++i) {
                double best = 1e300;
                for (int j = 0; j < 4; ++j) best = std::min(best, cv::norm(q[i] - k[j]));
                worst = std::max(worst, best);
            }
            known = known || worst < same;
        }
        if (known) continue;
        out.push_back(q);
        if (out.size() >= maxQuads) break;
    }
    return out;
}

}  // namespace platform::ar
