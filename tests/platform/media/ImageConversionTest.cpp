/*
 * Sends small textures through PNG and JPEG encoding and decoding, and checks that the picture
 * stays upright. Textures count rows from the bottom while files store the top row first, so both
 * directions have to flip. Comparing encode with decode alone would hide a flip missing from both,
 * so OpenCV reads the encoded files and writes one for loading. Other tests cover exact alpha,
 * JPEG quality and data that can't be decoded, which must leave a given texture unchanged.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <opencv2/imgcodecs.hpp>
#include <vector>

#include "platform/media/ImageConversion.h"

namespace {

using platform::engine::Color32;
using platform::engine::Texture2D;
using platform::engine::TextureFormat;
using platform::media::ImageConversion;

// The two differ by 230 in red and in blue, far more than the JPEG tolerance of 24, so Near can't
// take one for the other.
constexpr Color32 kMark{250, 20, 20, 255};   // red
constexpr Color32 kField{20, 20, 250, 255};  // blue

// A picture with its lower-left 8 x 8 block (row 0 = bottom) marked; the other blocks plain.
// Blocks are 8 x 8 so that JPEG keeps them apart.
std::shared_ptr<Texture2D> MarkedTexture(TextureFormat format, int width = 32, int height = 24) {
    auto texture = std::make_shared<Texture2D>(width, height, format, false);
    std::vector<Color32> pixels(static_cast<std::size_t>(width) * height, kField);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) pixels[y * width + x] = kMark;
    texture->SetPixels32(pixels);
    return texture;
}

bool Near(Color32 a, Color32 b, int tolerance) {
    // Alpha isn't compared, as JPEG carries none.
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

// OpenCV's decoder is the independent oracle: its row 0 is the top row of the file.
Color32 FileTexel(const cv::Mat& bgr, int x, int rowFromTop) {
    const auto& p = bgr.at<cv::Vec3b>(rowFromTop, x);
    // OpenCV stores blue first, so the order is turned round. Alpha is filled in, because the
    // image was read as three channels.
    return {p[2], p[1], p[0], 255};
}

struct CodecCase {
    const char* name;
    TextureFormat format;
    bool jpeg;
    int tolerance;
};

TEST(ImageConversionTest, FilesHoldTheTopRowFirstAndDecodeBackUpright) {
    const CodecCase cases[] = {
        {"png rgb", TextureFormat::RGB24, false, 0},         {"png rgba", TextureFormat::RGBA32, false, 0},
        {"png argb", TextureFormat::ARGB32, false, 0},       {"jpeg", TextureFormat::RGB24, true, 24},
        {"jpeg from rgba", TextureFormat::RGBA32, true, 24},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto texture = MarkedTexture(c.format);
        const auto bytes =
            c.jpeg ? ImageConversion::EncodeToJPG(*texture) : ImageConversion::EncodeToPNG(*texture);
        EXPECT_EQ(c.jpeg ? ImageConversion::IsJpeg(bytes) : ImageConversion::IsPng(bytes), true);

        const cv::Mat file = cv::imdecode(bytes, cv::IMREAD_COLOR);
        ASSERT_EQ(file.cols, 32);
        ASSERT_EQ(file.rows, 24);
        // Row 20 from the top of 24 is texture row 3, inside the marked 8 x 8 block.
        EXPECT_TRUE(Near(FileTexel(file, 3, 20), kMark, c.tolerance));    // bottom-left of the file
        EXPECT_TRUE(Near(FileTexel(file, 3, 3), kField, c.tolerance));    // top-left
        EXPECT_TRUE(Near(FileTexel(file, 28, 20), kField, c.tolerance));  // bottom-right

        auto back = ImageConversion::LoadImage(bytes);
        ASSERT_NE(back, nullptr);
        // The loaded format follows the file type and not the source texture: RGB24 written as PNG
        // comes back as RGBA32.
        EXPECT_EQ(back->Format(), c.jpeg ? TextureFormat::RGB24 : TextureFormat::RGBA32);
        EXPECT_TRUE(Near(back->GetTexel(3, 3), kMark, c.tolerance));
        EXPECT_TRUE(Near(back->GetTexel(3, 20), kField, c.tolerance));
        EXPECT_TRUE(Near(back->GetTexel(28, 3), kField, c.tolerance));
    }
}

TEST(ImageConversionTest, APictureWrittenElsewhereLoadsWithItsTopRowAtTheTop) {
    // Six rows by four columns, so the texture is 4 wide and 6 high, with its top row at y = 5.
    cv::Mat bgr(6, 4, CV_8UC3, cv::Scalar(0, 0, 0));
    bgr.at<cv::Vec3b>(0, 0) = cv::Vec3b(0, 0, 255);  // top-left red
    bgr.at<cv::Vec3b>(5, 3) = cv::Vec3b(255, 0, 0);  // bottom-right blue
    std::vector<std::uint8_t> png;
    ASSERT_TRUE(cv::imencode(".png", bgr, png));
    auto texture = ImageConversion::LoadImage(png);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->GetTexel(0, 5), (Color32{255, 0, 0, 255}));
    EXPECT_EQ(texture->GetTexel(3, 0), (Color32{0, 0, 255, 255}));
}

TEST(ImageConversionTest, PngKeepsAlphaExactly) {
    Texture2D texture(3, 1, TextureFormat::RGBA32, false);
    texture.SetPixels32(std::vector<Color32>{{1, 2, 3, 0}, {4, 5, 6, 128}, {7, 8, 9, 255}});
    auto back = ImageConversion::LoadImage(ImageConversion::EncodeToPNG(texture));
    ASSERT_NE(back, nullptr);
    // This includes the colour under alpha 0: the values 1, 2, 3 must survive although the pixel
    // can't be seen.
    EXPECT_EQ(back->GetPixels32(), texture.GetPixels32());
}

// The first value of the first quantisation table: libjpeg scales the standard table (16) by quality.
int FirstQuantValue(const std::vector<std::uint8_t>& jpeg) {
    // Starts after the two-byte start marker. Behind FF DB come two length bytes and one byte for
    // precision and table number, then the first value at i + 5; the loop bound keeps that read
    // inside the data. A result of -1 means that no table was found.
    for (std::size_t i = 2; i + 5 < jpeg.size(); ++i)
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xDB) return jpeg[i + 5];
    return -1;
}

TEST(ImageConversionTest, JpegIsWrittenAtQualitySeventyFiveUnlessToldOtherwise) {
    auto texture = MarkedTexture(TextureFormat::RGB24);
    EXPECT_EQ(FirstQuantValue(ImageConversion::EncodeToJPG(*texture)), 8);  // 16 x 50%
    EXPECT_EQ(FirstQuantValue(ImageConversion::EncodeToJPG(*texture, 50)), 16);
    // Quality 100 scales the table by 0%, and libjpeg raises the resulting 0 to 1.
    EXPECT_EQ(FirstQuantValue(ImageConversion::EncodeToJPG(*texture, 100)), 1);
}

TEST(ImageConversionTest, DataThatIsNoPictureLoadsAsNothingAndLeavesATextureAlone) {
    auto good = ImageConversion::EncodeToPNG(*MarkedTexture(TextureFormat::RGB24));
    auto jpeg = ImageConversion::EncodeToJPG(*MarkedTexture(TextureFormat::RGB24));
    // One JPEG quantisation table alone holds 64 values, so 40 bytes keep the signature but end
    // before the pixel data.
    const std::vector<std::vector<std::uint8_t>> bad = {
        {},
        {'h', 'e', 'l', 'l', 'o'},
        std::vector<std::uint8_t>(good.begin(), good.begin() + good.size() / 2),  // cut short
        std::vector<std::uint8_t>(jpeg.begin(), jpeg.begin() + 40),
    };
    for (const auto& bytes : bad) {
        std::string error;
        EXPECT_EQ(ImageConversion::LoadImage(bytes, &error), nullptr);
        EXPECT_FALSE(error.empty());
        Texture2D texture(2, 2, TextureFormat::RGB24, false);
        // A failed load must not resize or reformat the texture it was given, hence the checks of
        // width and format.
        EXPECT_FALSE(ImageConversion::LoadImage(texture, bytes));
        EXPECT_EQ(texture.Width(), 2);
        EXPECT_EQ(texture.Format(), TextureFormat::RGB24);
    }
}

}  // namespace
