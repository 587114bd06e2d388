#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/engine/Texture2D.h"
#include "platform/ui/TextLayout.h"

namespace platform::ui {

// One face of a font file (FreeType), chosen by its family name inside a collection. Measures
// glyphs at whole-pixel sizes, hinted, and renders them as 8-bit coverage. Main thread.
class FontFace : public GlyphMetrics {
  public:
    // Null, with the reason in `error`, when the file is missing or unreadable, or holds no face of
    // that family (an empty family takes the first face).
    static std::unique_ptr<FontFace> Open(const std::string& path, const std::string& family,
                                          std::string& error);
    // Whether FreeType can read the file's first face (a truncated file cannot).
    static bool IsFontFile(const std::string& path);
    ~FontFace() override;
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    const std::string& Family() const { return family_; }
    int FaceIndex() const { return faceIndex_; }

    int Advance(char32_t code, int pixelSize) override;
    int Ascender(int pixelSize) override;
    int LineHeight(int pixelSize) override;

    struct Bitmap {
        int width = 0, rows = 0;
        int left = 0, top = 0;  // from the pen on the baseline to the bitmap's top-left, y up
        int advance = 0;
        std::vector<std::uint8_t> coverage;  // rows top first
    };
    // False when FreeType cannot render it (the bitmap is then empty).
    bool Render(char32_t code, int pixelSize, Bitmap& out);

  private:
    struct Library;
    FontFace() = default;
    bool UseSize(int pixelSize);

    std::shared_ptr<Library> library_;
    void* face_ = nullptr;  // FT_Face
    std::string family_;
    int faceIndex_ = 0;
    int size_ = 0;
    std::unordered_map<std::uint64_t, int> advances_;
};

// The glyphs of one face at one pixel size, rasterised once into atlas pages: white texels whose
// alpha is the glyph's coverage, point-sampled so that a glyph lands on the screen texel for texel.
// The last page grows as glyphs come, up to a fixed side, then another begins; pages are few. When
// they are full a glyph is not placed (Place says so) and the owner starts the atlas afresh before
// the next frame.
class GlyphAtlas {
  public:
    static constexpr int kMaxPages = 4;
    static constexpr int kMaxSide = 2048;

    struct Glyph {
        int page = -1;                          // -1: nothing to draw (a space, or no room)
        int x = 0, y = 0, width = 0, rows = 0;  // texels in the page, row y the glyph's bottom
        int left = 0, top = 0;
    };

    GlyphAtlas(FontFace& face, int pixelSize);
    const Glyph& Place(char32_t code);
    const std::shared_ptr<engine::Texture2D>& Page(int index) const {
        return pages_[static_cast<std::size_t>(index)];
    }
    int PageCount() const { return static_cast<int>(pages_.size()); }
    // Called by the owner once the frame's draws are done with the pages replaced by bigger ones.
    void EndFrame();
    bool Overflowed() const { return overflowed_; }
    std::size_t GlyphCount() const { return glyphs_.size(); }
    int PixelSize() const { return size_; }

  private:
    FontFace& face_;
    int size_;
    int side_;
    std::shared_ptr<engine::Texture2D> NewPage(int side) const;

    std::vector<std::shared_ptr<engine::Texture2D>> pages_;
    std::vector<std::shared_ptr<engine::Texture2D>> retired_;
    int shelfX_ = 0, shelfY_ = 0, shelfHeight_ = 0;
    bool overflowed_ = false;
    std::unordered_map<char32_t, Glyph> glyphs_;
};

// The font the UI draws with: one collection file (a setting, "fontPath" in the packaged
// "settings/text.json"; the Debian Noto CJK file by default), its Simplified Chinese face for
// zh-CN and its Traditional one for zh-TW, and their atlases. A file that is missing or corrupt is
// one error line; texts then stay undrawn. Main thread.
class FontLibrary {
  public:
    static constexpr const char* kDefaultFontPath = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";

    static FontLibrary& Get();

    // The file to use; empty: the setting (or the default). Drops the faces and atlases.
    void SetFontPath(std::string path);
    std::string FontPath();
    // The family for a language code ("zh-TW": "Noto Sans CJK TC", else "Noto Sans CJK SC").
    static std::string FamilyFor(const std::string& languageCode);
    void SetLanguage(const std::string& languageCode);
    const std::string& Language() const { return language_; }

    // The face of the current language; null when the font cannot be used (said once).
    FontFace* Face();
    // The atlas of the current face at a size (null without a face). Atlases unused for a while
    // are dropped, so their number stays bounded.
    GlyphAtlas* Atlas(int pixelSize);
    // Called once a frame before drawing: ends the previous frame's atlas use.
    void BeginFrame();
    std::size_t AtlasCount() const { return atlases_.size(); }
    std::size_t AtlasTexels() const;

    // Forgets faces, atlases, the language and the path (tests).
    void Reset();

  private:
    struct Entry {
        std::unique_ptr<GlyphAtlas> atlas;
        std::uint64_t lastUsed = 0;
    };

    std::optional<std::string> path_;
    std::string language_ = "zh-CN";
    std::unordered_map<std::string, std::unique_ptr<FontFace>> faces_;  // by family
    bool fileFailed_ = false;
    std::unordered_map<std::string, bool> failed_;      // families said once
    std::unordered_map<std::uint64_t, Entry> atlases_;  // by face and size
    std::uint64_t frame_ = 0;
};

// FreeType's own rendering of one line of text, laid out as the UI does (whole-pixel hinted
// advances, the baseline at the ascender): for checking what a screen shows against the font.
struct GrayImage {
    int width = 0, height = 0;
    int baseline = 0;                  // rows from the top to the baseline
    std::vector<std::uint8_t> pixels;  // rows top first
    std::uint8_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
};
// Nullopt (with `error`) when the font or face cannot be opened.
std::optional<GrayImage> RenderLineWithFreeType(const std::string& fontPath, const std::string& family,
                                                int pixelSize, const std::string& utf8,
                                                std::string* error = nullptr);

}  // namespace platform::ui
