#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Color.h"
#include "platform/ui/Text.h"

namespace platform::ui {

// The code points of UTF-8 text; a broken byte reads as U+FFFD, so nothing is dropped or merged.
std::u32string DecodeUtf8(std::string_view text);

// One character to draw with its colour.
struct StyledChar {
    char32_t code = 0;
    engine::Color color;
};

// The characters of a text in `color`. With rich text, <color=#rrggbb[aa]> or <color=name> ...
// </color> colour what they enclose, <b>, <i> and <size=n> (and their ends) are left out, and
// anything else stays text.
std::vector<StyledChar> ParseRichText(std::string_view text, bool rich, const engine::Color& color);

// Glyph measures of a font at a size in pixels (whole pixels, as the glyphs are placed).
class GlyphMetrics {
  public:
    virtual ~GlyphMetrics() = default;
    virtual int Advance(char32_t code, int pixelSize) = 0;
    virtual int Ascender(int pixelSize) = 0;
    virtual int LineHeight(int pixelSize) = 0;
};

struct TextLayoutSettings {
    int fontSize = 14;  // pixels
    int width = 0;      // the rectangle, pixels
    int height = 0;
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool wrap = true;
    bool truncate = false;  // keep only the lines that fit the height
    float lineSpacing = 1.0f;
    bool bestFit = false;
    int minSize = 10;
    int maxSize = 40;
};

struct LaidOutGlyph {
    char32_t code = 0;
    engine::Color color;
    int x = 0;         // pen position from the rectangle's left edge
    int baseline = 0;  // from the rectangle's top edge, downwards
    int advance = 0;
};

struct LaidOutLine {
    std::size_t first = 0;  // index into the characters laid out
    std::size_t count = 0;  // characters on the line, trailing spaces left out
    int width = 0;
};

struct TextLayout {
    int pixelSize = 0;
    int lineHeight = 0;
    std::vector<LaidOutLine> lines;
    std::vector<LaidOutGlyph> glyphs;  // the drawn ones (no spaces at line ends, no line breaks)
    int width = 0;                     // widest line
    int height = 0;                    // lines times their spacing
    bool fits = true;                  // inside the rectangle
};

// Characters that no line may start with, and that no line may end with.
bool IsClosingPunctuation(char32_t code);
bool IsOpeningPunctuation(char32_t code);
// Scripts written without spaces, where a line may break between any two characters.
bool BreaksAnywhere(char32_t code);

// Lines of `text` in the rectangle: wrapped (when asked) between any two CJK characters and at
// spaces elsewhere, a word longer than a line broken where it overflows, no line starting with
// closing or ending with opening punctuation (the character before moves down with it; a line of
// one character keeps it). Line breaks ("\n") always break. Lines are aligned within the rectangle.
TextLayout LayOutText(const std::vector<StyledChar>& text, const TextLayoutSettings& settings,
                      GlyphMetrics& metrics);

}  // namespace platform::ui
