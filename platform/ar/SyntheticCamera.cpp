/*
 * Renders frames whose sheet positions are known exactly, by warping flat pictures into a
 * background and then degrading the result step by step. Read asks the script for the shot of the
 * current frame index and hands it to Render, which changes no member. Its random numbers come
 * from the seed and the index alone, so with the same background a shot at a given index looks the
 * same each time. CornersOf works out where the corners land with the same geometry as the drawing
 * and has to stay in step with it. Read delivers nothing until Open has succeeded.
 */
#include "platform/ar/SyntheticCamera.h"

#include <cmath>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "platform/ar/SmearKernel.h"

namespace platform::ar {
namespace {

constexpr double kPi = 3.14159265358979323846;

// A three-channel picture comes back as the same cv::Mat, sharing its pixels with the caller's, so
// the result must not be written into in place.
cv::Mat ToBgr(const cv::Mat& image) {
    if (image.channels() == 3) return image;
    cv::Mat bgr;
    cv::cvtColor(image, bgr, image.channels() == 4 ? cv::COLOR_BGRA2BGR : cv::COLOR_GRAY2BGR);
    return bgr;
}

// Blends `layer` over `frame` by `alpha` (8-bit, 255 opaque).
void Composite(cv::Mat& frame, const cv::Mat& layer, const cv::Mat& alpha) {
    for (int y = 0; y < frame.rows; ++y) {
        auto* f = frame.ptr<cv::Vec3b>(y);
        const auto* l = layer.ptr<cv::Vec3b>(y);
        const auto* a = alpha.ptr<uchar>(y);
        for (int x = 0; x < frame.cols; ++x) {
            // Weight 0 leaves the frame pixel alone and 255 gives exactly the layer's value. In
            // between, 127 is added to round to nearest: layer 200 over frame 100 at weight 128
            // gives 38427 / 255, so 150.
            const int w = a[x];
            if (w == 0) continue;
            for (int c = 0; c < 3; ++c)
                f[x][c] = static_cast<uchar>((l[x][c] * w + f[x][c] * (255 - w) + 127) / 255);
        }
    }
}

// A corner level with the camera or behind it has no usable projection: the division by depth
// blows up or flips it. The sheet is centred on its own origin in the plane z = 0, so testing the
// four corners is enough for the whole of it.
bool InFront(const SyntheticTarget& t) {
    const float hw = t.printedSize.width / 2, hh = t.printedSize.height / 2;
    for (const cv::Point3d c : {cv::Point3d(-hw, -hh, 0), cv::Point3d(hw, -hh, 0), cv::Point3d(hw, hh, 0),
                                cv::Point3d(-hw, hh, 0)}) {
        if (t.pose.ToCamera(c).z < 1e-3) return false;
    }
    return true;
}

void DrawSheet(cv::Mat& frame, const CameraIntrinsics& camera, const SyntheticTarget& t,
               const SyntheticConditions& c, cv::RNG& rng) {
    if (t.image.empty() || !InFront(t)) return;
    cv::Mat src = ToBgr(t.image);
    if (c.paper > 0) {
        // Fibres: fine noise, a little stretched along one direction.
        cv::Mat grain(src.size(), CV_16SC3), wide;
        // The grain is signed 16-bit so that it darkens as well as brightens; the sum is clipped
        // to 0..255 only when it goes back to 8 bits.
        rng.fill(grain, cv::RNG::NORMAL, cv::Scalar::all(0), cv::Scalar::all(c.paper));
        cv::GaussianBlur(grain, grain, cv::Size(5, 1), 0.8, 0.3);
        src.convertTo(wide, CV_16SC3);
        wide += grain;
        src = cv::Mat();  // the shot's own picture stays as it is
        wide.convertTo(src, CV_8UC3);
    }
    const cv::Matx33d sheet = TargetGeometry::HomographyFromPose(camera, t.pose, t.printedSize);
    // Pre-shrink a picture much larger than it appears, so the warp does not alias.
    const Quad q = TargetGeometry::ProjectCorners(sheet);
    // The longest edge on screen against the picture's longer side. A 2000 pixel picture shown 500
    // pixels long has scale 0.25 and is averaged down to 0.35 of its size, 700 pixels, which
    // leaves the warp a little detail in hand.
    const double onScreen = std::max(
        {cv::norm(q[1] - q[0]), cv::norm(q[2] - q[1]), cv::norm(q[3] - q[2]), cv::norm(q[0] - q[3])});
    const double scale = onScreen / std::max(src.cols, src.rows);
    if (scale < 0.7) {
        const double s = std::min(1.0, scale * 1.4);
        cv::Mat small;
        cv::resize(src, small,
                   cv::Size(std::max(2, static_cast<int>(src.cols * s)),
                            std::max(2, static_cast<int>(src.rows * s))),
                   0, 0, cv::INTER_AREA);
        src = small;
    }
    // Taken from the size src has now: after the shrink, the original picture's size would put the
    // print in the wrong place.
    const cv::Matx33d m = sheet * TargetGeometry::ImageToSheet(src.size());
    cv::Mat layer, alpha;
    // Replicating the border carries the print's edge colours outwards, so the half-covered pixels
    // along the rim blend with paper and not with black. Where the sheet ends is decided by alpha
    // alone.
    cv::warpPerspective(src, layer, m, frame.size(), cv::INTER_LINEAR, cv::BORDER_REPLICATE);
    // Coverage of each frame pixel by the sheet, with edges about a pixel soft.
    const double coverScale = std::max(onScreen, 2.0) / std::max(src.cols, src.rows);
    // The mask is made about as large as the sheet appears, because the warp's ramp at its border
    // is one mask pixel wide. A mask from a much larger picture would give a ramp of a fraction of
    // a frame pixel, and jagged edges.
    cv::Mat cover(cv::Size(std::max(2, static_cast<int>(std::lround(src.cols * coverScale))),
                           std::max(2, static_cast<int>(std::lround(src.rows * coverScale)))),
                  CV_8U, cv::Scalar(255));
    const cv::Matx33d mc = sheet * TargetGeometry::ImageToSheet(cover.size());
    cv::warpPerspective(cover, alpha, mc, frame.size(), cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar(0));
    if (c.curl > 0) {
        // A bowed sheet: frame points move along the sheet's vertical, more towards its sides.
        const cv::Matx33d toSheet = sheet.inv();
        const cv::Point2f down =
            TargetGeometry::Apply(sheet, {0.5f, 1.0f}) - TargetGeometry::Apply(sheet, {0.5f, 0.0f});
        cv::Mat mapX(frame.size(), CV_32F), mapY(frame.size(), CV_32F);
        for (int y = 0; y < frame.rows; ++y) {
            auto* mx = mapX.ptr<float>(y);
            auto* my = mapY.ptr<float>(y);
            for (int x = 0; x < frame.cols; ++x) {
                const cv::Point2f u =
                    TargetGeometry::Apply(toSheet, {static_cast<float>(x), static_cast<float>(y)});
                const float side = 2 * u.x - 1;
                // The lift is 0 on the sheet's middle line and the full curl at its left and right
                // edges. remap looks up where each output pixel comes from, so adding the lift
                // along `down` moves the print up: with curl 0.05 and a sheet 400 pixels tall, the
                // edges rise by 20 pixels and points halfway out by 5.
                const float lift = static_cast<float>(c.curl) * side * side;
                mx[x] = x + lift * down.x;
                my[x] = y + lift * down.y;
            }
        }
        cv::Mat bent, bentAlpha;
        cv::remap(layer, bent, mapX, mapY, cv::INTER_LINEAR, cv::BORDER_REPLICATE);
        cv::remap(alpha, bentAlpha, mapX, mapY, cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar(0));
        layer = bent;
        alpha = bentAlpha;
    }
    Composite(frame, layer, alpha);
}

// Light that is not even: a falloff towards one corner and a soft shadow band, both multiplying.
void Shade(cv::Mat& frame, const SyntheticConditions& c, cv::RNG& rng) {
    // Leaves before any random number is drawn, so an evenly lit shot takes none from the
    // generator that the later noise also uses.
    if (c.lightFalloff <= 0 && c.shadow <= 0) return;
    const double angle = rng.uniform(0.0, 2 * kPi);
    const cv::Point2d dir(std::cos(angle), std::sin(angle));
    const double offset = rng.uniform(-0.3, 0.3), width = rng.uniform(0.08, 0.2);
    const double shadowAngle = rng.uniform(0.0, 2 * kPi);
    const cv::Point2d across(std::cos(shadowAngle), std::sin(shadowAngle));
    const double half = 0.5 * std::hypot(frame.cols, frame.rows);
    cv::Mat light(frame.size(), CV_32F);
    for (int y = 0; y < frame.rows; ++y) {
        auto* l = light.ptr<float>(y);
        for (int x = 0; x < frame.cols; ++x) {
            // Measured from the frame's centre in half diagonals, so no pixel lies further out
            // than 1 and t stays within 0 .. 1.
            const cv::Point2d p((x - frame.cols / 2.0) / half, (y - frame.rows / 2.0) / half);
            const double t = 0.5 + 0.5 * p.dot(dir);  // 0 .. 1 towards the dark corner
            double v = 1 - c.lightFalloff * t;
            const double d = (p.dot(across) - offset) / width;
            // The logistic factor gives the band one fairly quick edge, and the bell fades it out
            // slowly on the other side. With shadow 0.4 the light is cut to 0.8 at d = 0 and to
            // about 0.73 at d = 2.
            v *= 1 - c.shadow / (1 + std::exp(-3 * d)) * std::exp(-0.1 * d * d);
            l[x] = static_cast<float>(v);
        }
    }
    cv::Mat lit;
    cv::Mat channels[] = {light, light, light};
    cv::merge(channels, 3, lit);
    frame.convertTo(frame, CV_32FC3);
    frame = frame.mul(lit);
    frame.convertTo(frame, CV_8UC3);
}

// A hand coming in from one side of the sheet, hiding `share` of its area.
void DrawOccluder(cv::Mat& frame, const CameraIntrinsics& camera, const SyntheticTarget& t, double share,
                  int side, cv::RNG& rng) {
    if (share <= 0 || !InFront(t)) return;
    const cv::Matx33d sheet = TargetGeometry::HomographyFromPose(camera, t.pose, t.printedSize);
    const double depth = std::min(share, 1.0);
    const double phase = rng.uniform(0.0, 2 * kPi);
    std::vector<cv::Point2f> inSheet;
    constexpr int kSteps = 24;
    // Along the cut, a gentle wave (fingers); the area under it stays `depth` of the sheet.
    for (int i = 0; i <= kSteps; ++i) {
        // Runs from -0.05 to 1.05 so that the cut passes beyond both sides of the sheet.
        const double s = -0.05 + 1.1 * i / kSteps;
        // The sine makes two whole waves across the sheet and so averages out. Its height shrinks
        // for shares under a tenth (0.015 at 0.05), which keeps the cut inside the sheet; a full
        // share goes to 1.1, past the far edge, so that no sliver stays visible.
        const double d =
            depth >= 1 ? 1.1 : depth + 0.03 * std::sin(phase + s * 4 * kPi) * std::min(1.0, depth * 10);
        inSheet.emplace_back(static_cast<float>(s), static_cast<float>(1.0 - d));
    }
    inSheet.emplace_back(1.05f, 1.6f);
    inSheet.emplace_back(-0.05f, 1.6f);
    // Rotate the bottom-side shape to the chosen side of the sheet.
    for (auto& p : inSheet) {
        const cv::Point2f c = p - cv::Point2f(0.5f, 0.5f);
        cv::Point2f r = c;
        // Each pass is a quarter turn about the sheet's centre, taking bottom to left, left to top
        // and top to right. Side 0 gets two turns and is the top, 1 is the right, 2 the bottom
        // with no turn, 3 the left.
        for (int k = 0; k < (side + 2) % 4; ++k) r = {-r.y, r.x};
        p = r + cv::Point2f(0.5f, 0.5f);
    }
    std::vector<cv::Point> poly;
    for (const auto& p : inSheet) {
        const cv::Point2f f = TargetGeometry::Apply(sheet, p);
        // fillPoly takes whole numbers; with its shift of 4 they count sixteenths of a pixel, so
        // 100.5 is passed as 1608. The factor and the shift must change together.
        poly.emplace_back(static_cast<int>(std::lround(f.x * 16)), static_cast<int>(std::lround(f.y * 16)));
    }
    cv::Mat mask(frame.size(), CV_8U, cv::Scalar(0));
    cv::fillPoly(mask, std::vector<std::vector<cv::Point>>{poly}, cv::Scalar(255), cv::LINE_AA, 4);
    cv::Mat skin(frame.size(), CV_8UC3, cv::Scalar(120, 150, 205));
    cv::Mat grain(frame.size(), CV_8UC3);
    rng.fill(grain, cv::RNG::NORMAL, cv::Scalar::all(0), cv::Scalar::all(6));
    cv::GaussianBlur(grain, grain, cv::Size(0, 0), 2.0);
    cv::add(skin, grain, skin, cv::noArray(), CV_8UC3);
    Composite(frame, skin, mask);
}

}  // namespace

SyntheticCamera::SyntheticCamera(const CameraIntrinsics& camera, std::uint64_t seed)
    : camera_(camera), seed_(seed), background_(TexturedBackground(camera.size, seed)) {}

// Starts the count again at frame 0. A negative `frames` sets no end, as Read checks the limit
// only from 0 up.
void SyntheticCamera::SetScript(Script script, int frames) {
    script_ = std::move(script);
    frames_ = frames;
    frameIndex_ = 0;
}

void SyntheticCamera::SetBackground(const cv::Mat& background) {
    cv::Mat bgr = ToBgr(background);
    if (bgr.size() != camera_.size) cv::resize(bgr, bgr, camera_.size, 0, 0, cv::INTER_AREA);
    // ToBgr may have handed back the caller's own pixels; the copy keeps later changes to that
    // picture out of the background.
    background_ = bgr.clone();
}

// Everything random here comes from one generator in a fixed order, so adding, removing or moving
// a draw changes the whole picture for every seed.
cv::Mat SyntheticCamera::TexturedBackground(cv::Size size, std::uint64_t seed) {
    cv::RNG rng(seed * 2654435761u + 11);
    cv::Mat bg(size, CV_8UC3);
    // A desk: a soft gradient with wood-like streaks, then clutter of many shapes and scribbles.
    const cv::Vec3d a(rng.uniform(90, 170), rng.uniform(100, 170), rng.uniform(110, 190));
    const cv::Vec3d b(rng.uniform(60, 140), rng.uniform(70, 150), rng.uniform(80, 170));
    const double streak = rng.uniform(0.02, 0.06);
    for (int y = 0; y < size.height; ++y) {
        auto* row = bg.ptr<cv::Vec3b>(y);
        for (int x = 0; x < size.width; ++x) {
            const double t = (x + 0.5 * y) / (size.width + 0.5 * size.height);
            const double w = 0.5 + 0.5 * std::sin(y * streak + 3 * std::sin(x * 0.01));
            for (int c = 0; c < 3; ++c)
                row[x][c] = cv::saturate_cast<uchar>(a[c] * (1 - t) + b[c] * t - 15 * w);
        }
    }
    const double unit = std::min(size.width, size.height);
    // One shape for each 900 pixels of area: 341 of them at 640 x 480.
    const int shapes = static_cast<int>(size.area() / 900);
    for (int i = 0; i < shapes; ++i) {
        const cv::Point c(rng.uniform(0, size.width), rng.uniform(0, size.height));
        const cv::Scalar colour(rng.uniform(0, 256), rng.uniform(0, 256), rng.uniform(0, 256));
        const int r = static_cast<int>(unit * rng.uniform(0.005, 0.06));
        switch (rng.uniform(0, 5)) {
            case 0:
                cv::circle(bg, c, r, colour, rng.uniform(0, 2) ? cv::FILLED : 2, cv::LINE_AA);
                break;
            case 1:
                cv::rectangle(bg, c, c + cv::Point(r * 2, r), colour, rng.uniform(0, 2) ? cv::FILLED : 2);
                break;
            case 2:
                cv::line(bg, c, c + cv::Point(rng.uniform(-3 * r, 3 * r), rng.uniform(-3 * r, 3 * r)), colour,
                         rng.uniform(1, 4), cv::LINE_AA);
                break;
            case 3:
                cv::ellipse(bg, c, cv::Size(r, r / 2 + 1), rng.uniform(0, 180), 0, rng.uniform(90, 360),
                            colour, rng.uniform(1, 4), cv::LINE_AA);
                break;
            default: {
                static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
                std::string word;
                // The upper bounds are exclusive: words have 2 to 6 characters, and 36 covers the
                // letters and digits without the terminating zero.
                for (int k = rng.uniform(2, 7); k > 0; --k) word += kLetters[rng.uniform(0, 36)];
                cv::putText(bg, word, c, cv::FONT_HERSHEY_SIMPLEX, r / 25.0 + 0.3, colour, 1 + r / 30,
                            cv::LINE_AA);
            }
        }
    }
    cv::Mat grain(size, CV_16SC3);
    rng.fill(grain, cv::RNG::NORMAL, cv::Scalar::all(0), cv::Scalar::all(5));
    cv::Mat out;
    bg.convertTo(out, CV_16SC3);
    out += grain;
    out.convertTo(bg, CV_8UC3);
    cv::GaussianBlur(bg, bg, cv::Size(0, 0), 0.6);
    return bg;
}

cv::Mat SyntheticCamera::Render(const SyntheticShot& shot, int frameIndex) const {
    // One generator serves all the steps below, so a step that draws more or fewer numbers changes
    // the randomness of those after it. The order of the steps matters too: noise comes after the
    // blurs, which would smooth it away, and compression comes last so that it acts on the noise
    // as well.
    cv::RNG rng(seed_ * 1000003u + static_cast<std::uint64_t>(frameIndex) * 7919u + 1);
    cv::Mat frame = background_.clone();
    const auto& c = shot.conditions;
    for (const auto& t : shot.targets) DrawSheet(frame, camera_, t, c, rng);
    if (c.occlusion > 0 && !shot.targets.empty()) {
        // A negative side means a random one. The occluder is placed on the first target but
        // painted after all of them, so it can cover others too.
        const int side = c.occlusionSide >= 0 ? c.occlusionSide % 4 : rng.uniform(0, 4);
        DrawOccluder(frame, camera_, shot.targets.front(), c.occlusion, side, rng);
    }
    // Both are applied in one conversion, so values are clipped once. With gain 1.2 and contrast
    // 0.8, 250 ends at 255; clipping after the gain first would have brought it down to 230.
    if (c.gain != 1 || c.contrast != 1) {
        // v' = (v * gain - 128) * contrast + 128
        frame.convertTo(frame, CV_8UC3, c.gain * c.contrast, 128 * (1 - c.contrast));
    }
    Shade(frame, c, rng);
    if (c.cast != cv::Vec3d(1, 1, 1)) {
        cv::Mat channels[3];
        cv::split(frame, channels);
        for (int k = 0; k < 3; ++k) channels[k].convertTo(channels[k], CV_8U, c.cast[k]);
        cv::merge(channels, 3, frame);
    }
    if (c.blurSigma > 0) cv::GaussianBlur(frame, frame, cv::Size(0, 0), c.blurSigma);
    // Up to a length of 1 the kernel would be a single cell and change nothing.
    if (c.motionBlur > 1) {
        const cv::Mat kernel = SmearKernel(c.motionBlur, c.motionAngle);
        cv::filter2D(frame, frame, -1, kernel, cv::Point(-1, -1), 0, cv::BORDER_REPLICATE);
    }
    if (c.rollingShutter != 0) {
        cv::Mat mapX(frame.size(), CV_32F), mapY(frame.size(), CV_32F);
        for (int y = 0; y < frame.rows; ++y) {
            // The shift grows from 0 in the top row to the full amount in the bottom one: 12 over
            // 481 rows moves row 240 by 6 pixels. Subtracting it in the map moves the content
            // right when it is positive.
            const float shift = static_cast<float>(c.rollingShutter * y / std::max(1, frame.rows - 1));
            for (int x = 0; x < frame.cols; ++x) {
                mapX.at<float>(y, x) = x - shift;
                mapY.at<float>(y, x) = static_cast<float>(y);
            }
        }
        cv::Mat skewed;
        cv::remap(frame, skewed, mapX, mapY, cv::INTER_LINEAR, cv::BORDER_REPLICATE);
        frame = skewed;
    }
    if (c.noiseSigma > 0 && c.darkNoise <= 0) {
        cv::Mat noise(frame.size(), CV_16SC3), wide;
        rng.fill(noise, cv::RNG::NORMAL, cv::Scalar::all(0), cv::Scalar::all(c.noiseSigma));
        frame.convertTo(wide, CV_16SC3);
        wide += noise;
        wide.convertTo(frame, CV_8UC3);
    } else if (c.darkNoise > 0) {
        // Shot noise: the darker the pixel, the more of it relative to the signal.
        cv::Mat noise(frame.size(), CV_32FC3), wide;
        rng.fill(noise, cv::RNG::NORMAL, cv::Scalar::all(0), cv::Scalar::all(1));
        frame.convertTo(wide, CV_32FC3);
        // Worked out before the noise is added, so it depends on the noiseless signal. With
        // noiseSigma 2 and darkNoise 8 the spread is 10 at black, 6 at mid-grey and 2 at white.
        const cv::Mat sigma = cv::Scalar::all(c.noiseSigma + c.darkNoise) - wide * (c.darkNoise / 255.0);
        wide += noise.mul(sigma);
        wide.convertTo(frame, CV_8UC3);
    }
    if (c.jpegQuality > 0) {
        std::vector<uchar> bytes;
        cv::imencode(".jpg", frame, bytes, {cv::IMWRITE_JPEG_QUALITY, c.jpegQuality});
        frame = cv::imdecode(bytes, cv::IMREAD_COLOR);
    }
    return frame;
}

// The corners of the flat sheet, without curl or rolling shutter.
Quad SyntheticCamera::CornersOf(const CameraIntrinsics& camera, const SyntheticTarget& target) {
    return TargetGeometry::ProjectCorners(
        TargetGeometry::HomographyFromPose(camera, target.pose, target.printedSize));
}

Quad SyntheticCamera::CornersOf(const CameraIntrinsics& camera, const SyntheticTarget& target,
                                const SyntheticConditions& conditions, int frameRows) {
    const cv::Matx33d h = TargetGeometry::HomographyFromPose(camera, target.pose, target.printedSize);
    Quad q = TargetGeometry::ProjectCorners(h);
    const cv::Point2f down = TargetGeometry::Apply(h, {0.5f, 1.0f}) - TargetGeometry::Apply(h, {0.5f, 0.0f});
    // Follows Render's order: the curl first, then the row shift at the height the corner has by
    // then. The curl counts in full because all four corners lie on the left or right edge, where
    // the lift is greatest.
    for (auto& p : q) {
        p -= static_cast<float>(conditions.curl) * down;
        p.x += static_cast<float>(conditions.rollingShutter * p.y / std::max(1, frameRows - 1));
    }
    return q;
}

bool SyntheticCamera::Open() {
    // The frame index is left alone, so closing and opening again carries on where reading
    // stopped; SetScript is what rewinds it.
    open_ = camera_.IsValid();
    return open_;
}

void SyntheticCamera::Close() {
    open_ = false;
}

// When closed or past the last frame it returns false and leaves `frame` and the index untouched.
// Without a script it renders a default shot.
bool SyntheticCamera::Read(cv::Mat& frame) {
    if (!open_ || (frames_ >= 0 && frameIndex_ >= frames_)) return false;
    const SyntheticShot shot = script_ ? script_(frameIndex_) : SyntheticShot{};
    frame = Render(shot, frameIndex_);
    ++frameIndex_;
    return true;
}

std::string SyntheticCamera::Describe() const {
    return "synthetic camera " + std::to_string(camera_.size.width) + "x" +
           std::to_string(camera_.size.height);
}

}  // namespace platform::ar
