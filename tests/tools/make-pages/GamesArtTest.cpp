/*
 * Checks the pictures for the games made from the printed cards: where CardDrawing cuts the
 * drawing out of a sheet, and which card pictures and icons Write puts on disk. The tests share
 * one book of six cards, and those that write use a temporary directory of their own.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "tests/support/FrameDriver.h"
#include "tools/make-pages/GamesArt.h"

namespace {

namespace fs = std::filesystem;

// Drawn once and shared, with just these six cards loaded. A test that needs another card has to
// add its name here.
const bookart::Book& Cards() {
    static const bookart::Book book = bookart::Book::Load(
        bookart::Book::DefaultSource(), 720,
        {"card01-apple", "card02-ball", "card03-car", "card04-star", "card05-tree", "card06-house"});
    return book;
}

TEST(GamesArtTest, CardPicturesAreTheDrawingWithoutFrameOrTitle) {
    const auto& apple = Cards().Get("card01-apple");
    const cv::Rect drawing = gamesart::CardDrawing(apple.print.size());
    const cv::Rect sheet(0, 0, apple.print.cols, apple.print.rows);
    // The intersection equals the drawing only if it lies wholly on the sheet.
    EXPECT_EQ(drawing & sheet, drawing);
    EXPECT_EQ(drawing.width, drawing.height);
    // The frame band and the title lie outside; the apple's red lies inside.
    const double unit = std::min(apple.print.cols, apple.print.rows);
    EXPECT_GT(drawing.y, unit * 0.14);
    EXPECT_LT(drawing.br().y, apple.print.rows - unit * 0.14);
    cv::Mat hsv;
    cv::cvtColor(apple.print(drawing), hsv, cv::COLOR_BGR2HSV);
    cv::Mat red;
    // OpenCV hues run from 0 to 179 for 8-bit pictures, so 0 to 10 is the lower end of red. The
    // minimum of 120 for saturation and value leaves out white paper and dark lines.
    cv::inRange(hsv, cv::Scalar(0, 120, 120), cv::Scalar(10, 255, 255), red);
    EXPECT_GT(cv::countNonZero(red), drawing.area() / 10);
}

TEST(GamesArtTest, WritesEveryCardPictureAndIcon) {
    testsupport::TempDir dir;
    gamesart::Write(Cards(), fs::path(STARORCHARD_SOURCE_DIR) / "assets" / "book" / "games.json", dir.Path());
    for (const char* card : {"card01-apple", "card06-house"}) {
        const cv::Mat img = cv::imread((dir.Path() / "cards" / (std::string(card) + ".png")).string());
        // imread returns an empty picture on failure instead of throwing.
        ASSERT_FALSE(img.empty()) << card;
        EXPECT_EQ(img.size(), cv::Size(256, 256));
    }
    for (const char* icon : {"tick", "cross", "sound", "next", "again"}) {
        const cv::Mat img =
            cv::imread((dir.Path() / (std::string(icon) + ".png")).string(), cv::IMREAD_UNCHANGED);
        // IMREAD_UNCHANGED above keeps the alpha channel. An icon that can't be read has 1
        // channel, so it stops here before any pixel is touched.
        ASSERT_EQ(img.channels(), 4) << icon;
        EXPECT_EQ(img.at<cv::Vec4b>(0, 0)[3], 0) << icon << ": a transparent corner";
        EXPECT_EQ(img.at<cv::Vec4b>(128, 128)[3], 255) << icon;
    }
}

TEST(GamesArtTest, ABadSourceIsAnError) {
    testsupport::TempDir dir;
    // Well-formed JSON whose only fault is a card that the book doesn't hold.
    std::ofstream(dir.File("games.json")) << R"({"side": 256, "cards": ["card99-none"], "icons": {}})";
    EXPECT_THROW(gamesart::Write(Cards(), dir.File("games.json"), dir.Path() / "out"), std::runtime_error);
    EXPECT_THROW(gamesart::Write(Cards(), dir.File("missing.json"), dir.Path() / "out"), std::runtime_error);
}

}  // namespace
