/*
 * Draws a set of PNG pictures from two JSON sources and the printed pages of a Book.
 * RecordArt::Draw makes the pictures that vary by page first, then the icons, then the shared
 * marks, controls and full screens. The helpers above it each build one BGRA picture in memory and
 * touch no picture files; saving goes through the write lambda in Draw, which also keeps the count
 * that is returned. Scattered details come from generators seeded by the source or by constants,
 * so a run can be repeated with the same result.
 */
#include "tools/make-pages/RecordArt.h"

#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <stdexcept>
#include <vector>

#include "tools/make-pages/SceneArtCanvas.h"

namespace bookart {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using scenecanvas::Blank;
using scenecanvas::Color;
using scenecanvas::RoundedRect;
using scenecanvas::Write;

json ReadJson(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot open " + path);
    return json::parse(in);
}

// A background variant: a sky gradient over the page's scenery, in the variant's palette.
cv::Mat Background(cv::Size size, const std::string& scenery, const json& palette, int seed) {
    // The palette needs four colours, or at() throws: the first two blend from the top edge down
    // to the horizon, the last two from the horizon to the bottom edge.
    cv::Mat img = Blank(size, Color(palette.at(0)));
    const cv::Scalar top = Color(palette.at(0)), high = Color(palette.at(1));
    const cv::Scalar low = Color(palette.at(2)), bottom = Color(palette.at(3));
    // The horizon sits lower for "sky", leaving more room above it. At a height of 600 it is row
    // 450 for "sky" and row 360 for the others.
    const int horizon = scenery == "sky" ? size.height * 3 / 4 : size.height * 3 / 5;
    for (int y = 0; y < size.height; ++y) {
        const bool above = y < horizon;
        // t restarts at 0 on the horizon, so the two gradients meet in a hard line instead of
        // running into each other. The max keeps the divisor at 1 or more.
        const double t = above ? static_cast<double>(y) / horizon
                               : static_cast<double>(y - horizon) / std::max(1, size.height - horizon);
        const cv::Scalar c = above ? top * (1 - t) + high * t : low * (1 - t) + bottom * t;
        cv::line(img, {0, y}, {size.width - 1, y}, c);
    }
    cv::RNG rng(static_cast<std::uint64_t>(seed));
    if (scenery == "land") {
        for (int i = 0; i < 5; ++i) {
            // Only the upper half of each ellipse is filled (180 to 360 degrees), in the colour
            // the ground has at the horizon, so the hills grow out of it without a seam. The
            // centre may fall from 10 rows above the horizon to 19 below, as uniform excludes its
            // upper bound.
            const cv::Point centre(rng.uniform(0, size.width), horizon + rng.uniform(-10, 20));
            cv::ellipse(img, centre, {rng.uniform(60, 140), rng.uniform(20, 45)}, 0, 180, 360, low,
                        cv::FILLED, cv::LINE_AA);
        }
    } else if (scenery == "water") {
        for (int y = horizon + 15; y < size.height; y += 28) {
            for (int x = -20; x < size.width; x += 60) {
                // y / 28 grows by one with each row, so every second row shifts by 30, half of the
                // 60 pixel spacing, and the crests interlock like bricks. Starting x at -20 lets
                // the pattern run off the left edge.
                cv::ellipse(img, {x + (y / 28 % 2) * 30, y}, {24, 8}, 0, 180, 360, high, 3, cv::LINE_AA);
            }
        }
    } else {
        // Any scenery name other than "land" and "water" ends up here. Each cloud is three
        // overlapping discs with the middle one raised by 12. The ranges keep cloud centres 40
        // pixels from the sides, the top and the horizon, which presumes a width and horizon above
        // 80.
        for (int i = 0; i < 4; ++i) {
            const cv::Point centre(rng.uniform(40, size.width - 40), rng.uniform(40, horizon - 40));
            for (int k = -1; k <= 1; ++k)
                cv::circle(img, centre + cv::Point(k * 28, k == 0 ? -12 : 0), 26, high, cv::FILLED,
                           cv::LINE_AA);
        }
    }
    return img;
}

// A title banner with ribbon tails and the page's title.
cv::Mat Title(cv::Size size, const json& style, const std::string& title) {
    cv::Mat img = Blank(size, {0, 0, 0, 0});
    const cv::Scalar fill = Color(style.at("fill")), edge = Color(style.at("edge"));
    // Unit for the ribbon ends. At a height of 120 it is 40: the left strip spans x 0 to 80 and y
    // 30 to 90, with its notch cut in to (40, 60).
    const int tail = size.height / 3;
    const std::vector<cv::Point> left{{0, size.height / 4},
                                      {tail * 2, size.height / 4},
                                      {tail * 2, size.height * 3 / 4},
                                      {0, size.height * 3 / 4},
                                      {tail, size.height / 2}};
    std::vector<cv::Point> right;
    // Mirrors the left tail; the extra -1 maps column 0 onto the last column, width - 1, rather
    // than one past it.
    for (const cv::Point& p : left) right.emplace_back(size.width - 1 - p.x, p.y);
    cv::fillPoly(img, std::vector<std::vector<cv::Point>>{left, right}, edge, cv::LINE_AA);
    // Drawn after the tails to cover their inner halves. The body starts at x = tail, exactly
    // where the notch ends, so a swallow-tail of that length sticks out on each side.
    RoundedRect(img, {tail, 8, size.width - 2 * tail, size.height - 16}, 24, fill, edge, 5);
    int baseline = 0;
    const double scale = 2.0;
    const cv::Size text = cv::getTextSize(title, cv::FONT_HERSHEY_DUPLEX, scale, 4, &baseline);
    // putText places the lower left corner of the text, hence height plus text height. With a
    // banner 120 high and text 44 high the baseline is 82, so the letters fill rows 38 to 82.
    cv::putText(img, title, {(size.width - text.width) / 2, (size.height + text.height) / 2},
                cv::FONT_HERSHEY_DUPLEX, scale, Color(style.at("text")), 4, cv::LINE_AA);
    return img;
}

// Picks the shape by flag and returns a fully transparent picture when no branch matches. Most
// offsets are fixed pixel counts, so a different side moves shapes relative to the edges instead
// of scaling them; check the drawings when changing the icon size.
cv::Mat Icon(int side, const std::string& flag, const cv::Scalar& colour) {
    cv::Mat img = Blank({side, side}, {0, 0, 0, 0});
    const cv::Point c(side / 2, side / 2);
    const cv::Scalar outline(60, 60, 60, 255);
    if (flag == "flower") {
        for (int k = 0; k < 5; ++k) {
            const double a = k * 2 * CV_PI / 5;
            cv::circle(img,
                       c + cv::Point(static_cast<int>(24 * std::cos(a)), static_cast<int>(24 * std::sin(a))),
                       18, colour, cv::FILLED, cv::LINE_AA);
        }
        // Painted after the petals, which sit 72 degrees apart, so that it covers the place where
        // they meet.
        cv::circle(img, c, 14, cv::Scalar(40, 210, 255, 255), cv::FILLED, cv::LINE_AA);
    } else if (flag == "grass") {
        for (int k = 0; k < 5; ++k) {
            // Blades stand at x 15, 35, 55, 75 and 95. Their tips lean left for even k and right
            // for odd k, and end at y 20, 30, 40, 20 and 30, so neighbours differ.
            const int x = 15 + k * 20;
            cv::fillPoly(
                img,
                std::vector<std::vector<cv::Point>>{
                    {{x - 9, side - 10}, {x + 9, side - 10}, {x + (k % 2 ? 6 : -6), 20 + (k % 3) * 10}}},
                colour, cv::LINE_AA);
        }
    } else if (flag == "butterfly") {
        // s mirrors the wings: it flips both the sideways offset and the tilt, giving a matching
        // pair from one set of numbers. The body comes last, over the inner wing edges.
        for (int s : {-1, 1}) {
            cv::ellipse(img, c + cv::Point(s * 22, -14), {22, 26}, s * 20, 0, 360, colour, cv::FILLED,
                        cv::LINE_AA);
            cv::ellipse(img, c + cv::Point(s * 18, 20), {15, 18}, -s * 20, 0, 360, colour, cv::FILLED,
                        cv::LINE_AA);
        }
        cv::ellipse(img, c, {6, 30}, 0, 0, 360, outline, cv::FILLED, cv::LINE_AA);
    } else if (flag == "cloud") {
        // All the dark discs go down before any coloured one. The smaller coloured discs then
        // leave a 3 pixel outline around the whole cloud; drawing disc by disc would leave dark
        // arcs inside it.
        for (const cv::Point& p : {cv::Point(-22, 8), cv::Point(0, -8), cv::Point(24, 8)})
            cv::circle(img, c + p, 24, outline, cv::FILLED, cv::LINE_AA);
        for (const cv::Point& p : {cv::Point(-22, 8), cv::Point(0, -8), cv::Point(24, 8)})
            cv::circle(img, c + p, 21, colour, cv::FILLED, cv::LINE_AA);
    } else if (flag == "rainbow") {
        // Band colours are fixed, in BGRA order from the outermost red inwards, so the colour
        // argument has no effect in this branch. Radii fall from 48 to 16 in steps of 8, just over
        // the line thickness of 7.
        const cv::Scalar bands[] = {{60, 60, 230, 255},
                                    {40, 160, 255, 255},
                                    {60, 220, 250, 255},
                                    {90, 200, 90, 255},
                                    {220, 140, 60, 255}};
        for (int k = 0; k < 5; ++k)
            cv::ellipse(img, {c.x, side - 15}, {48 - k * 8, 48 - k * 8}, 0, 180, 360, bands[k], 7,
                        cv::LINE_AA);
    } else if (flag == "fence") {
        // Pickets start at x 14, 40, 66 and 92, each 16 wide with a pointed top. The two rails
        // afterwards run across them and tie them together.
        for (int k = 0; k < 4; ++k) {
            const int x = 14 + k * 26;
            cv::fillPoly(img,
                         std::vector<std::vector<cv::Point>>{
                             {{x, side - 8}, {x + 16, side - 8}, {x + 16, 30}, {x + 8, 16}, {x, 30}}},
                         colour, cv::LINE_AA);
        }
        cv::rectangle(img, {8, 45}, {side - 8, 55}, colour, cv::FILLED);
        cv::rectangle(img, {8, 80}, {side - 8, 90}, colour, cv::FILLED);
    }
    return img;
}

// A round control with a glyph.
cv::Mat Control(int side, const cv::Scalar& colour, const std::string& glyph) {
    cv::Mat img = Blank({side, side}, {0, 0, 0, 0});
    const cv::Point c(side / 2, side / 2);
    // The white ring below is 6 thick and centred on this radius, so it reaches 3 pixels further
    // out and still stays inside the picture.
    const int r = side / 2 - 6;
    const cv::Scalar white(255, 255, 255, 255);
    cv::circle(img, c, r, colour, cv::FILLED, cv::LINE_AA);
    cv::circle(img, c, r, cv::Scalar(255, 255, 255, 255), 6, cv::LINE_AA);
    // Half-size of the glyphs, so they mostly scale with the button: a side of 160 gives 32. A
    // glyph name without a branch leaves a plain ringed disc.
    const int g = side / 5;
    if (glyph == "record") {
        cv::circle(img, c, g, white, cv::FILLED, cv::LINE_AA);
    } else if (glyph == "stop") {
        cv::rectangle(img, c - cv::Point(g, g), c + cv::Point(g, g), white, cv::FILLED);
    } else if (glyph == "play" || glyph == "next" || glyph == "previous") {
        // s flips the triangle: with -1 its tip points left. "play" and "next" get the same
        // picture apart from their colour.
        const int s = glyph == "previous" ? -1 : 1;
        cv::fillPoly(img,
                     std::vector<std::vector<cv::Point>>{
                         {c + cv::Point(-s * g, -g), c + cv::Point(-s * g, g), c + cv::Point(s * g, 0)}},
                     white, cv::LINE_AA);
    } else if (glyph == "home") {
        cv::fillPoly(img,
                     std::vector<std::vector<cv::Point>>{
                         {c + cv::Point(-g - 8, 0), c + cv::Point(0, -g - 8), c + cv::Point(g + 8, 0)}},
                     white, cv::LINE_AA);
        cv::rectangle(img, c + cv::Point(-g + 4, 0), c + cv::Point(g - 4, g + 4), white, cv::FILLED);
    } else if (glyph == "reset") {
        // Angles run clockwise from the right, so drawing from 40 to 330 leaves a 70 degree gap
        // around the right-hand side. The arrowhead below sits in that gap and points down,
        // towards the start of the arc.
        cv::ellipse(img, c, {g + 4, g + 4}, 0, 40, 330, white, 8, cv::LINE_AA);
        cv::fillPoly(img,
                     std::vector<std::vector<cv::Point>>{
                         {c + cv::Point(g + 16, -6), c + cv::Point(g - 10, -6), c + cv::Point(g + 3, 12)}},
                     white, cv::LINE_AA);
    }
    return img;
}

}  // namespace

std::string RecordArt::DefaultSource() {
    return std::string(STARORCHARD_SOURCE_DIR) + "/assets/book/record.json";
}

int RecordArt::Draw(const Book& book, const std::string& bookSource, const std::string& artSource,
                    const fs::path& assetsDir) {
    // Copied by value on purpose of lifetime: the parsed document is a temporary that dies with
    // this statement, so a reference into it would dangle. The references into art below are fine
    // because art lives until the end.
    const json pages = ReadJson(bookSource).at("pages");
    const json art = ReadJson(artSource);
    const json& sizes = art.at("sizes");
    const json& controls = art.at("controls");
    const cv::Size backgroundSize(sizes.at("background").at(0), sizes.at("background").at(1));
    const cv::Size titleSize(sizes.at("title").at(0), sizes.at("title").at(1));
    const int iconSide = sizes.at("icon");
    const int modelSide = sizes.at("model");
    const int itemSide = sizes.at("item");
    const int buttonSide = sizes.at("button");
    const fs::path out = assetsDir / "record";
    int written = 0;
    // Counts only after Write returns, and Write throws on failure, so the total never includes a
    // picture that was not saved.
    auto write = [&](const fs::path& path, const cv::Mat& img) {
        Write(path, img);
        ++written;
    };

    for (const json& page : pages) {
        const std::string n = std::to_string(page.at("number").get<int>());
        const std::string scenery = page.value("scenery", "land");
        // The scenery name is the key of the palette list, so a page with a scenery absent from
        // the art source throws here, before that page's pictures are written.
        const json& palettes = art.at("scenery").at(scenery);
        // File numbers start at 1 while k starts at 0. The seed moves with k so that variants
        // differ in layout as well as colour: page 3 with seed 7 draws page-3-1 from seed 7 and
        // page-3-2 from seed 8.
        for (std::size_t k = 0; k < palettes.size(); ++k) {
            write(out / "background" / ("page-" + n + "-" + std::to_string(k + 1) + ".png"),
                  Background(backgroundSize, scenery, palettes.at(k),
                             page.value("seed", 1) + static_cast<int>(k)));
        }
        const json& titles = art.at("titles");
        for (std::size_t k = 0; k < titles.size(); ++k) {
            write(out / "title" / ("page-" + n + "-" + std::to_string(k + 1) + ".png"),
                  Title(titleSize, titles.at(k), page.at("title").get<std::string>()));
        }
        // Until the page shows its animal, its model is its print.
        cv::Mat model;
        // The print is forced into a square, so other proportions are stretched. INTER_AREA
        // averages source pixels, which suits shrinking a large print.
        cv::resize(book.Get(page.at("name").get<std::string>()).print, model, {modelSide, modelSide}, 0, 0,
                   cv::INTER_AREA);
        // Adds an opaque alpha channel, giving the model picture the same four channels as the
        // drawn ones.
        cv::cvtColor(model, model, cv::COLOR_BGR2BGRA);
        write(out / "model" / ("page-" + n + ".png"), model);
    }
    // The key serves twice, as the file name and as the flag that picks the shape in Icon.
    for (const auto& [flag, colour] : art.at("icons").items())
        write(out / "icon" / (flag + ".png"), Icon(iconSide, flag, Color(colour)));

    cv::Mat item = Blank({itemSide, itemSide}, {0, 0, 0, 0});
    RoundedRect(item, {4, 4, itemSide - 8, itemSide - 8}, 28, Color(controls.at("item")),
                cv::Scalar(90, 90, 90, 255), 4);
    write(out / "item.png", item);
    cv::Mat selected = Blank({itemSide, itemSide}, {0, 0, 0, 0});
    // RoundedRect skips a colour whose alpha is 0, so only the thick border is drawn and the
    // middle stays clear. The rectangle and radius match the plain item, so this picture can lie
    // over it; change both together.
    RoundedRect(selected, {4, 4, itemSide - 8, itemSide - 8}, 28, cv::Scalar(0, 0, 0, 0),
                Color(controls.at("selected")), 10);
    write(out / "item-selected.png", selected);
    cv::Mat recorded = Blank({56, 56}, {0, 0, 0, 0});
    cv::circle(recorded, {28, 28}, 26, Color(controls.at("recorded")), cv::FILLED, cv::LINE_AA);
    // The tick is an open line of three points; passing true instead of false would join its ends
    // into a triangle.
    cv::polylines(recorded, std::vector<std::vector<cv::Point>>{{{14, 29}, {24, 39}, {42, 18}}}, false,
                  cv::Scalar(255, 255, 255, 255), 6, cv::LINE_AA);
    write(out / "recorded.png", recorded);
    cv::Mat chosen = Blank({64, 64}, {0, 0, 0, 0});
    cv::circle(chosen, {32, 32}, 28, Color(controls.at("selected")), 6, cv::LINE_AA);
    write(out / "chosen.png", chosen);

    // The card is twice the background in both directions, so a new background size changes it
    // too.
    const cv::Size pageSize(backgroundSize.width * 2, backgroundSize.height * 2);
    cv::Mat card = Blank(pageSize, {0, 0, 0, 0});
    RoundedRect(card, {6, 6, pageSize.width - 12, pageSize.height - 12}, 40, Color(controls.at("page")),
                cv::Scalar(120, 150, 170, 255), 8);
    write(out / "page.png", card);
    write(out / "record.png", Control(buttonSide, Color(controls.at("record")), "record"));
    write(out / "stop.png", Control(buttonSide, Color(controls.at("stop")), "stop"));
    write(out / "play.png", Control(buttonSide, Color(controls.at("button")), "play"));
    write(out / "previous.png", Control(buttonSide, Color(controls.at("button")), "previous"));
    write(out / "next.png", Control(buttonSide, Color(controls.at("button")), "next"));
    write(out / "home.png", Control(buttonSide, Color(controls.at("home")), "home"));
    cv::Mat time = Blank({220, 120}, {0, 0, 0, 0});
    RoundedRect(time, {4, 4, 212, 112}, 30, Color(controls.at("stop")), cv::Scalar(255, 255, 255, 255), 5);
    write(out / "time.png", time);
    cv::Mat startButton = Blank({420, 180}, {0, 0, 0, 0});
    RoundedRect(startButton, {4, 4, 412, 172}, 60, Color(controls.at("button")),
                cv::Scalar(255, 255, 255, 255), 6);
    write(out / "start-button.png", startButton);
    const cv::Size screen(sizes.at("screen").at(0), sizes.at("screen").at(1));
    // The dot patterns take fixed seeds, 11 here and 12 for the start screen, so the two differ
    // from each other but not from run to run.
    write(out / "scene.png", scenecanvas::Dotted(screen, Color(controls.at("scene")), 11));
    cv::Mat start = scenecanvas::Dotted(screen, Color(controls.at("start")), 12);
    cv::circle(start, {screen.width / 2, screen.height * 2 / 5}, screen.width / 5,
               Color(controls.at("record")), cv::FILLED, cv::LINE_AA);
    // A white bar 36 wide and 80 high over the disc. It repeats the disc's centre, half the width
    // and two fifths of the height, so moving one means moving both.
    cv::rectangle(start, {screen.width / 2 - 18, screen.height * 2 / 5 - 60},
                  {screen.width / 2 + 18, screen.height * 2 / 5 + 20}, cv::Scalar(255, 255, 255, 255),
                  cv::FILLED);
    write(out / "start.png", start);
    return written;
}

}  // namespace bookart
