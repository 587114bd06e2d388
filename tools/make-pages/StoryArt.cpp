/*
 * Paints five flat pictures with OpenCV, using the colours and screen size of a JSON source, and
 * writes them into a story folder under the given assets folder. One static method parses the
 * source once, then builds, draws and writes each picture before it starts the next. The pictures
 * share nothing but the parsed colours, the screen size and one anchor point, so a missing colour
 * key throws at the picture that needs it, after the earlier ones are written.
 */
#include "tools/make-pages/StoryArt.h"

#include <fstream>
#include <nlohmann/json.hpp>

#include "tools/make-pages/SceneArtCanvas.h"

namespace bookart {

using scenecanvas::Color;

int StoryArt::Draw(const std::string& artSource, const std::filesystem::path& assetsDir) {
    std::ifstream in(artSource);
    if (!in) throw std::runtime_error("cannot open " + artSource);
    const nlohmann::json art = nlohmann::json::parse(in);
    const nlohmann::json& controls = art.at("controls");
    const cv::Size screen(art.at("sizes").at("screen").at(0), art.at("sizes").at("screen").at(1));
    const std::filesystem::path out = assetsDir / "story";
    // The book and the microphone hang from this point, two fifths down: a 1000 x 2000 screen
    // gives (500, 800).
    const cv::Point centre(screen.width / 2, screen.height * 2 / 5);
    const cv::Scalar white(255, 255, 255, 255);

    // Start: an open book.
    cv::Mat start = scenecanvas::Dotted(screen, Color(controls.at("start")), 21);
    // The sign mirrors one leaf about the spine: -1 puts its outer edge at centre.x - 150, 1 at
    // centre.x + 150, and both share the two spine points.
    for (int side : {-1, 1}) {
        const std::vector<cv::Point> leaf{centre, centre + cv::Point(side * 150, -40),
                                          centre + cv::Point(side * 150, 120), centre + cv::Point(0, 160)};
        cv::fillPoly(start, std::vector<std::vector<cv::Point>>{leaf}, white, cv::LINE_AA);
        cv::polylines(start, std::vector<std::vector<cv::Point>>{leaf}, true, Color(controls.at("button")), 6,
                      cv::LINE_AA);
    }
    scenecanvas::Write(out / "start.png", start);

    // Ask: a microphone that waits for the missing pages.
    cv::Mat ask = scenecanvas::Dotted(screen, Color(controls.at("ask")), 22);
    scenecanvas::RoundedRect(ask, {centre.x - 45, centre.y - 150, 90, 170}, 45, Color(controls.at("record")),
                             white, 6);
    // Image y points down, so 0 to 180 degrees is the lower half; it bottoms out at centre.y - 10
    // + 90 = centre.y + 80, where the stem begins.
    cv::ellipse(ask, centre + cv::Point(0, -10), {80, 90}, 0, 0, 180, Color(controls.at("record")), 10,
                cv::LINE_AA);
    cv::line(ask, centre + cv::Point(0, 80), centre + cv::Point(0, 130), Color(controls.at("record")), 10,
             cv::LINE_AA);
    scenecanvas::Write(out / "ask.png", ask);

    cv::Mat button = scenecanvas::Blank({420, 180}, {0, 0, 0, 0});
    scenecanvas::RoundedRect(button, {4, 4, 412, 172}, 60, Color(controls.at("button")), white, 6);
    scenecanvas::Write(out / "button.png", button);

    cv::Mat reset = scenecanvas::Blank({200, 200}, {0, 0, 0, 0});
    cv::circle(reset, {100, 100}, 94, Color(controls.at("button")), cv::FILLED, cv::LINE_AA);
    // The ring stays open from 330 round to 40 degrees, at its right side, where the triangle
    // below makes a downward arrow head.
    cv::ellipse(reset, {100, 100}, {48, 48}, 0, 40, 330, white, 12, cv::LINE_AA);
    cv::fillPoly(reset, std::vector<std::vector<cv::Point>>{{{160, 94}, {124, 94}, {142, 122}}}, white,
                 cv::LINE_AA);
    scenecanvas::Write(out / "reset.png", reset);

    scenecanvas::Write(out / "scene.png", scenecanvas::Dotted(screen, Color(controls.at("story")), 23));
    // Counts the Write calls above by hand, so it must change with them.
    return 5;
}

}  // namespace bookart
