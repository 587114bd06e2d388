/*
 * Turns UTF-8 text with markup into positioned glyphs. ParseRichText decodes the bytes, removes
 * the tags it knows and gives each remaining character a colour; LayOutText then lays that list
 * out at one size, or tries sizes from the largest down. At each size BreakLines measures the
 * characters and cuts paragraphs into lines, and LayOutAt drops lines that do not fit when
 * truncating, measures the block and aligns it. Lines and advances both use indices into the
 * styled list, so it must stay unchanged during a layout.
 */
#include "platform/ui/TextLayout.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace platform::ui {
namespace {

// Takes # with 6 or 8 hex digits in either case, or a name from the table matched exactly in lower
// case. Anything else gives no colour, and the caller then leaves the tag visible as text.
std::optional<engine::Color> ParseColor(std::string_view value) {
    if (!value.empty() && value.front() == '#') {
        const std::string_view hex = value.substr(1);
        if (hex.size() != 6 && hex.size() != 8) return std::nullopt;
        // Alpha starts at 255, so six digits give an opaque colour.
        unsigned channels[4] = {0, 0, 0, 255};
        for (std::size_t i = 0; i < hex.size(); i += 2) {
            unsigned byte = 0;
            for (std::size_t k = i; k < i + 2; ++k) {
                const char c = hex[k];
                unsigned digit = 0;
                if (c >= '0' && c <= '9')
                    digit = static_cast<unsigned>(c - '0');
                else if (c >= 'a' && c <= 'f')
                    digit = static_cast<unsigned>(c - 'a' + 10);
                else if (c >= 'A' && c <= 'F')
                    digit = static_cast<unsigned>(c - 'A' + 10);
                else
                    return std::nullopt;
                // The first digit of a pair is the high one: "A5" gives 10 * 16 + 5 = 165.
                byte = byte * 16 + digit;
            }
            channels[i / 2] = byte;
        }
        return engine::Color(channels[0] / 255.0f, channels[1] / 255.0f, channels[2] / 255.0f,
                             channels[3] / 255.0f);
    }
    struct Named {
        std::string_view name;
        unsigned rgb;
    };
    static constexpr Named kNames[] = {
        {"aqua", 0x00FFFF},   {"black", 0x000000},     {"blue", 0x0000FF},    {"brown", 0xA52A2A},
        {"cyan", 0x00FFFF},   {"darkblue", 0x0000A0},  {"fuchsia", 0xFF00FF}, {"green", 0x008000},
        {"grey", 0x808080},   {"lightblue", 0xADD8E6}, {"lime", 0x00FF00},    {"magenta", 0xFF00FF},
        {"maroon", 0x800000}, {"navy", 0x000080},      {"olive", 0x808000},   {"orange", 0xFFA500},
        {"purple", 0x800080}, {"red", 0xFF0000},       {"silver", 0xC0C0C0},  {"teal", 0x008080},
        {"white", 0xFFFFFF},  {"yellow", 0xFFFF00},
    };
    for (const Named& named : kNames) {
        if (named.name == value)
            return engine::Color(((named.rgb >> 16) & 0xFF) / 255.0f, ((named.rgb >> 8) & 0xFF) / 255.0f,
                                 (named.rgb & 0xFF) / 255.0f, 1.0f);
    }
    return std::nullopt;
}

bool IsSpace(char32_t code) {
    return code == U' ' || code == U'\t' || code == 0x3000;
}

}  // namespace

std::u32string DecodeUtf8(std::string_view text) {
    std::u32string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = 1;
        char32_t value = lead;
        if (lead >= 0xF0 && lead < 0xF8) {
            length = 4;
            value = lead & 0x07;
        } else if (lead >= 0xE0 && lead < 0xF0) {
            length = 3;
            value = lead & 0x0F;
        } else if (lead >= 0xC0 && lead < 0xE0) {
            length = 2;
            value = lead & 0x1F;
        } else if (lead >= 0x80) {
            length = 0;  // a stray continuation byte or an invalid lead
        }
        // A sequence cut short by the end of the text is rejected here, before the loop can read
        // past it.
        bool valid = length > 0 && i + length <= text.size();
        for (std::size_t k = 1; valid && k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            valid = (next & 0xC0) == 0x80;
            // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC, the
            // euro sign.
            value = (value << 6) | (next & 0x3F);
        }
        // Only one byte is skipped, so a good character right after a broken sequence survives: E2
        // followed by 'A' gives U+FFFD, then 'A'.
        if (!valid) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        out.push_back(value);
        i += length;
    }
    return out;
}

// Colour tags nest through a stack whose bottom entry is the base colour. A tag that is not
// recognised, or whose colour does not parse, is kept as ordinary characters, starting with its
// '<'.
std::vector<StyledChar> ParseRichText(std::string_view text, bool rich, const engine::Color& color) {
    const std::u32string codes = DecodeUtf8(text);
    std::vector<StyledChar> out;
    out.reserve(codes.size());
    std::vector<engine::Color> colours{color};
    std::size_t i = 0;
    while (i < codes.size()) {
        if (rich && codes[i] == U'<') {
            const std::size_t close = codes.find(U'>', i + 1);
            // At most 62 characters may stand between the brackets, so a lone '<' with a distant
            // '>' stays text.
            if (close != std::u32string::npos && close - i < 64) {
                std::string tag;
                bool ascii = true;
                for (std::size_t k = i + 1; k < close; ++k) {
                    // The mask below could turn a non-ASCII character into a letter of a known
                    // tag, so one such character rules the whole tag out.
                    ascii = ascii && codes[k] < 0x80;
                    tag.push_back(static_cast<char>(codes[k] & 0x7F));
                }
                bool consumed = false;
                if (ascii) {
                    if (tag.rfind("color=", 0) == 0) {
                        std::string value = tag.substr(6);
                        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
                            value = value.substr(1, value.size() - 2);
                        if (auto parsed = ParseColor(value)) {
                            engine::Color c = *parsed;
                            // The base alpha scales the tag's own, so fading a label fades its
                            // coloured parts too: a tag alpha of 0.5 on a base of 0.5 gives 0.25.
                            c.a *= color.a;
                            colours.push_back(c);
                            consumed = true;
                        }
                    } else if (tag == "/color") {
                        // The base colour is never popped, so colours.back() stays valid; a
                        // surplus closing tag is still removed from the text.
                        if (colours.size() > 1) colours.pop_back();
                        consumed = true;
                    } else if (tag == "b" || tag == "/b" || tag == "i" || tag == "/i" || tag == "/size" ||
                               (tag.rfind("size=", 0) == 0 && tag.size() > 5)) {
                        // Bold, italic and size tags are dropped without changing the characters
                        // they enclose.
                        consumed = true;
                    }
                }
                if (consumed) {
                    i = close + 1;
                    continue;
                }
            }
        }
        out.push_back({codes[i], colours.back()});
        ++i;
    }
    return out;
}

// CanBreakBefore refuses a break in front of these, which keeps them off the start of a line.
bool IsClosingPunctuation(char32_t c) {
    switch (c) {
        case U'，':
        case U'。':
        case U'！':
        case U'？':
        case U'、':
        case U'；':
        case U'：':
        case U'」':
        case U'』':
        case U'）':
        case U'》':
        case U'〉':
        case U'】':
        case U'〕':
        case U'〗':
        case U'”':
        case U'’':
        case U'…':
        case U'～':
        case U'·':
        case U'．':
        case U'﹐':
        case U'﹒':
        case U'］':
        case U'｝':
        case U'々':
        case U'ー':
        case U',':
        case U'.':
        case U'!':
        case U'?':
        case U';':
        case U':':
        case U')':
        case U']':
        case U'}':
        case U'%':
            return true;
        default:
            return false;
    }
}

// CanBreakBefore refuses a break right after these, which keeps them off the end of a line.
bool IsOpeningPunctuation(char32_t c) {
    switch (c) {
        case U'「':
        case U'『':
        case U'（':
        case U'《':
        case U'〈':
        case U'【':
        case U'〔':
        case U'〖':
        case U'“':
        case U'‘':
        case U'［':
        case U'｛':
        case U'(':
        case U'[':
        case U'{':
            return true;
        default:
            return false;
    }
}

// Next to one of these a line may break without a space, once the punctuation rules have had their
// say.
bool BreaksAnywhere(char32_t c) {
    return (c >= 0x2E80 && c <= 0x9FFF) ||  // CJK radicals, punctuation, kana, ideographs
           (c >= 0xAC00 && c <= 0xD7AF) ||  // Hangul
           (c >= 0xF900 && c <= 0xFAFF) ||  // compatibility ideographs
           (c >= 0xFE30 && c <= 0xFE4F) ||  // compatibility forms
           (c >= 0xFF00 && c <= 0xFFEF) ||  // full-width forms
           (c >= 0x20000 && c <= 0x3FFFF);  // supplementary ideographs
}

namespace {

// Whether a line may end before text[k] (k > 0), given what stands either side.
bool CanBreakBefore(const std::vector<StyledChar>& text, std::size_t k) {
    // The order of the tests decides. A space may always be broken before, even after an opening
    // bracket; the punctuation bans come next and so beat both a preceding space and the CJK rule.
    const char32_t prev = text[k - 1].code, cur = text[k].code;
    if (IsSpace(cur)) return true;
    if (IsClosingPunctuation(cur) || IsOpeningPunctuation(prev)) return false;
    if (IsSpace(prev)) return true;
    return BreaksAnywhere(prev) || BreaksAnywhere(cur);
}

// The advances cover the whole text, one for each character, so a line's first index works for
// them directly.
struct Lines {
    std::vector<LaidOutLine> lines;
    std::vector<int> advances;
};

// Fills each line greedily and falls back to the last allowed break when the next character would
// overflow. Newlines always end a line and belong to none; without wrap they are the only breaks.
Lines BreakLines(const std::vector<StyledChar>& text, int size, int maxWidth, bool wrap,
                 GlyphMetrics& metrics) {
    Lines out;
    out.advances.resize(text.size());
    for (std::size_t i = 0; i < text.size(); ++i)
        out.advances[i] = text[i].code == U'\n' ? 0 : metrics.Advance(text[i].code, size);
    const auto emit = [&](std::size_t first, std::size_t end) {
        while (end > first && IsSpace(text[end - 1].code)) --end;
        int width = 0;
        for (std::size_t k = first; k < end; ++k) width += out.advances[k];
        out.lines.push_back({first, end - first, width});
    };
    std::size_t start = 0;
    // Reaching text.size() is allowed so that empty text yields one empty line and "a\n" yields
    // two.
    while (start <= text.size()) {
        std::size_t end = start;
        while (end < text.size() && text[end].code != U'\n') ++end;
        // One paragraph: [start, end).
        std::size_t lineStart = start;
        while (true) {
            int width = 0;
            std::size_t lastBreak = lineStart, j = lineStart, cut = end;
            for (; j < end; ++j) {
                // Updated before the width test, so a break right before the overflowing character
                // counts. With advances of 10 and a width of 30, "ab cd" overflows at 'c' and is
                // cut there, giving "ab" and "cd".
                if (j > lineStart && CanBreakBefore(text, j)) lastBreak = j;
                const int advance = out.advances[j];
                // Requiring j > lineStart puts at least one character on each line, so the loop
                // advances even when a glyph is wider than the limit. Spaces may pass the edge
                // because emit trims them.
                if (wrap && j > lineStart && width + advance > maxWidth && !IsSpace(text[j].code)) {
                    if (lastBreak > lineStart) {
                        cut = lastBreak;
                    } else if (IsClosingPunctuation(text[j].code)) {
                        // Inside one unbreakable run: a CJK character before it goes down with it
                        // (not the line's only one); after a Latin word it hangs at the line's end.
                        cut = j - 1 > lineStart && BreaksAnywhere(text[j - 1].code) ? j - 1 : j + 1;
                    } else if (IsOpeningPunctuation(text[j - 1].code) && j - 1 > lineStart) {
                        // The opening mark moves down with the character after it, unless it is
                        // alone on the line, where moving it would make no progress.
                        cut = j - 1;
                    } else {
                        cut = j;
                    }
                    break;
                }
                width += advance;
            }
            if (j >= end) cut = end;
            cut = std::min(cut, end);
            emit(lineStart, cut);
            if (cut >= end) break;
            lineStart = cut;
            while (lineStart < end && IsSpace(text[lineStart].code)) ++lineStart;
            // When only spaces were left after the cut, the paragraph ends without an extra blank
            // line.
            if (lineStart >= end) break;
        }
        if (end >= text.size()) break;
        start = end + 1;
    }
    return out;
}

TextLayout LayOutAt(const std::vector<StyledChar>& text, const TextLayoutSettings& settings, int size,
                    GlyphMetrics& metrics) {
    TextLayout layout;
    layout.pixelSize = size;
    layout.lineHeight = metrics.LineHeight(size);
    Lines broken = BreakLines(text, size, settings.width, settings.wrap, metrics);
    // A step of at least 1 keeps the division below from dividing by zero when the spacing is tiny
    // or zero.
    const int step = std::max(1, static_cast<int>(std::lround(layout.lineHeight * settings.lineSpacing)));
    if (settings.truncate) {
        // The first line needs its full height and each further one a step: with height 50, line
        // height 20 and step 30, (50 - 20) / 30 + 1 = 2 lines fit.
        const std::size_t fitting =
            settings.height >= layout.lineHeight
                ? static_cast<std::size_t>((settings.height - layout.lineHeight) / step + 1)
                : 0;
        if (broken.lines.size() > fitting) {
            broken.lines.resize(fitting);
            layout.fits = false;
        }
    }
    const int count = static_cast<int>(broken.lines.size());
    layout.height = count == 0 ? 0 : layout.lineHeight + (count - 1) * step;
    for (const LaidOutLine& line : broken.lines) layout.width = std::max(layout.width, line.width);
    if (layout.width > settings.width || layout.height > settings.height) layout.fits = false;

    // Relies on TextAnchor listing three columns for each row: MiddleRight is 5, so column 2 and
    // row 1.
    const int column = static_cast<int>(settings.alignment) % 3;  // left, centre, right
    const int row = static_cast<int>(settings.alignment) / 3;     // upper, middle, lower
    int top = 0;
    // A block taller than the rectangle gets a negative top and spills over both edges equally: 40
    // in 30 gives -5.
    if (row == 1) top = (settings.height - layout.height) / 2;
    if (row == 2) top = settings.height - layout.height;
    const int ascender = metrics.Ascender(size);
    layout.glyphs.reserve(text.size());
    for (int index = 0; index < count; ++index) {
        const LaidOutLine& line = broken.lines[static_cast<std::size_t>(index)];
        int x = 0;
        if (column == 1) x = (settings.width - line.width) / 2;
        if (column == 2) x = settings.width - line.width;
        const int baseline = top + index * step + ascender;
        for (std::size_t k = line.first; k < line.first + line.count; ++k) {
            const int advance = broken.advances[k];
            layout.glyphs.push_back({text[k].code, text[k].color, x, baseline, advance});
            x += advance;
        }
    }
    layout.lines = std::move(broken.lines);
    return layout;
}

}  // namespace

TextLayout LayOutText(const std::vector<StyledChar>& text, const TextLayoutSettings& settings,
                      GlyphMetrics& metrics) {
    if (!settings.bestFit) return LayOutAt(text, settings, std::max(1, settings.fontSize), metrics);
    // If the minimum exceeds the maximum, both ends collapse to the maximum and just one size is
    // tried.
    const int smallest = std::max(1, std::min(settings.minSize, settings.maxSize));
    const int largest = std::max(smallest, settings.maxSize);
    // Fitting is monotone in the size but for rounding at the edges: search down from the top.
    for (int size = largest; size > smallest; --size) {
        TextLayout layout = LayOutAt(text, settings, size, metrics);
        if (layout.fits) return layout;
    }
    // The smallest size is the last resort, returned whether or not it fits.
    return LayOutAt(text, settings, smallest, metrics);
}

}  // namespace platform::ui
