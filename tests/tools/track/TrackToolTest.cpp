// The tracker's command-line tools on bad input, run as a user runs them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "platform/ar/Crc32.h"
#include "platform/ar/Dataset.h"
#include "platform/ar/DatasetBuilder.h"
#include "platform/ar/ImageFile.h"
#include "platform/ar/SyntheticCamera.h"
#include "tests/support/FrameDriver.h"

namespace {

using namespace platform::ar;

// What one run of a tool left behind: its exit code and both output streams.
struct Outcome {
    // Stays -1 when the tool did not exit by itself, for instance when a signal ended it. No exit
    // status is negative, so this matches no expected code.
    int code = -1;
    std::string out, err;
    int Lines() const {
        // Counts line ends, so a last line without one is not counted.
        int n = 0;
        for (char c : out) n += c == '\n';
        return n;
    }
};

std::string Slurp(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// PNG numbers have the highest byte first: 20000 is 0x4E20 and becomes 00 00 4E 20.
void Big32(std::string& s, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) s.push_back(static_cast<char>((v >> shift) & 0xFF));
}

// Appends one PNG chunk. The length covers the data alone, while the checksum covers the type and
// the data, which is why both are joined in body first.
void Chunk(std::string& png, const char* type, const std::string& data) {
    Big32(png, static_cast<std::uint32_t>(data.size()));
    const std::string body = type + data;
    png += body;
    Big32(png, Crc32::Of(body.data(), body.size()));
}

// A few hundred bytes whose header claims 20,000 x 20,000 pixels.
void WriteHugePng(const std::string& path) {
    std::string png("\x89PNG\r\n\x1a\n", 8), header;
    Big32(header, 20000);
    Big32(header, 20000);
    // The explicit length keeps the zero bytes; without it the string would end at the first one.
    // Together with the two sizes the header has 4 + 4 + 5 = 13 bytes.
    header += std::string("\x08\x02\x00\x00\x00", 5);
    // Chunk gives the header a correct checksum, so it reads as intact and only its size can be
    // objected to. Decoded to three bytes a pixel it would need 1.2 GB.
    Chunk(png, "IHDR", header);
    Chunk(png, "IDAT", std::string("\x78\x9c\x03\x00\x00\x00\x00\x01", 8));
    Chunk(png, "IEND", "");
    std::ofstream(path, std::ios::binary) << png;
}

// Lays out in the data folder all that the tools read: a dataset with one page, a camera frame
// showing that page, and pictures that are usable, blank, huge, empty or damaged. The tests then
// only build command lines from these names.
class TrackToolTest : public testsupport::FrameTest {
  protected:
    void SetUp() override {
        FrameTest::SetUp();
        page_ = cv::Mat(240, 240, CV_8UC3);
        // A fixed seed gives the same page on each run. The blur turns single-pixel noise into
        // softer blobs, which leaves texture to track.
        cv::RNG(3).fill(page_, cv::RNG::UNIFORM, 0, 255);
        cv::GaussianBlur(page_, page_, {0, 0}, 1.5);
        DatasetBuildOptions options;
        options.referenceSide = 240;
        options.viewSides = {240, 160};
        // Saved under the name "Tool", which is where the Tool.xml that Track passes comes from.
        Dataset("Tool", options.features, {DatasetBuilder(options).Build("page", page_, {1.f, 1.f})})
            .Save(DataDir().string());
        const auto camera = CameraIntrinsics::FromFieldOfView({320, 240}, 60);
        // The good case: the page seen slightly turned by a 320 x 240 camera with a 60 degree
        // field of view.
        SyntheticShot shot;
        shot.targets.push_back({page_, {1.f, 1.f}, TargetPose::Facing(1.6, 15, 0, 5)});
        cv::imwrite(File("frame.png"), SyntheticCamera(camera, 1).Render(shot, 0));
        cv::imwrite(File("page.png"), page_);
        // One flat colour, so there is nothing in it to track.
        cv::imwrite(File("blank.png"), cv::Mat(300, 300, CV_8UC3, cv::Scalar(40, 180, 250)));
        WriteHugePng(File("huge.png"));
        // Opening the stream creates the file, and nothing is written to it.
        std::ofstream(File("empty.png")).flush();
        std::ofstream(File("damaged.png")) << "not a picture at all";
    }

    std::string File(const std::string& name) const { return (DataDir() / name).string(); }

    // Runs a tool through the shell. The arguments are pasted in as they are, so a caller puts
    // quotes around its own paths. Each run overwrites the same two output files, and their text
    // is copied into the outcome before the next run.
    Outcome Tool(const std::string& binary, const std::string& arguments) const {
        Outcome r;
        const std::string out = File("stdout.txt"), err = File("stderr.txt");
        const std::string command = "'" + binary + "' " + arguments + " >'" + out + "' 2>'" + err + "'";
        const int status = std::system(command.c_str());
        // std::system returns a wait status and not the exit code: on Linux an exit with 2 arrives
        // as 512.
        r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        r.out = Slurp(out);
        r.err = Slurp(err);
        return r;
    }
    Outcome Track(const std::string& arguments) const {
        return Tool(TRACK_BIN, "--dataset '" + File("Tool.xml") + "' " + arguments);
    }

    cv::Mat page_;
};

TEST_F(TrackToolTest, TrackSaysWhatIsWrongWithItsInputAndFailsWithoutLosingLines) {
    // The unusable picture sits between two good ones. Two output lines and exit code 1 then show
    // that the frame after it was still handled and the failure still reported.
    std::filesystem::create_directories(DataDir() / "frames");
    std::filesystem::copy_file(File("frame.png"), File("frames/a.png"));
    std::filesystem::copy_file(File("huge.png"), File("frames/b.png"));
    std::filesystem::copy_file(File("frame.png"), File("frames/c.png"));
    struct Case {
        std::string arguments;
        // Code 0 means the input was tracked, 1 that a picture could not be used, 2 that the
        // arguments themselves were wrong. The lines are those on standard output; the message is
        // looked for on the error stream.
        int code, lines;
        std::string says;
    } const cases[] = {
        {"--image '" + File("frame.png") + "'", 0, 1, ""},
        {"--image '" + File("huge.png") + "'", 1, 0, "20000 x 20000 pixels"},
        {"--image '" + File("empty.png") + "'", 1, 0, "the file is empty"},
        {"--image '" + File("damaged.png") + "'", 1, 0, "header is damaged"},
        {"--image '" + File("missing.png") + "'", 1, 0, "no images at"},
        {"--images '" + File("frames") + "'", 1, 2, "frames/b.png"},
        {"--image '" + File("frame.png") + "' --fov 0", 2, 0, "--fov must be between"},
        {"--image '" + File("frame.png") + "' --fov 180", 2, 0, "--fov must be between"},
        {"--image '" + File("frame.png") + "' --fov wide", 2, 0, "usage"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        const Outcome r = Track(c.arguments);
        EXPECT_EQ(r.code, c.code) << r.err;
        EXPECT_EQ(r.Lines(), c.lines) << r.out;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    }
    // One line of output does not yet show that the page was found, so the good frame is checked
    // for that as well.
    EXPECT_NE(Track("--image '" + File("frame.png") + "'").out.find("\"Detected\""), std::string::npos);
}

TEST_F(TrackToolTest, MakeDatasetRefusesPicturesItCannotUseAndSaysWhenThereIsNoMask) {
    struct Case {
        // Written as file:name:WIDTHxHEIGHT, with an optional fourth part naming the print mask.
        std::string target;
        int code;
        std::string says;
    } const cases[] = {
        {File("page.png") + ":page:1x1", 0, "page: no print mask given"},
        {File("page.png") + ":page:1x1:" + File("page.png"), 0, "1 targets"},
        {File("blank.png") + ":blank:1x1", 1, "too little texture"},
        {File("huge.png") + ":huge:1x1", 1, "20000 x 20000 pixels"},
        {File("page.png") + ":page:1x1:" + File("huge.png"), 1, "20000 x 20000 pixels"},
        {File("damaged.png") + ":page:1x1", 1, "header is damaged"},
        {File("page.png") + ":page:wide", 2, "bad size"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        const Outcome r =
            Tool(MAKE_DATASET_BIN, "--out '" + File("out") + "' --name Made '" + c.target + "'");
        EXPECT_EQ(r.code, c.code) << r.err;
        // Both streams are searched together, since the expected text may belong to a successful
        // run as well as to a failed one.
        EXPECT_NE((r.out + r.err).find(c.says), std::string::npos) << r.out << r.err;
    }
    // The reverse of the first case: with a mask given, the notice about a missing one must not
    // appear.
    const Outcome masked =
        Tool(MAKE_DATASET_BIN, "--out '" + File("out") + "' --name Made '" + File("page.png") +
                                   ":page:1x1:" + File("page.png") + "'");
    EXPECT_EQ(masked.out.find("no print mask"), std::string::npos);
}

TEST(ImageFileTest, SizesComeFromTheHeaderAlone) {
    std::vector<unsigned char> png, jpeg, bmp;
    // 50 wide and 30 high: cv::Mat takes rows first, cv::Size takes the width first.
    cv::Mat picture(30, 50, CV_8UC3, cv::Scalar(1, 2, 3));
    cv::imencode(".png", picture, png);
    cv::imencode(".jpg", picture, jpeg);
    cv::imencode(".bmp", picture, bmp);
    for (const auto* bytes : {&png, &jpeg, &bmp}) {
        const auto size = ImageFile::HeaderSize(*bytes);
        ASSERT_TRUE(size);
        EXPECT_EQ(*size, cv::Size(50, 30));
        std::string error;
        // The pixel limit is inclusive: 1500 pixels pass a limit of 1500 and are refused at 1499,
        // with the size named in the error.
        EXPECT_FALSE(ImageFile::Decode(*bytes, cv::IMREAD_COLOR, 50 * 30, error).empty()) << error;
        EXPECT_TRUE(ImageFile::Decode(*bytes, cv::IMREAD_COLOR, 50 * 30 - 1, error).empty());
        EXPECT_NE(error.find("50 x 30 pixels"), std::string::npos);
        // Cut short: a header that ends early gives no size.
        EXPECT_FALSE(ImageFile::HeaderSize(std::span(bytes->data(), 10)));
    }
    // A GIF signature, a picture format outside the three above.
    const std::vector<unsigned char> other{'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0};
    EXPECT_FALSE(ImageFile::HeaderSize(other));
}

}  // namespace
