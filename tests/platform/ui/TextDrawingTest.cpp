/*
 * Draws UI texts and input fields with the real font into an off-screen image and compares the
 * result, pixel by pixel, with the same string rasterised directly through FreeType. A test places
 * a text with Label, runs Frames so that the UI draws, takes the reference from Expected, and
 * judges the screen with Difference and Ink. Screen size, back buffer, font library and current
 * language are process-wide, so SetUp puts them into a known state before the canvas is made. The
 * later tests also bound how many glyphs get rasterised and check what is logged when a font
 * cannot be used.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "platform/engine/RenderTexture.h"
#include "platform/l10n/LocalizationManager.h"
#include "platform/l10n/TermTable.h"
#include "platform/ui/Font.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Text.h"
#include "tests/platform/ui/UiFixture.h"

namespace uitest {
namespace {

namespace l10n = platform::l10n;

constexpr const char* kSimplified = "Noto Sans CJK SC";
constexpr const char* kTraditional = "Noto Sans CJK TC";

// Writes the three-byte UTF-8 form only, so the code must lie in 0x0800 to 0xFFFF; a smaller one
// would come out as an overlong, invalid sequence. Example: 0x4E00 gives E4 B8 80.
std::string Utf8(char32_t c) {
    std::string out;
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    return out;
}

// A 400 x 200 screen drawn by the UI alone (black where nothing is), texts in the real font.
class TextDrawingTest : public UiTest {
  protected:
    void SetUp() override {
        UiTest::SetUp();
        // Must match the size of the render texture below; Difference and the whole-screen Ink
        // calls have 400 and 200 written out as well.
        engine::Screen::SetSize(400, 200);
        screen = std::make_shared<engine::RenderTexture>(400, 200, 0);
        engine::RenderTexture::SetBackBuffer(screen);
        l10n::TermTable table;
        table.AddLanguage({"Chinese (Simplified)", "zh-CN"});
        table.AddLanguage({"Chinese (Traditional)", "zh-TW"});
        table.SetTerm("hint", "zh-CN", "简");
        table.SetTerm("hint", "zh-TW", "繁");
        // Set before Initialize so that the tests start in Simplified Chinese, the family Expected
        // uses by default.
        l10n::LocalizationManager::SetDeviceLanguageProvider([] { return "zh-CN"; });
        l10n::LocalizationManager::Initialize(table);
        // Glyph atlases outlive a test, and the tests that count atlases and glyphs need to start
        // from none.
        ui::FontLibrary::Get().Reset();
        canvas = MakeCanvas();
    }
    void TearDown() override {
        // The back buffer is global, so it is let go here; otherwise the next test would draw into
        // this fixture's texture.
        engine::RenderTexture::SetBackBuffer(nullptr);
        ui::FontLibrary::Get().Reset();
        UiTest::TearDown();
    }

    // A white, upper-left aligned text whose rectangle's upper-left corner is (left, top).
    ui::Text* Label(const std::string& value, int left, int top, glm::vec2 size, int fontSize) {
        // Make takes the centre of the rectangle, with y pointing up. Label at (50, 150) with size
        // (330, 100) therefore gets its centre at (50 + 165, 150 - 50) = (215, 100).
        auto* text = Make<ui::Text>(
            "Label", canvas->Transform(),
            {static_cast<float>(left) + size.x / 2, static_cast<float>(top) - size.y / 2}, size);
        text->SetText(value);
        text->SetFontSize(fontSize);
        text->SetAlignment(ui::TextAnchor::UpperLeft);
        return text;
    }

    // If FreeType cannot draw the line, this records a failure but lets the test go on with an
    // empty image. Difference is 0 and InkOf is 0 for such an image, so the failure recorded here
    // is what reveals the problem.
    static ui::GrayImage Expected(const std::string& value, int size, const char* family = kSimplified) {
        std::string error;
        auto image =
            ui::RenderLineWithFreeType(ui::FontLibrary::kDefaultFontPath, family, size, value, &error);
        EXPECT_TRUE(image) << error;
        return image ? *image : ui::GrayImage{};
    }

    // The largest difference between the screen's red channel and `expected` placed with its
    // upper-left corner at (left, top) in screen pixels (y up).
    int Difference(const ui::GrayImage& expected, int left, int top) const {
        // Looks only inside the reference's own rectangle, so stray pixels elsewhere need a
        // separate Ink check. One channel is enough because the texts compared are white on black.
        int worst = 0;
        for (int y = 0; y < expected.height; ++y) {
            for (int x = 0; x < expected.width; ++x) {
                // Image rows run downwards and screen rows upwards: with top 150, image row 0 is
                // screen row 149. Reference pixels that fall off the screen are compared with
                // black.
                const int sx = left + x, sy = top - 1 - y;
                const int shown =
                    (sx >= 0 && sy >= 0 && sx < 400 && sy < 200) ? screen->GetTexel(sx, sy).r : 0;
                worst = std::max(worst, std::abs(shown - static_cast<int>(expected.At(x, y))));
            }
        }
        return worst;
    }
    // The upper bounds are exclusive and nothing is clamped, so callers have to stay within the
    // screen.
    int Ink(int x0, int y0, int x1, int y1) const {
        int sum = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) sum += screen->GetTexel(x, y).r;
        return sum;
    }
    // Same unit as Ink, so the two sums can be compared directly.
    static int InkOf(const ui::GrayImage& image) {
        int sum = 0;
        for (std::uint8_t v : image.pixels) sum += v;
        return sum;
    }

    std::shared_ptr<engine::RenderTexture> screen;
    ui::Canvas* canvas = nullptr;
};

TEST_F(TextDrawingTest, GlyphsLandWhereTheLayoutPutsThemAsFreeTypeDrawsThem) {
    Label("你好，世界 AR", 50, 150, {330, 100}, 32);
    Frames(1);
    const ui::GrayImage expected = Expected("你好，世界 AR", 32);
    // A blank reference would match a blank screen, so the string must first have more ink than
    // 100 fully white pixels.
    ASSERT_GT(InkOf(expected), 255 * 100);
    // One step of 255 is allowed for rounding in blending.
    EXPECT_LE(Difference(expected, 50, 150), 1);
    // Nothing anywhere else: the whole screen's ink is the string's.
    EXPECT_EQ(Ink(0, 0, 400, 200), InkOf(expected));
}

TEST_F(TextDrawingTest, ColourAndAlphaTintTheGlyphs) {
    ui::Text* text = Label("田", 100, 150, {100, 100}, 64);
    text->SetColor({1.0f, 0.0f, 0.0f, 0.5f});
    Frames(1);
    const ui::GrayImage expected = Expected("田", 64);
    int checked = 0;
    for (int y = 0; y < expected.height; ++y) {
        for (int x = 0; x < expected.width; ++x) {
            // Only fully covered pixels have a simple expected value: red 255 at alpha 0.5 over
            // black is 127.5, hence 128 give or take 1. Edge pixels are skipped.
            if (expected.At(x, y) != 255) continue;
            const engine::Color32 shown = screen->GetTexel(100 + x, 149 - y);
            EXPECT_NEAR(shown.r, 128, 1);
            EXPECT_EQ(shown.g, 0);
            ++checked;
        }
    }
    // Without this the test would pass when no pixel was fully covered and the loop compared
    // nothing.
    EXPECT_GT(checked, 100);
}

TEST_F(TextDrawingTest, WrappedLinesAndCentringFollowTheRectangle) {
    // Two 50 px characters fill the 100 px width exactly, so the centred lines still start at x
    // 100.
    Label("你好世界", 100, 180, {100, 160}, 50)->SetAlignment(ui::TextAnchor::UpperCenter);
    Frames(1);
    // Two characters a line (50 px each); the lines are the face's line height apart.
    const ui::GrayImage first = Expected("你好", 50), second = Expected("世界", 50);
    EXPECT_LE(Difference(first, 100, 180), 1);
    // The reference image is one line height tall, which makes its height the step from the first
    // line's top to the second's.
    EXPECT_LE(Difference(second, 100, 180 - first.height), 1);
}

TEST_F(TextDrawingTest, TheFaceFollowsTheLanguage) {
    // 骨 is drawn differently in Simplified and Traditional Chinese.
    const ui::GrayImage simplified = Expected("骨", 64, kSimplified),
                        traditional = Expected("骨", 64, kTraditional);
    // Equal widths let both references be held against the same spot, and different pixels make
    // the two outcomes below exclude each other.
    ASSERT_EQ(simplified.width, traditional.width);
    ASSERT_NE(simplified.pixels, traditional.pixels);
    Label("骨", 100, 150, {100, 100}, 64);
    Frames(1);
    EXPECT_LE(Difference(simplified, 100, 150), 1);
    EXPECT_GT(Difference(traditional, 100, 150), 100);

    // Neither the text nor the font library is touched here; the language change alone has to
    // replace the glyph by the next frame.
    l10n::LocalizationManager::SetCurrentLanguageCode("zh-TW");
    Frames(1);
    EXPECT_LE(Difference(traditional, 100, 150), 1);
    EXPECT_GT(Difference(simplified, 100, 150), 100);
}

// Adds an input field to the drawing fixture. The label covers x 60 to 340 and y 75 to 125, and
// the tests below use these edges as plain numbers.
class InputFieldDrawingTest : public TextDrawingTest {
  protected:
    void SetUp() override {
        TextDrawingTest::SetUp();
        ui::Image* background = Make("Field", canvas->Transform(), {200, 100}, {300, 60});
        // Black, so that the background adds nothing to the red channel and only glyphs and caret
        // count as ink.
        background->SetColor(engine::Color::Black());
        field = background->GameObject()->AddComponent<ui::InputField>();
        label = Label("", 60, 125, {280, 50}, 30);
        // Keeps the label, which lies over the field's image, from being the target of a tap.
        label->SetRaycastTarget(false);
        field->SetTextComponent(label);
        Frames(1);
    }
    ui::InputField* field = nullptr;
    ui::Text* label = nullptr;
};

TEST_F(InputFieldDrawingTest, APasswordShowsItsMaskNeverItsCharacters) {
    field->SetContentType(ui::InputField::ContentType::Password);
    field->SetText("abc123");
    Frames(1);
    // The label holds the mask itself, so the real characters never reach the text that is drawn.
    EXPECT_EQ(label->GetText(), "******");
    EXPECT_LE(Difference(Expected("******", 30), 60, 125), 1);
    EXPECT_GT(Difference(Expected("abc123", 30), 60, 125), 100);
}

TEST_F(InputFieldDrawingTest, TheCaretStandsAfterTheTextWhileEditingAndBlinks) {
    field->SetText("ab");
    Frames(1);
    const ui::GrayImage text = Expected("ab", 30);
    // A strip 4 px wide directly right of the text, as high as the label.
    const auto caretInk = [&] { return Ink(60 + text.width, 75, 60 + text.width + 4, 125); };
    EXPECT_EQ(caretInk(), 0);  // not editing: no caret
    user.Tap(*field);
    Frames(1);
    EXPECT_TRUE(field->IsFocused());
    // More than 20 white pixels: the caret is narrow, so it has to be a tall bar to reach this.
    EXPECT_GT(caretInk(), 255 * 20);
    EXPECT_LE(Difference(text, 60, 125), 1);  // the caret is beside the text, not over it
    // 0.85 blinks a second make a period of about 1.18 s; half of it plus 0.05 s is about 0.64 s,
    // which falls in the dark half.
    Seconds(1.0 / 0.85 / 2 + 0.05);           // half a blink later
    EXPECT_EQ(caretInk(), 0);
}

TEST_F(InputFieldDrawingTest, TenThousandCharactersShowTheirEndAndRasteriseOnlyWhatShows) {
    std::string value;
    // The codes 0x4E00 to 0x750F are all different, so the atlas's glyph count shows how many
    // characters were really rasterised.
    for (char32_t i = 0; i < 10000; ++i) value += Utf8(0x4E00 + i);
    field->SetText(value);
    user.Tap(*field);
    Frames(2);
    ui::GlyphAtlas* atlas = ui::FontLibrary::Get().Atlas(30);
    ASSERT_NE(atlas, nullptr);
    EXPECT_LT(atlas->GlyphCount(), 40u);  // about ten visible characters, not ten thousand
    EXPECT_EQ(ui::FontLibrary::Get().AtlasCount(), 1u);
    // The end is in view, kept inside the field's label.
    const ui::GrayImage last = Expected(Utf8(0x4E00 + 9999), 30);
    constexpr int kCaret = 1;  // pixels wide at 30 px
    // The label's right edge is 340. With the caret's 1 px and a 30 px glyph the last character
    // starts at x 309, so the caret still fits inside.
    EXPECT_LE(Difference(last, 60 + 280 - kCaret - last.width, 125), 1);
    EXPECT_EQ(Ink(0, 0, 59, 200), 0);
    EXPECT_EQ(Ink(341, 0, 400, 200), 0);

    // Typing more keeps it bounded too.
    user.Type(*field, Utf8(0x9000) + Utf8(0x9001));
    Frames(2);
    EXPECT_LT(ui::FontLibrary::Get().Atlas(30)->GlyphCount(), 60u);
}

TEST_F(TextDrawingTest, ALongWrappedTextDrawsOnlyTheGlyphsOnTheScreen) {
    std::string value;
    for (char32_t i = 0; i < 10000; ++i) value += Utf8(0x4E00 + i);
    // The rectangle is the whole screen. At 20 characters a line the text has 500 lines, most of
    // them below the bottom edge.
    Label(value, 0, 200, {400, 200}, 20);
    Frames(2);
    EXPECT_LT(ui::FontLibrary::Get().Atlas(20)->GlyphCount(), 400u);  // 20 x 10 cells show
    EXPECT_GT(Ink(0, 0, 400, 200), 0);
}

TEST_F(TextDrawingTest, GlyphsPlacedBeforeTheAtlasGrewStillShow) {
    // Seventy different characters at one size outgrow the atlas's first page within one frame.
    std::string value, firstLine;
    for (char32_t i = 0; i < 70; ++i) value += Utf8(0x4E00 + i * 7);
    Label(value, 0, 200, {400, 200}, 30);
    Frames(1);
    ui::GlyphAtlas* atlas = ui::FontLibrary::Get().Atlas(30);
    // Shows that the page really grew; otherwise the comparisons below would not test what they
    // are meant to.
    ASSERT_GT(atlas->Page(0)->Width(), 128);
    // With a 30 px glyph this is 400 / 30 = 13 characters. They come first in the text, so they
    // were placed while the page was still small and must survive its growth.
    const int perLine = 400 / Expected(Utf8(0x4E00), 30).width;
    for (char32_t i = 0; i < static_cast<char32_t>(perLine); ++i) firstLine += Utf8(0x4E00 + i * 7);
    EXPECT_LE(Difference(Expected(firstLine, 30), 0, 200), 1);
    Frames(1);  // and the next frame, from the grown page alone
    EXPECT_LE(Difference(Expected(firstLine, 30), 0, 200), 1);
}

TEST_F(TextDrawingTest, AFontWithoutTheLanguagesFaceIsSaidOncePerLanguage) {
    // Same package, other families ("Noto Serif CJK ...").
    ui::FontLibrary::Get().SetFontPath("/usr/share/fonts/opentype/noto/NotoSerifCJK-Regular.ttc");
    Label("你好", 50, 150, {300, 100}, 32);
    Frames(2);
    l10n::LocalizationManager::SetCurrentLanguageCode("zh-TW");
    Frames(2);
    // Two frames were drawn in each language, so a message repeated per frame would give more than
    // two.
    EXPECT_EQ(log.Count("has no face of the family"), 2u);
    EXPECT_TRUE(log.Contains("\"Noto Sans CJK SC\""));
    EXPECT_TRUE(log.Contains("\"Noto Sans CJK TC\""));
    EXPECT_EQ(Ink(0, 0, 400, 200), 0);
}

// One unusable font: make prepares it in the given folder and returns its path, and says is a
// piece of the error line expected for it. make is a plain function pointer, so the lambdas below
// cannot capture anything.
struct BadFont {
    const char* name;
    std::string (*make)(const std::filesystem::path& folder);
    const char* says;
};

class BadFontTest : public TextDrawingTest, public ::testing::WithParamInterface<BadFont> {};

TEST_P(BadFontTest, OneClearLineAndTheTextsStayUndrawn) {
    // Declared first so that the folder is still there while the frames try to load the font.
    testsupport::TempDir folder;
    ui::FontLibrary::Get().SetFontPath(GetParam().make(folder.Path()));
    auto* box = Make("Box", canvas->Transform(), {350, 50}, {20, 20});
    box->SetColor(engine::Color::Green());
    Label("你好", 50, 150, {300, 100}, 32);
    Frames(3);
    l10n::LocalizationManager::SetCurrentLanguageCode("zh-TW");  // another face of the same file
    Frames(2);
    // Five frames and two languages still give one line, because the fault lies in the file and
    // not in a face.
    EXPECT_EQ(log.Count("Text: "), 1u);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, GetParam().says));
    EXPECT_EQ(Ink(0, 0, 300, 200), 0);
    // The middle of the green box, which has no red and also lies outside the area summed above.
    EXPECT_EQ(screen->GetTexel(350, 50), engine::Color32(0, 255, 0, 255));  // the rest is drawn
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadFontTest,
    ::testing::Values(
        BadFont{"Missing", [](const std::filesystem::path& folder) { return (folder / "none.ttc").string(); },
                "no font file"},
        BadFont{"NotAFont",
                [](const std::filesystem::path& folder) {
                    const auto path = folder / "garbage.ttc";
                    // The temporary stream closes at the end of the statement, so the file is
                    // complete before its path is returned.
                    std::ofstream(path) << std::string(5000, 'x');
                    return path.string();
                },
                "not a font file"},
        BadFont{"Truncated",
                [](const std::filesystem::path& folder) {
                    const auto path = folder / "cut.ttc";
                    std::ifstream in(ui::FontLibrary::kDefaultFontPath, std::ios::binary);
                    // Takes only the first 4096 bytes of the real font, so the file begins like a
                    // font but lacks the data that follows.
                    std::string head(4096, '\0');
                    in.read(head.data(), static_cast<std::streamsize>(head.size()));
                    std::ofstream(path, std::ios::binary) << head;
                    return path.string();
                },
                "is damaged"},
        BadFont{"AFolder", [](const std::filesystem::path& folder) { return folder.string(); },
                "no font file"}),
    [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace uitest
