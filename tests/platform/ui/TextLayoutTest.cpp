/*
 * Checks line breaking, alignment, best fit, truncation, rich text and UTF-8 decoding by
 * arithmetic alone, with no font and no screen. A test parses a string into styled characters,
 * fills in the settings and passes both to Lay, which runs the layout with FixedMetrics. Because
 * those widths and heights follow simple formulas, the expected lines, positions and sizes can be
 * worked out by hand. The tests share no state.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/TextLayout.h"

namespace {

namespace ui = platform::ui;

// CJK characters a full em wide, everything else half; lines 1.25 em apart.
class FixedMetrics : public ui::GlyphMetrics {
  public:
    // At size 10 a CJK character is 10 wide and a Latin letter 5. Halves are cut off, so a letter
    // at size 7 is 3 wide.
    int Advance(char32_t code, int size) override { return ui::BreaksAnywhere(code) ? size : size / 2; }
    int Ascender(int size) override { return size * 4 / 5; }
    // Integer division cuts here too: size 10 gives 10 + 2 = 12, not 12.5. The expected heights in
    // the tests rely on this.
    int LineHeight(int size) override { return size + size / 4; }
};

// Picks the UTF-8 length from the code's range; 0x4F60, for instance, needs three bytes and
// becomes E4 BD A0. Surrogates and codes above 0x10FFFF are not rejected.
std::string Encode(char32_t c) {
    std::string out;
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
    return out;
}

// The laid-out lines joined by "|".
std::string Lines(const ui::TextLayout& layout, const std::vector<ui::StyledChar>& text) {
    std::string out;
    for (std::size_t i = 0; i < layout.lines.size(); ++i) {
        // Separators go between lines only, so an empty line shows up as two in a row.
        if (i) out += "|";
        const ui::LaidOutLine& line = layout.lines[i];
        // A line is a range of indices into the text. Characters that belong to no line, such as
        // spaces dropped at a break, therefore do not appear: "ab   cd" gives "ab|cd".
        for (std::size_t k = line.first; k < line.first + line.count; ++k) out += Encode(text[k].code);
    }
    return out;
}

ui::TextLayout Lay(const std::vector<ui::StyledChar>& text, ui::TextLayoutSettings settings) {
    // Lives only for this call; the returned layout is read after the metrics are gone.
    FixedMetrics metrics;
    return ui::LayOutText(text, settings, metrics);
}

template <class Case>
std::string CaseName(const ::testing::TestParamInfo<Case>& param) {
    // GoogleTest builds the test's name from this, so case names must be unique and made of
    // letters, digits or underscores.
    return param.param.name;
}

// Widths are in pixels at font size 10: 20 holds two CJK characters or four Latin ones.
struct WrapCase {
    const char* name;
    const char* text;
    int width;
    const char* lines;
};

class TextWrapTest : public ::testing::TestWithParam<WrapCase> {};

TEST_P(TextWrapTest, BreaksWhereTheRulesAllow) {
    const WrapCase& c = GetParam();
    const auto text = ui::ParseRichText(c.text, true, platform::engine::Color::White());
    ui::TextLayoutSettings settings;
    settings.fontSize = 10;
    settings.width = c.width;
    // High enough that the height plays no part in these cases.
    settings.height = 1000;
    const ui::TextLayout layout = Lay(text, settings);
    EXPECT_EQ(Lines(layout, text), c.lines);
    // A mark that may not start a line can stick out past the edge: "你。" in a width of 10 stays
    // together and is 20 wide. Lines that end in such a mark are left out of the width check.
    for (const ui::LaidOutLine& line : layout.lines) {
        // Only hanging punctuation may run over.
        if (line.count > 0 && !ui::IsClosingPunctuation(text[line.first + line.count - 1].code)) {
            EXPECT_LE(line.width, c.width) << c.name;
        }
    }
}

// In "你好，世界" at 20 the first two characters fill the line, but the comma may not start the next,
// so 好 moves down with it. In "你好「世界」" at 30 the opening quote would fit but may not end a line;
// then 界 goes down to keep the closing quote company.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextWrapTest,
    ::testing::Values(WrapCase{"CjkBreaksBetweenAnyTwo", "你好世界", 20, "你好|世界"},
                      WrapCase{"CommaNeverStartsALine", "你好，世界", 20, "你|好，|世界"},
                      WrapCase{"StopNeverStartsALine", "我们走。好", 30, "我们|走。好"},
                      WrapCase{"TwoClosingMarksStayTogether", "你好！？世界", 30, "你|好！？|世界"},
                      WrapCase{"ClosingQuoteStaysOn", "他说「好」", 40, "他说|「好」"},
                      WrapCase{"OpeningQuoteNeverEndsALine", "你好「世界」", 30, "你好|「世|界」"},
                      WrapCase{"ALoneCharacterKeepsItsMark", "你。", 10, "你。"},
                      WrapCase{"LatinBreaksAtSpaces", "hello world", 30, "hello|world"},
                      WrapCase{"SpacesAtTheBreakAreDropped", "ab   cd", 10, "ab|cd"},
                      WrapCase{"ALongWordBreaksWhereItOverflows", "abcdefghij", 20, "abcd|efgh|ij"},
                      WrapCase{"LatinNextToCjkBreaksBetween", "ab你好", 20, "ab你|好"},
                      WrapCase{"LatinPunctuationStaysWithItsWord", "one, two", 15, "one,|two"},
                      WrapCase{"LineBreaksAlwaysBreak", "你\n\n好", 1000, "你||好"},
                      WrapCase{"RichTextTagsTakeNoRoom", "<color=#ff0000>你好</color><b>世界</b>", 20,
                               "你好|世界"},
                      WrapCase{"UnknownTagsAreText", "<x>", 100, "<x>"}),
    CaseName<WrapCase>);

TEST(TextLayoutTest, WithoutWrappingALineRunsOverAndDoesNotFit) {
    const auto text = ui::ParseRichText("你好世界", false, platform::engine::Color::White());
    ui::TextLayoutSettings settings;
    settings.fontSize = 10;
    settings.width = 20;
    settings.height = 100;
    settings.wrap = false;
    const ui::TextLayout layout = Lay(text, settings);
    ASSERT_EQ(layout.lines.size(), 1u);
    EXPECT_EQ(layout.width, 40);
    // The one line is 4 x 10 = 40 wide in a rectangle of 20.
    EXPECT_FALSE(layout.fits);
}

TEST(TextLayoutTest, AlignmentPlacesTheBlockInItsRectangle) {
    const auto text = ui::ParseRichText("你好\n世", false, platform::engine::Color::White());
    ui::TextLayoutSettings settings;
    settings.fontSize = 10;  // lines 12 apart, ascender 8
    settings.width = 100;
    settings.height = 50;
    // Expected places count from the rectangle's upper-left corner, with y downwards. The block is
    // 24 high, so centred it starts at (50 - 24) / 2 = 13 and its first baseline is 13 + 8 = 21.
    // Lines are centred one by one: 20 wide starts at 40, 10 wide at 45.
    struct Case {
        ui::TextAnchor anchor;
        int firstX, secondX, firstBaseline;
    };
    for (const Case& c :
         {Case{ui::TextAnchor::UpperLeft, 0, 0, 8}, Case{ui::TextAnchor::MiddleCenter, 40, 45, 13 + 8},
          Case{ui::TextAnchor::LowerRight, 80, 90, 50 - 24 + 8}}) {
        settings.alignment = c.anchor;
        const ui::TextLayout layout = Lay(text, settings);
        // The line break takes a place in the text but produces no glyph, so index 2 is the
        // character on the second line.
        ASSERT_EQ(layout.glyphs.size(), 3u);
        EXPECT_EQ(layout.glyphs[0].x, c.firstX) << static_cast<int>(c.anchor);
        EXPECT_EQ(layout.glyphs[2].x, c.secondX) << static_cast<int>(c.anchor);
        EXPECT_EQ(layout.glyphs[0].baseline, c.firstBaseline) << static_cast<int>(c.anchor);
        EXPECT_EQ(layout.glyphs[2].baseline, c.firstBaseline + 12) << static_cast<int>(c.anchor);
    }
}

struct FitCase {
    const char* name;
    const char* text;
    int width, height, minSize, maxSize;
    bool wrap;
    int expectedSize;
};

class BestFitTest : public ::testing::TestWithParam<FitCase> {};

TEST_P(BestFitTest, TakesTheLargestSizeThatFits) {
    const FitCase& c = GetParam();
    const auto text = ui::ParseRichText(c.text, false, platform::engine::Color::White());
    ui::TextLayoutSettings settings;
    settings.fontSize = 99;  // not used with best fit
    settings.width = c.width;
    settings.height = c.height;
    settings.wrap = c.wrap;
    settings.bestFit = true;
    settings.minSize = c.minSize;
    settings.maxSize = c.maxSize;
    const ui::TextLayout layout = Lay(text, settings);
    EXPECT_EQ(layout.pixelSize, c.expectedSize);
    // When the result is the minimum, the text may not fit at all, so only larger results are
    // checked further. The swapped limits are skipped too, since 8 is below their minSize of 12.
    if (c.expectedSize > c.minSize) {
        EXPECT_TRUE(layout.fits);
        settings.bestFit = false;
        // Holds even where the maximum decided: at 21 only one character fits in 40, and four
        // lines of 26 need 104 of the 100 available.
        settings.fontSize = c.expectedSize + 1;
        EXPECT_FALSE(Lay(text, settings).fits) << "one size larger would have fitted";
    }
}

// "WrappedLinesShareTheHeight" traced: at 13 three characters fit in 40, so eight take three lines
// of 16, 48 in all. At 14 only two fit, and four lines of 17 need 68, more than the 50 there are.
INSTANTIATE_TEST_SUITE_P(
    Cases, BestFitTest,
    ::testing::Values(FitCase{"OneLineInALowBox", "你好世界", 40, 12, 4, 20, true, 10},
                      FitCase{"TheMaxWhenThereIsRoom", "你好世界", 40, 100, 4, 20, true, 20},
                      FitCase{"WrappedLinesShareTheHeight", "你好世界你好世界", 40, 50, 4, 30, true, 13},
                      FitCase{"WithoutWrapTheWidthDecides", "你好世界", 30, 100, 4, 30, false, 7},
                      FitCase{"TheMinWhenNothingFits", "你好世界你好世界", 10, 10, 8, 12, true, 8},
                      FitCase{"SwappedLimitsStillEnd", "你好", 5, 5, 12, 8, true, 8}),
    CaseName<FitCase>);

TEST(TextLayoutTest, TruncatingKeepsTheLinesThatFit) {
    const auto text = ui::ParseRichText("你好世界你好", false, platform::engine::Color::White());
    ui::TextLayoutSettings settings;
    settings.fontSize = 10;
    settings.width = 20;
    // Six characters at two a line make three lines; the third would end at 36.
    settings.height = 30;  // two lines of 12
    settings.truncate = true;
    const ui::TextLayout layout = Lay(text, settings);
    EXPECT_EQ(layout.lines.size(), 2u);
    EXPECT_EQ(layout.glyphs.size(), 4u);
    // Cutting lines off does not count as fitting.
    EXPECT_FALSE(layout.fits);
}

TEST(TextLayoutTest, RichTextColoursWhatItEncloses) {
    // Colours nest: after the inner closing tag, d is green again, and e is back to the text's own
    // colour.
    const auto text = ui::ParseRichText("a<color=#00ff0080>b<color=red>c</color>d</color>e", true,
                                        platform::engine::Color(1, 1, 1, 0.5f));
    ASSERT_EQ(text.size(), 5u);
    EXPECT_EQ(text[0].color, platform::engine::Color(1, 1, 1, 0.5f));
    EXPECT_NEAR(text[1].color.g, 1.0f, 1e-6f);
    // 0x80 is 128 / 255, about 0.502, and times 0.5 gives 0.251, hence the wide tolerance.
    EXPECT_NEAR(text[1].color.a, 0.25f, 0.01f);  // the tag's alpha times the text's
    EXPECT_EQ(text[2].color.r, 1.0f);
    EXPECT_EQ(text[2].color.g, 0.0f);
    EXPECT_NEAR(text[3].color.g, 1.0f, 1e-6f);
    EXPECT_EQ(text[4].color, platform::engine::Color(1, 1, 1, 0.5f));
    // Without rich text the tags are characters.
    EXPECT_EQ(ui::ParseRichText("<b>x</b>", false, platform::engine::Color::White()).size(), 8u);
}

TEST(TextLayoutTest, BrokenUtf8KeepsEveryByteAsAReplacement) {
    // The literal is in pieces because b is a hexadecimal digit and would be read as part of the
    // escape before it. The cut-off sequence E4 BD yields two replacements, one for each byte, and
    // decoding picks up again at b.
    const std::u32string codes = ui::DecodeUtf8(std::string("a\xE4\xBD") + "b\xFF" + "\xE4\xBD\xA0");
    EXPECT_EQ(codes, (std::u32string{U'a', 0xFFFD, 0xFFFD, U'b', 0xFFFD, U'你'}));
}

TEST(TextLayoutTest, TenThousandCharactersLayOutOnOneLineOrWrapped) {
    std::string long_text;
    // The codes repeat after 5000 and stay within 0x4E00 to 0x6187.
    for (int i = 0; i < 10000; ++i) long_text += Encode(static_cast<char32_t>(0x4E00 + i % 5000));
    const auto text = ui::ParseRichText(long_text, false, platform::engine::Color::White());
    ui::TextLayoutSettings settings;
    settings.fontSize = 10;
    settings.width = 300;
    settings.height = 40;
    settings.wrap = false;
    const ui::TextLayout line = Lay(text, settings);
    EXPECT_EQ(line.lines.size(), 1u);
    EXPECT_EQ(line.width, 100000);
    settings.wrap = true;
    const ui::TextLayout wrapped = Lay(text, settings);
    // 30 characters fit in 300, which makes 333 full lines and one for the remaining 10. All are
    // kept although the height is only 40, because truncation was not asked for.
    EXPECT_EQ(wrapped.lines.size(), 10000u / 30u + 1u);
}

}  // namespace
