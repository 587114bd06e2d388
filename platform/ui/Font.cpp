/*
 * Turns characters into textured glyphs with FreeType. A request enters at FontLibrary::Atlas,
 * which finds or opens the face for the current language and the atlas for that face and size;
 * GlyphAtlas::Place then renders a character through the face once and answers from its map
 * afterwards. Atlases refer to faces the library owns, so both are dropped together. BeginFrame
 * runs between frames, releasing outgrown textures and dropping full, idle or surplus atlases, so
 * an atlas pointer or glyph reference must not be kept across it. RenderLineWithFreeType bypasses
 * these caches and draws one line into a gray image.
 */
#include "platform/ui/Font.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/engine/Application.h"
#include "platform/engine/Log.h"

namespace platform::ui {
namespace {

FT_Face AsFace(void* face) {
    return static_cast<FT_Face>(face);
}

// FreeType gives these metrics in 26.6 fixed point, 64 units to a pixel. Adding 32 before the
// shift rounds to the nearest pixel: 95 becomes 127 >> 6 = 1, and 100 becomes 132 >> 6 = 2.
int Pixels(FT_Pos value) {
    return static_cast<int>((value + 32) >> 6);
}

// Atlases not used for this many frames are dropped.
constexpr std::uint64_t kAtlasIdleFrames = 120;
// More atlases than this (one per face and size): the least recently used go first.
constexpr std::size_t kMaxAtlases = 24;
// Advances remembered per face before the cache starts over.
constexpr std::size_t kMaxAdvances = 200000;

// A null face means that opening failed. Otherwise the receiver owns the face and must release it
// with FT_Done_Face before the FT_Library it came from is shut down.
struct OpenedFace {
    FT_Face face = nullptr;
    int index = 0;
    std::string family;
};

// The face of `family` in the file (the first one when `family` is empty).
OpenedFace OpenFamily(FT_Library library, const std::string& path, const std::string& family,
                      std::string& error) {
    // With an error_code a path that cannot be examined counts as no file instead of throwing.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        error = "no font file at \"" + path + "\"";
        return {};
    }
    // Index -1 loads no particular face; the probe only serves to read how many faces the file
    // holds.
    FT_Face probe = nullptr;
    if (FT_New_Face(library, path.c_str(), -1, &probe) != 0 || !probe) {
        error = "\"" + path + "\" is not a font file FreeType can read";
        return {};
    }
    const FT_Long count = probe->num_faces;
    FT_Done_Face(probe);
    bool anyFace = false;
    for (FT_Long index = 0; index < count; ++index) {
        FT_Face face = nullptr;
        // One unreadable face does not end the search, since a later one may still match. anyFace
        // remembers whether any could be read, which picks the error message below.
        if (FT_New_Face(library, path.c_str(), index, &face) != 0 || !face) continue;
        anyFace = true;
        const std::string name = face->family_name ? face->family_name : "";
        if (family.empty() || name == family) {
            // Fixed-size bitmap faces are passed over even when the name matches, because callers
            // ask for arbitrary pixel sizes.
            if (!FT_IS_SCALABLE(face)) {
                FT_Done_Face(face);
                continue;
            }
            return {face, static_cast<int>(index), name};
        }
        FT_Done_Face(face);
    }
    error = anyFace ? "\"" + path + "\" has no face of the family \"" + family + "\""
                    : "\"" + path + "\" is damaged: FreeType can read none of its faces";
    return {};
}

}  // namespace

// Owns one FreeType instance. A failed start leaves the handle null, which users must check before
// opening a face. Copying is deleted because two owners would shut the same handle down twice.
struct FontFace::Library {
    FT_Library handle = nullptr;
    Library() {
        if (FT_Init_FreeType(&handle) != 0) handle = nullptr;
    }
    ~Library() {
        if (handle) FT_Done_FreeType(handle);
    }
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;
};

std::unique_ptr<FontFace> FontFace::Open(const std::string& path, const std::string& family,
                                         std::string& error) {
    // Each face gets a FreeType instance of its own. If opening fails below, this pointer is the
    // last owner and shuts the instance down on return.
    auto library = std::make_shared<Library>();
    if (!library->handle) {
        error = "FreeType could not start";
        return nullptr;
    }
    OpenedFace opened = OpenFamily(library->handle, path, family, error);
    if (!opened.face) return nullptr;
    std::unique_ptr<FontFace> face(new FontFace());
    face->library_ = std::move(library);
    face->face_ = opened.face;
    face->family_ = opened.family;
    face->faceIndex_ = opened.index;
    return face;
}

// Tests face 0 whatever its family, so a failed Open can be told apart: true here means the file
// is a font and only the wanted family could not be opened.
bool FontFace::IsFontFile(const std::string& path) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return false;
    Library library;
    FT_Face probe = nullptr;
    if (!library.handle || FT_New_Face(library.handle, path.c_str(), 0, &probe) != 0 || !probe) return false;
    FT_Done_Face(probe);
    return true;
}

// The face goes in the destructor body, before the members are destroyed, so library_ is still
// alive as FreeType requires.
FontFace::~FontFace() {
    if (face_) FT_Done_Face(AsFace(face_));
}

// Every measuring or rendering call goes through here first, because the face holds one current
// size shared by all of them. size_ records the size last set and skips repeats; it starts at 0,
// which the clamped range 1 to 2048 never matches, so the first call always sets the size.
bool FontFace::UseSize(int pixelSize) {
    pixelSize = std::clamp(pixelSize, 1, 2048);
    if (size_ == pixelSize) return true;
    if (FT_Set_Pixel_Sizes(AsFace(face_), 0, static_cast<FT_UInt>(pixelSize)) != 0) return false;
    size_ = pixelSize;
    return true;
}

int FontFace::Advance(char32_t code, int pixelSize) {
    // Size in the high 32 bits, character in the low 32, so the same character at two sizes gets
    // two entries: U+4E2D at 20 px is 20 * 2^32 + 20013.
    const std::uint64_t key = (static_cast<std::uint64_t>(pixelSize) << 32) | code;
    if (auto it = advances_.find(key); it != advances_.end()) return it->second;
    int advance = 0;
    if (UseSize(pixelSize) && FT_Load_Char(AsFace(face_), code, FT_LOAD_DEFAULT) == 0)
        advance = Pixels(AsFace(face_)->glyph->advance.x);
    // The whole cache is emptied at the limit; entries are measured again on demand. A character
    // that failed to load is stored too, with advance 0, so it is not retried on each call.
    if (advances_.size() >= kMaxAdvances) advances_.clear();
    advances_.emplace(key, advance);
    return advance;
}

int FontFace::Ascender(int pixelSize) {
    if (!UseSize(pixelSize)) return pixelSize;
    return Pixels(AsFace(face_)->size->metrics.ascender);
}

int FontFace::LineHeight(int pixelSize) {
    if (!UseSize(pixelSize)) return pixelSize;
    // At least 1, so that lines always move on even at tiny sizes.
    return std::max(1, Pixels(AsFace(face_)->size->metrics.height));
}

// The result is reset first, so a failure never leaves an earlier glyph's data in it. The metrics
// are filled in before the pixels because a blank glyph such as a space still has an advance.
bool FontFace::Render(char32_t code, int pixelSize, Bitmap& out) {
    out = Bitmap();
    if (!UseSize(pixelSize)) return false;
    FT_Face face = AsFace(face_);
    if (FT_Load_Char(face, code, FT_LOAD_RENDER) != 0) return false;
    const FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    out.advance = Pixels(slot->advance.x);
    out.left = slot->bitmap_left;
    out.top = slot->bitmap_top;
    // Only 8-bit gray is copied. A bitmap in another mode passes as success only when it has no
    // pixels, and coverage then stays empty.
    if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY) return bitmap.width == 0 || bitmap.rows == 0;
    out.width = static_cast<int>(bitmap.width);
    out.rows = static_cast<int>(bitmap.rows);
    out.coverage.resize(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.rows));
    for (int y = 0; y < out.rows; ++y) {
        // FreeType's rows are pitch bytes apart, which may differ from the width, so they are
        // copied one by one into tightly packed rows.
        const unsigned char* row = bitmap.buffer + static_cast<std::ptrdiff_t>(y) * bitmap.pitch;
        std::copy(row, row + out.width, out.coverage.begin() + static_cast<std::ptrdiff_t>(y) * out.width);
    }
    return true;
}

// ---------------------------------------------------------------- atlas

GlyphAtlas::GlyphAtlas(FontFace& face, int pixelSize) : face_(face), size_(pixelSize) {
    // Room for a few glyphs at first; the page grows as glyphs come.
    side_ = 64;
    while (side_ < 2 * (pixelSize + 1) && side_ < kMaxSide) side_ *= 2;
}

// Pages start with every byte zero, so free space and the gaps between glyphs have alpha 0.
std::shared_ptr<engine::Texture2D> GlyphAtlas::NewPage(int side) const {
    auto page = std::make_shared<engine::Texture2D>(side, side, engine::TextureFormat::RGBA32, false);
    page->SetFilterMode(engine::FilterMode::Point);
    page->SetWrapMode(engine::TextureWrapMode::Clamp);
    std::fill(page->RawData().begin(), page->RawData().end(), std::uint8_t{0});
    page->SetName("Glyphs " + std::to_string(size_) + "px");
    return page;
}

// Pages replaced by growing were held for draws already recorded; this releases the atlas's hold,
// so it must not run before those draws are done.
void GlyphAtlas::EndFrame() {
    retired_.clear();
}

// Returns the glyph's place, rendering and packing it on first request. The reference stays good
// while the atlas lives, since later insertions do not move map entries. When every page is full
// the shared empty glyph is returned and nothing is stored.
const GlyphAtlas::Glyph& GlyphAtlas::Place(char32_t code) {
    if (auto it = glyphs_.find(code); it != glyphs_.end()) return it->second;
    static const Glyph kNothing;
    FontFace::Bitmap bitmap;
    Glyph glyph;
    // Blank and unrenderable characters are stored with page -1, so they are not rendered again on
    // each request.
    if (!face_.Render(code, size_, bitmap) || bitmap.width <= 0 || bitmap.rows <= 0)
        return glyphs_.emplace(code, glyph).first->second;
    glyph.left = bitmap.left;
    glyph.top = bitmap.top;
    glyph.width = bitmap.width;
    glyph.rows = bitmap.rows;
    // Shelves from the bottom of a page up, one texel apart so that glyphs never touch.
    const int w = bitmap.width + 1, h = bitmap.rows + 1;
    // A glyph too big even for an empty page of the largest side is stored as undrawable. It does
    // not set overflowed_, because starting the atlas afresh would not make it fit.
    if (w > kMaxSide || h > kMaxSide) return glyphs_.emplace(code, glyph).first->second;
    // The first page is made only when there is a glyph to put in it. The starting side is a power
    // of two: at 40 px the constructor needs 2 * 41 = 82, so it goes from 64 to 128.
    if (pages_.empty()) {
        while (side_ < std::max(w, h)) side_ *= 2;
        pages_.push_back(NewPage(side_));
    }
    // The row is full: the next shelf begins above the tallest glyph of this one.
    if (shelfX_ + w > side_) {
        shelfY_ += shelfHeight_;
        shelfX_ = 0;
        shelfHeight_ = 0;
    }
    while (shelfY_ + h > side_ && side_ < kMaxSide) {
        // The last page doubles, keeping what it holds. Draws recorded this frame still name the
        // old texture: it is kept until the frame ends.
        std::shared_ptr<engine::Texture2D> grown = NewPage(side_ * 2);
        const std::span<const std::uint8_t> from = pages_.back()->GetRawTextureData();
        const std::span<std::uint8_t> to = grown->RawData();
        const auto rowBytes = static_cast<std::size_t>(side_) * 4;
        // Each row keeps its number and its left edge while the stride doubles, so the x and y of
        // glyphs already placed stay valid. With side 64 a row is 256 bytes, and row 3 moves from
        // offset 768 to 1536.
        for (int row = 0; row < side_; ++row) {
            std::copy_n(
                from.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(row) * rowBytes),
                rowBytes,
                to.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(row) * rowBytes * 2));
        }
        retired_.push_back(std::move(pages_.back()));
        pages_.back() = std::move(grown);
        side_ *= 2;
    }
    // Reached only when the page has its largest side and still lacks room. The flag makes
    // BeginFrame drop this atlas; until then further glyphs that do not fit are left undrawn.
    if (shelfY_ + h > side_) {
        if (static_cast<int>(pages_.size()) >= kMaxPages) {
            overflowed_ = true;
            return kNothing;
        }
        pages_.push_back(NewPage(side_));
        shelfX_ = shelfY_ = shelfHeight_ = 0;
    }
    glyph.page = static_cast<int>(pages_.size()) - 1;
    glyph.x = shelfX_;
    glyph.y = shelfY_;
    shelfX_ += w;
    shelfHeight_ = std::max(shelfHeight_, h);
    engine::Texture2D& page = *pages_.back();
    std::span<std::uint8_t> texels = page.RawData();
    for (int row = 0; row < bitmap.rows; ++row) {
        // Texture row 0 is the bottom: the bitmap's top row goes highest.
        const int ty = glyph.y + bitmap.rows - 1 - row;
        std::uint8_t* out = texels.data() + (static_cast<std::size_t>(ty) * static_cast<std::size_t>(side_) +
                                             static_cast<std::size_t>(glyph.x)) *
                                                4;
        for (int x = 0; x < bitmap.width; ++x, out += 4) {
            // Colour is plain white and only alpha carries the shape, so tinting gives the text
            // its colour.
            out[0] = out[1] = out[2] = 255;
            out[3] = bitmap.coverage[static_cast<std::size_t>(row * bitmap.width + x)];
        }
    }
    page.Apply(false);
    return glyphs_.emplace(code, glyph).first->second;
}

// ---------------------------------------------------------------- library

FontLibrary& FontLibrary::Get() {
    // Created on first use and never deleted, so it stays usable while other static objects are
    // destroyed at exit.
    static FontLibrary* library = new FontLibrary();
    return *library;
}

std::string FontLibrary::FamilyFor(const std::string& languageCode) {
    return languageCode == "zh-TW" ? "Noto Sans CJK TC" : "Noto Sans CJK SC";
}

void FontLibrary::SetFontPath(std::string path) {
    if (path.empty())
        path_.reset();
    else
        path_ = std::move(path);
    // Atlases hold references to these faces, so they must be cleared together. The failure marks
    // go too, which lets the new file be tried and its errors be logged again.
    faces_.clear();
    failed_.clear();
    fileFailed_ = false;
    atlases_.clear();
}

// Resolved once and remembered in path_, so the setting is read again only after Reset or
// SetFontPath with an empty path. A settings file that cannot be opened means the default without
// a warning.
std::string FontLibrary::FontPath() {
    if (path_) return *path_;
    std::string path = kDefaultFontPath;
    const std::filesystem::path settings =
        std::filesystem::path(engine::Application::StreamingAssetsPath()) / "settings" / "text.json";
    std::ifstream in(settings);
    if (in) {
        // Parsing without exceptions yields a discarded value on bad JSON; it is not an object, so
        // it ends in the warning below.
        const nlohmann::json json = nlohmann::json::parse(in, nullptr, false);
        if (json.is_object() && json.contains("fontPath") && json["fontPath"].is_string() &&
            !json["fontPath"].get<std::string>().empty()) {
            path = json["fontPath"].get<std::string>();
        } else {
            engine::Log::Warning("Text: \"" + settings.string() + "\" has no \"fontPath\"; using " + path);
        }
    }
    path_ = path;
    return path;
}

void FontLibrary::SetLanguage(const std::string& languageCode) {
    // Loaded faces and atlases stay, so switching back is cheap; atlases of the language left
    // behind age out in BeginFrame.
    language_ = languageCode;
}

FontFace* FontLibrary::Face() {
    const std::string family = FamilyFor(language_);
    if (auto it = faces_.find(family); it != faces_.end()) return it->second.get();
    // A known failure returns at once, without opening the file or logging again each time text is
    // drawn.
    if (fileFailed_ || failed_.count(family)) return nullptr;
    std::string error;
    std::unique_ptr<FontFace> face = FontFace::Open(FontPath(), family, error);
    if (!face) {
        // A file that is not there or no font is said once for all languages; a missing face once
        // for its own.
        failed_[family] = true;
        fileFailed_ = !FontFace::IsFontFile(FontPath());
        engine::Log::Error("Text: " + error + "; texts are not drawn");
        return nullptr;
    }
    FontFace* raw = face.get();
    faces_.emplace(family, std::move(face));
    return raw;
}

GlyphAtlas* FontLibrary::Atlas(int pixelSize) {
    FontFace* face = Face();
    if (!face || pixelSize <= 0) return nullptr;
    pixelSize = std::min(pixelSize, 2048);
    // Face index in the high half and size in the low, so Simplified and Traditional glyphs of one
    // size never share an atlas.
    const std::uint64_t key =
        (static_cast<std::uint64_t>(face->FaceIndex()) << 32) | static_cast<std::uint64_t>(pixelSize);
    Entry& entry = atlases_[key];
    if (!entry.atlas) entry.atlas = std::make_unique<GlyphAtlas>(*face, pixelSize);
    // Marks the atlas as used in this frame; the idle and least-recently-used tests in BeginFrame
    // depend on it.
    entry.lastUsed = frame_;
    return entry.atlas.get();
}

void FontLibrary::BeginFrame() {
    ++frame_;
    for (auto& [key, entry] : atlases_) entry.atlas->EndFrame();
    // An atlas last used in frame 10 survives frame 130 (a difference of 120) and is dropped in
    // frame 131.
    for (auto it = atlases_.begin(); it != atlases_.end();) {
        // Full atlases start afresh: their glyphs come back as they are drawn again.
        if (it->second.atlas->Overflowed() || frame_ - it->second.lastUsed > kAtlasIdleFrames)
            it = atlases_.erase(it);
        else
            ++it;
    }
    while (atlases_.size() > kMaxAtlases) {
        auto oldest = std::min_element(atlases_.begin(), atlases_.end(), [](const auto& a, const auto& b) {
            return a.second.lastUsed < b.second.lastUsed;
        });
        atlases_.erase(oldest);
    }
}

// Pages are square, so the width alone gives the area. Outgrown pages awaiting EndFrame are not
// counted.
std::size_t FontLibrary::AtlasTexels() const {
    std::size_t texels = 0;
    for (const auto& [key, entry] : atlases_) {
        for (int page = 0; page < entry.atlas->PageCount(); ++page) {
            const auto side = static_cast<std::size_t>(entry.atlas->Page(page)->Width());
            texels += side * side;
        }
    }
    return texels;
}

void FontLibrary::Reset() {
    path_.reset();
    language_ = "zh-CN";
    faces_.clear();
    failed_.clear();
    fileFailed_ = false;
    atlases_.clear();
    frame_ = 0;
}

// ---------------------------------------------------------------- direct rendering

std::optional<GrayImage> RenderLineWithFreeType(const std::string& fontPath, const std::string& family,
                                                int pixelSize, const std::string& utf8, std::string* error) {
    // Stays empty if the face opens but its size cannot be set, which selects the message used
    // below.
    std::string why;
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) {
        if (error) *error = "FreeType could not start";
        return std::nullopt;
    }
    OpenedFace opened = OpenFamily(library, fontPath, family, why);
    if (!opened.face ||
        FT_Set_Pixel_Sizes(opened.face, 0, static_cast<FT_UInt>(std::max(1, pixelSize))) != 0) {
        if (opened.face) FT_Done_Face(opened.face);
        FT_Done_FreeType(library);
        if (error) *error = why.empty() ? "the size cannot be set" : why;
        return std::nullopt;
    }
    FT_Face face = opened.face;
    const std::u32string codes = DecodeUtf8(utf8);
    GrayImage image;
    image.baseline = Pixels(face->size->metrics.ascender);
    image.height = std::max(1, Pixels(face->size->metrics.height));
    // A first pass adds up the advances, since the image must have its full width before anything
    // is drawn.
    for (char32_t code : codes) {
        if (FT_Load_Char(face, code, FT_LOAD_DEFAULT) == 0) image.width += Pixels(face->glyph->advance.x);
    }
    image.width = std::max(1, image.width);
    image.pixels.assign(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height), 0);
    int pen = 0;
    for (char32_t code : codes) {
        if (FT_Load_Char(face, code, FT_LOAD_RENDER) != 0) continue;
        const FT_GlyphSlot slot = face->glyph;
        const FT_Bitmap& bitmap = slot->bitmap;
        for (unsigned row = 0; row < bitmap.rows; ++row) {
            // bitmap_top counts up from the baseline while image rows count down: with the
            // baseline at 14 and a top of 12, the bitmap's first row lands on image row 2. Pixels
            // outside the line box are cut off.
            const int y = image.baseline - slot->bitmap_top + static_cast<int>(row);
            if (y < 0 || y >= image.height) continue;
            for (unsigned column = 0; column < bitmap.width; ++column) {
                const int x = pen + slot->bitmap_left + static_cast<int>(column);
                if (x < 0 || x >= image.width) continue;
                const std::uint8_t value =
                    bitmap.buffer[static_cast<std::ptrdiff_t>(row) * bitmap.pitch + column];
                std::uint8_t& out = image.pixels[static_cast<std::size_t>(y * image.width + x)];
                // Where neighbouring glyphs overlap the stronger coverage wins, so a later glyph
                // cannot erase part of an earlier one.
                out = std::max(out, value);
            }
        }
        pen += Pixels(slot->advance.x);
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return image;
}

}  // namespace platform::ui
