/*
 * Reads and writes a dataset as two files: an XML catalogue of target names and sizes, and a
 * binary .dat with the feature settings, pictures, points and descriptors behind a checksummed
 * header. Load parses the two separately, then requires the same targets in the same order before
 * it builds a Dataset. The parsers hand back an error text and leave the logging to Load. Writers
 * and readers share one field order without any field tags, so they have to change together.
 */
#include "platform/ar/Dataset.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <opencv2/imgcodecs.hpp>
#include <optional>
#include <span>
#include <sstream>

#include "platform/ar/Crc32.h"
#include "platform/ar/ImageFile.h"
#include "platform/engine/AtomicFile.h"
#include "platform/engine/Log.h"

namespace platform::ar {
namespace {

namespace fs = std::filesystem;
using engine::Log;

constexpr char kMagic[4] = {'S', 'O', 'T', 'D'};
// Magic, version, payload size and checksum, in the order DatFile writes them: 20 bytes.
constexpr std::size_t kHeaderSize = 4 + 4 + 8 + 4;
// 512 MiB, the limit for a whole file and also for each encoded picture inside one.
constexpr std::uint64_t kMaxFileSize = 512ull << 20;
// 4194304, the limit for targets in a file and for points in a target; the feature limit is
// clamped to it as well.
constexpr std::uint32_t kMaxCount = 1u << 22;

// ---- binary writing and reading, little-endian ----

class Writer {
  public:
    void U32(std::uint32_t v) {
        // Shifting fixes the byte order whatever the machine: 0x01020304 is written as 04 03 02
        // 01.
        for (int i = 0; i < 4; ++i) bytes_.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    }
    void U64(std::uint64_t v) {
        for (int i = 0; i < 8; ++i) bytes_.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    }
    void F32(float f) {
        std::uint32_t v;
        // Copies the bit pattern, so the value comes back exactly.
        std::memcpy(&v, &f, 4);
        U32(v);
    }
    // Puts a 32-bit length in front, as Reader::Bytes expects. Raw writes no length, so its reader
    // must know the size beforehand.
    void Bytes(const void* data, std::size_t n) {
        U32(static_cast<std::uint32_t>(n));
        Raw(data, n);
    }
    void Raw(const void* data, std::size_t n) {
        const char* p = static_cast<const char*>(data);
        bytes_.insert(bytes_.end(), p, p + n);
    }
    void Str(const std::string& s) { Bytes(s.data(), s.size()); }
    std::string& Data() { return bytes_; }

  private:
    std::string bytes_;
};

// A cursor over memory it does not own, which must outlive it. Each read tests the bytes left
// before it touches them. A failed Bytes may already have passed its length field, so a caller
// gives up at the first failure instead of reading on.
class Reader {
  public:
    Reader(const char* data, std::size_t size) : p_(data), end_(data + size) {}

    bool U32(std::uint32_t& v) {
        if (Left() < 4) return false;
        v = 0;
        for (int i = 0; i < 4; ++i)
            v |= static_cast<std::uint32_t>(static_cast<unsigned char>(p_[i])) << (8 * i);
        p_ += 4;
        return true;
    }
    bool U64(std::uint64_t& v) {
        if (Left() < 8) return false;
        v = 0;
        for (int i = 0; i < 8; ++i)
            v |= static_cast<std::uint64_t>(static_cast<unsigned char>(p_[i])) << (8 * i);
        p_ += 8;
        return true;
    }
    bool F32(float& f) {
        std::uint32_t v;
        if (!U32(v)) return false;
        std::memcpy(&f, &v, 4);
        return true;
    }
    bool Bytes(std::string& out, std::uint32_t maxSize) {
        std::uint32_t n;
        // The length is tested against the limit and the bytes left before the assign, so a wrong
        // one neither allocates nor reads past the end.
        if (!U32(n) || n > maxSize || Left() < n) return false;
        out.assign(p_, n);
        p_ += n;
        return true;
    }
    bool Raw(void* out, std::size_t n) {
        if (Left() < n) return false;
        std::memcpy(out, p_, n);
        p_ += n;
        return true;
    }
    std::size_t Left() const { return static_cast<std::size_t>(end_ - p_); }

  private:
    const char* p_;
    const char* end_;
};

std::string EncodePng(const cv::Mat& img) {
    std::vector<uchar> buf;
    if (img.empty() || !cv::imencode(".png", img, buf)) return {};
    return {reinterpret_cast<const char*>(buf.data()), buf.size()};
}

// Reference pictures are a few hundred pixels a side; a header claiming more is refused before
// decoding.
constexpr std::int64_t kMaxPicturePixels = 4096 * 4096;

cv::Mat DecodePng(const std::string& bytes) {
    // ReadPayload tells a failure by the empty picture and words its own error, so the decoder's
    // text is dropped.
    std::string ignored;
    return ImageFile::Decode(std::span(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()),
                             cv::IMREAD_GRAYSCALE, kMaxPicturePixels, ignored);
}

// The descriptor table each feature kind makes; any other never matches a frame.
bool DescriptorsFit(FeatureKind kind, std::uint32_t type, std::uint32_t cols) {
    switch (kind) {
        case FeatureKind::Orb:
            return type == CV_8U && cols == 32;
        case FeatureKind::Akaze:
            return type == CV_8U && cols == 61;
        case FeatureKind::Brisk:
            return type == CV_8U && cols == 64;
        case FeatureKind::Sift:
            return type == CV_32F && cols == 128;
    }
    // A feature kind without a case above has no accepted table, so a new kind needs one before
    // its descriptors load.
    return false;
}

bool ReadFile(const fs::path& path, std::string& out) {
    // With an error code a missing file is reported here instead of thrown. The size is tested
    // before anything is read into memory.
    std::error_code ec;
    const auto size = fs::file_size(path, ec);
    if (ec || size > kMaxFileSize) return false;
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

bool WriteAtomically(const fs::path& path, const std::string& bytes) {
    engine::AtomicFile::Options options;
    options.mode = 0666;
    const engine::AtomicFile::Outcome written = engine::AtomicFile::Write(path, bytes, options);
    if (!written) Log::Error("AR dataset: " + written.message);
    return static_cast<bool>(written);
}

// ---- the catalogue ----

std::string XmlEscape(const std::string& s) {
    std::string out;
    for (char c : s) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&apos;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// Undoes XmlEscape and knows just its five named entities. A numeric reference, an unknown entity
// or an ampersand without a semicolon fails the whole text.
std::optional<std::string> XmlUnescape(const std::string& s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '&') {
            out += s[i];
            continue;
        }
        const auto semi = s.find(';', i);
        if (semi == std::string::npos) return std::nullopt;
        const std::string entity = s.substr(i + 1, semi - i - 1);
        if (entity == "amp")
            out += '&';
        else if (entity == "lt")
            out += '<';
        else if (entity == "gt")
            out += '>';
        else if (entity == "quot")
            out += '"';
        else if (entity == "apos")
            out += '\'';
        else
            return std::nullopt;
        // Stops on the semicolon; the loop's own increment steps past it.
        i = semi;
    }
    return out;
}

struct CatalogueEntry {
    std::string name;
    cv::Size2f size;
};

struct Tag {
    std::string name;
    std::vector<std::pair<std::string, std::string>> attributes;
    bool closing = false;
    bool selfClosing = false;

    // The first of two equal keys wins. The pointer leads into this tag, so it is valid only as
    // long as the tag is; null means absent.
    const std::string* Attribute(const std::string& key) const {
        for (const auto& [k, v] : attributes)
            if (k == key) return &v;
        return nullptr;
    }
};

bool IsNameChar(char c) {
    // The cast is needed because isalnum is undefined for a negative char, which a byte of UTF-8
    // text can be.
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.' || c == ':';
}

// Just enough XML for the catalogue: elements with quoted attributes, declarations and comments.
std::optional<std::vector<Tag>> ScanTags(const std::string& text) {
    std::vector<Tag> tags;
    std::size_t i = 0;
    // The search passes over text between tags. Nesting is not tracked here; ParseCatalogue looks
    // after the root element.
    while ((i = text.find('<', i)) != std::string::npos) {
        // Comments are skipped whole, so a target that is commented out is not listed. One without
        // an end fails the scan.
        if (text.compare(i, 4, "<!--") == 0) {
            const auto end = text.find("-->", i + 4);
            if (end == std::string::npos) return std::nullopt;
            i = end + 3;
            continue;
        }
        if (text.compare(i, 2, "<?") == 0) {
            const auto end = text.find("?>", i + 2);
            if (end == std::string::npos) return std::nullopt;
            i = end + 2;
            continue;
        }
        Tag tag;
        std::size_t p = i + 1;
        if (p < text.size() && text[p] == '/') {
            tag.closing = true;
            ++p;
        }
        const std::size_t nameStart = p;
        while (p < text.size() && IsNameChar(text[p])) ++p;
        tag.name = text.substr(nameStart, p - nameStart);
        // This also turns away a DOCTYPE or CDATA section, since an exclamation mark is not a name
        // character.
        if (tag.name.empty()) return std::nullopt;
        // Each round takes one attribute or the end of the tag, and either moves p forward or
        // returns, so the loop ends.
        for (;;) {
            while (p < text.size() && std::isspace(static_cast<unsigned char>(text[p]))) ++p;
            if (p >= text.size()) return std::nullopt;
            if (text[p] == '>') {
                ++p;
                break;
            }
            // A slash counts only right before the closing bracket; anywhere else it is read as an
            // attribute with an empty key and fails.
            if (text[p] == '/' && p + 1 < text.size() && text[p + 1] == '>') {
                tag.selfClosing = true;
                p += 2;
                break;
            }
            const std::size_t keyStart = p;
            while (p < text.size() && IsNameChar(text[p])) ++p;
            const std::string key = text.substr(keyStart, p - keyStart);
            // The equals sign must touch both the key and the quote, which is stricter than XML
            // itself.
            if (key.empty() || p >= text.size() || text[p] != '=') return std::nullopt;
            ++p;
            if (p >= text.size() || (text[p] != '"' && text[p] != '\'')) return std::nullopt;
            // The value runs to the next quote of the same kind, so the other kind may stand
            // inside it.
            const char quote = text[p++];
            const auto end = text.find(quote, p);
            if (end == std::string::npos) return std::nullopt;
            auto value = XmlUnescape(text.substr(p, end - p));
            if (!value) return std::nullopt;
            tag.attributes.emplace_back(key, *value);
            p = end + 1;
        }
        tags.push_back(std::move(tag));
        // Going on behind the tag keeps an opening bracket inside an attribute value from being
        // taken for a new tag.
        i = p;
    }
    return tags;
}

std::optional<cv::Size2f> ParseSize(const std::string& text) {
    std::istringstream in(text);
    // Keeps the point as the decimal separator whatever the global locale is, to match what
    // FormatFloat writes.
    in.imbue(std::locale::classic());
    float w = 0, h = 0;
    if (!(in >> w >> h)) return std::nullopt;
    std::string rest;
    // Exactly two numbers are wanted: "0.2 0.3" passes, while a third word or a unit after them
    // fails.
    if (in >> rest) return std::nullopt;
    // Asked as a positive test and then negated, so that NaN, which fails every comparison, is
    // refused too.
    if (!(w > 0 && h > 0 && w < 1e6f && h < 1e6f)) return std::nullopt;
    return cv::Size2f(w, h);
}

// The shortest text that reads back as the same float.
std::string FormatFloat(float v) {
    char buf[32];
    // The buffer is longer than the shortest form of a float can be, so the error code needs no
    // test. The locale plays no part: 0.1f gives "0.1".
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

std::string WriteCatalogue(const std::string& name, const std::vector<TargetReference>& targets) {
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    xml += "<StarOrchardDataset version=\"" + std::to_string(Dataset::kVersion) + "\" name=\"" +
           XmlEscape(name) + "\">\n  <Tracking>\n";
    for (const auto& t : targets) {
        xml += "    <ImageTarget name=\"" + XmlEscape(t.name) + "\" size=\"" +
               FormatFloat(t.printedSize.width) + " " + FormatFloat(t.printedSize.height) + "\" />\n";
    }
    xml += "  </Tracking>\n</StarOrchardDataset>\n";
    return xml;
}

// Gives the catalogue's entries, or an error text.
std::optional<std::vector<CatalogueEntry>> ParseCatalogue(const std::string& text, std::string& error) {
    const auto tags = ScanTags(text);
    if (!tags) {
        error = "malformed XML";
        return std::nullopt;
    }
    bool rootOpen = false, rootClosed = false;
    std::vector<CatalogueEntry> entries;
    // Elements other than the root and the image targets, such as Tracking, are passed over
    // without a check.
    for (const auto& tag : *tags) {
        if (tag.name == "StarOrchardDataset") {
            if (tag.closing) {
                // An end tag before the start tag leaves this false, so it cannot complete the
                // root.
                rootClosed = rootOpen;
                continue;
            }
            const std::string* version = tag.Attribute("version");
            // Compared as text, so a leading zero or a space already makes it a different version.
            if (!version || *version != std::to_string(Dataset::kVersion)) {
                error = "unsupported catalogue version";
                return std::nullopt;
            }
            rootOpen = true;
        } else if (tag.name == "ImageTarget" && !tag.closing) {
            if (!rootOpen || rootClosed) {
                error = "image target outside the dataset element";
                return std::nullopt;
            }
            const std::string* name = tag.Attribute("name");
            const std::string* size = tag.Attribute("size");
            const auto parsed = size ? ParseSize(*size) : std::nullopt;
            if (!name || name->empty() || !parsed) {
                error = "image target without a name or a valid size";
                return std::nullopt;
            }
            entries.push_back({*name, *parsed});
        }
    }
    if (!rootOpen || !rootClosed) {
        error = "no complete StarOrchardDataset element";
        return std::nullopt;
    }
    return entries;
}

// ---- the reference data ----

std::string WritePayload(const FeatureSettings& features, const std::vector<TargetReference>& targets) {
    // The order is kind, feature limit, threshold and target count, then for each target the name,
    // size, picture, mask, points and descriptor table.
    Writer w;
    w.U32(static_cast<std::uint32_t>(features.kind));
    w.U32(static_cast<std::uint32_t>(features.maxFeatures));
    w.F32(features.threshold);
    w.U32(static_cast<std::uint32_t>(targets.size()));
    for (const auto& t : targets) {
        w.Str(t.name);
        w.F32(t.printedSize.width);
        w.F32(t.printedSize.height);
        // PNG is lossless, so storing the picture this way does not change its pixel values.
        w.Str(EncodePng(t.image));
        w.Str(EncodePng(t.mask));
        w.U32(static_cast<std::uint32_t>(t.points.size()));
        for (const auto& p : t.points) {
            w.F32(p.x);
            w.F32(p.y);
        }
        // Raw copies one unbroken block. A table that is a view into a wider Mat has gaps between
        // its rows, so it is cloned into a packed one first.
        const cv::Mat d = t.descriptors.isContinuous() ? t.descriptors : t.descriptors.clone();
        w.U32(static_cast<std::uint32_t>(d.type()));
        w.U32(static_cast<std::uint32_t>(d.cols));
        w.U32(static_cast<std::uint32_t>(d.rows));
        w.Raw(d.data, d.total() * d.elemSize());
    }
    // Data returns a reference to the member, so without the move the whole payload would be
    // copied.
    return std::move(w.Data());
}

bool ReadPayload(const std::string& payload, FeatureSettings& features, std::vector<TargetReference>& targets,
                 std::string& error) {
    Reader r(payload.data(), payload.size());
    std::uint32_t kind = 0, maxFeatures = 0, count = 0;
    if (!r.U32(kind) || !r.U32(maxFeatures) || !r.F32(features.threshold) || !r.U32(count)) {
        error = "truncated header";
        return false;
    }
    // Tested before the cast, so features.kind does not take a value outside the range from Orb to
    // Sift.
    if (kind < static_cast<std::uint32_t>(FeatureKind::Orb) ||
        kind > static_cast<std::uint32_t>(FeatureKind::Sift) || count > kMaxCount) {
        error = "unknown feature kind or bad target count";
        return false;
    }
    features.kind = static_cast<FeatureKind>(kind);
    // Clamped while still unsigned, because a large value could turn negative as an int:
    // 4294967295 becomes 4194304.
    features.maxFeatures = static_cast<int>(std::min<std::uint32_t>(maxFeatures, kMaxCount));
    // Targets are appended as they are read, so after a failure the vector holds the earlier ones;
    // Load then discards it.
    for (std::uint32_t i = 0; i < count; ++i) {
        TargetReference t;
        std::string image, mask;
        std::uint32_t points = 0;
        // The point count is tested against the bytes left before the resize below. A point takes
        // 8 bytes, so with 100 bytes left at most 12 are accepted.
        if (!r.Bytes(t.name, 4096) || !r.F32(t.printedSize.width) || !r.F32(t.printedSize.height) ||
            !r.Bytes(image, kMaxFileSize) || !r.Bytes(mask, kMaxFileSize) || !r.U32(points) ||
            points > kMaxCount || r.Left() / 8 < points) {
            error = "truncated target";
            return false;
        }
        t.points.resize(points);
        for (auto& p : t.points) {
            if (!r.F32(p.x) || !r.F32(p.y)) {
                error = "truncated points";
                return false;
            }
        }
        std::uint32_t type = 0, cols = 0, rows = 0;
        if (!r.U32(type) || !r.U32(cols) || !r.U32(rows)) {
            error = "truncated descriptors";
            return false;
        }
        // Row i describes point i, hence the equal counts.
        if ((type != CV_8U && type != CV_32F) || rows != points || cols == 0 || cols > 1024) {
            error = "bad descriptor table";
            return false;
        }
        if (rows > 0 && !DescriptorsFit(features.kind, type, cols)) {
            error = "descriptors of target '" + t.name + "' (" + (type == CV_8U ? "8-bit" : "float") + " x " +
                    std::to_string(cols) + ") are not " + std::string(ToString(features.kind)) +
                    " descriptors";
            return false;
        }
        // Worked out in 64 bits, since 4194304 rows of 1024 floats would be 17179869184 bytes.
        // Testing it before the create keeps a wrong count from allocating; 500 ORB rows need
        // 16000 bytes.
        const std::uint64_t tableBytes = std::uint64_t{rows} * cols * (type == CV_8U ? 1 : 4);
        if (r.Left() < tableBytes) {
            error = "truncated descriptors";
            return false;
        }
        t.descriptors.create(static_cast<int>(rows), static_cast<int>(cols), static_cast<int>(type));
        if (!r.Raw(t.descriptors.data, t.descriptors.total() * t.descriptors.elemSize())) {
            error = "truncated descriptors";
            return false;
        }
        t.image = DecodePng(image);
        t.mask = DecodePng(mask);
        // The mask has to match the picture pixel for pixel. A mask that did not decode has size 0
        // x 0, so the same test catches it.
        if (t.image.empty() || t.mask.size() != t.image.size()) {
            error = "bad reference picture of target '" + t.name + "' (damaged, or larger than " +
                    std::to_string(kMaxPicturePixels) + " pixels)";
            return false;
        }
        targets.push_back(std::move(t));
    }
    // Bytes left over mean the layout was not the one read here, so the data is refused even
    // though each field looked right.
    if (r.Left() != 0) {
        error = "trailing bytes";
        return false;
    }
    return true;
}

std::string DatFile(const FeatureSettings& features, const std::vector<TargetReference>& targets) {
    // Built first, because the header in front of it carries its length and checksum.
    const std::string payload = WritePayload(features, targets);
    Writer w;
    w.Raw(kMagic, 4);
    w.U32(Dataset::kVersion);
    w.U64(payload.size());
    w.U32(Crc32::Of(payload.data(), payload.size()));
    w.Raw(payload.data(), payload.size());
    return std::move(w.Data());
}

bool ReadDat(const std::string& bytes, FeatureSettings& features, std::vector<TargetReference>& targets,
             std::string& error) {
    if (bytes.size() < kHeaderSize || std::memcmp(bytes.data(), kMagic, 4) != 0) {
        error = bytes.size() < kHeaderSize ? "truncated header" : "not a dataset file";
        return false;
    }
    Reader r(bytes.data() + 4, bytes.size() - 4);
    std::uint32_t version = 0, crc = 0;
    std::uint64_t size = 0;
    // The size test above guarantees the whole header, so these three reads cannot fail and their
    // results are not tested.
    r.U32(version);
    r.U64(size);
    r.U32(crc);
    if (version != Dataset::kVersion) {
        error = "unsupported version " + std::to_string(version);
        return false;
    }
    // The subtraction cannot wrap, as shorter input was refused above. From here on size is the
    // exact number of bytes behind the header.
    if (size != bytes.size() - kHeaderSize) {
        error = size > bytes.size() - kHeaderSize ? "truncated" : "trailing bytes";
        return false;
    }
    const char* payload = bytes.data() + kHeaderSize;
    // Comes before any parsing, so a damaged file is reported as damaged and not as some odd
    // field. ReadPayload still checks its bounds, since a matching checksum does not prove that
    // the fields make sense.
    if (Crc32::Of(payload, size) != crc) {
        error = "checksum mismatch";
        return false;
    }
    return ReadPayload(std::string(payload, size), features, targets, error);
}

bool EndsWith(const std::string& s, const std::string& suffix) {
    // The length test comes first because the subtraction would wrap for a string shorter than the
    // suffix.
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

}  // namespace

Dataset::Dataset(std::string name, FeatureSettings features, std::vector<TargetReference> targets)
    : name_(std::move(name)), features_(features), targets_(std::move(targets)) {}

bool Dataset::IsValidName(const std::string& name) {
    // Refusing a leading dot also rules out "." and "..", and no slash is allowed below, so a name
    // stays inside its folder: "a.b" passes, ".a" and "a/b" do not.
    if (name.empty() || name.size() > 200 || name[0] == '.') return false;
    for (char c : name) {
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '.')) return false;
    }
    return true;
}

// With equal names the first target wins. The pointer leads into this dataset and is valid only
// while the dataset lives.
const TargetReference* Dataset::Find(const std::string& targetName) const {
    for (const auto& t : targets_)
        if (t.name == targetName) return &t;
    return nullptr;
}

std::shared_ptr<const Dataset> Dataset::Load(const std::string& nameOrPath, const std::string& folder) {
    fs::path xmlPath;
    std::string name;
    // The ending decides: with .xml the text is a path, the folder is ignored and the name check
    // is skipped. "/data/cards.xml" gives the name "cards".
    if (EndsWith(nameOrPath, ".xml")) {
        xmlPath = nameOrPath;
        name = xmlPath.stem().string();
    } else {
        name = nameOrPath;
        if (!IsValidName(name)) {
            Log::Error("AR dataset '" + nameOrPath + "': not a valid dataset name");
            return nullptr;
        }
        xmlPath = fs::path(folder.empty() ? "." : folder) / (name + ".xml");
    }
    // Only the last extension is replaced, so a dotted name keeps its parts: "v1.2.xml" leads to
    // "v1.2.dat", the name Save writes.
    const fs::path datPath = fs::path(xmlPath).replace_extension(".dat");
    // Logs the reason under the dataset's name and gives the null pointer that Load returns, so
    // each early exit is a single line.
    auto fail = [&](const std::string& what) {
        Log::Error("AR dataset '" + name + "': " + what);
        return nullptr;
    };
    std::string xml, dat, error;
    if (!ReadFile(xmlPath, xml)) return fail("cannot read " + xmlPath.string());
    if (!ReadFile(datPath, dat)) return fail("cannot read " + datPath.string());
    const auto catalogue = ParseCatalogue(xml, error);
    if (!catalogue) return fail(xmlPath.string() + ": " + error);
    FeatureSettings features;
    std::vector<TargetReference> targets;
    if (!ReadDat(dat, features, targets, error)) return fail(datPath.string() + ": " + error);
    if (catalogue->size() != targets.size()) return fail("the .xml and .dat files list different targets");
    // Compared index by index, so the order counts too. Names must be equal, while sizes may
    // differ slightly: 0.2 against 0.20005 passes, 0.2 against 0.2002 does not.
    for (std::size_t i = 0; i < targets.size(); ++i) {
        const auto& entry = (*catalogue)[i];
        if (entry.name != targets[i].name ||
            std::abs(entry.size.width - targets[i].printedSize.width) > 1e-4f ||
            std::abs(entry.size.height - targets[i].printedSize.height) > 1e-4f) {
            return fail("the .xml and .dat files disagree on target '" + entry.name + "'");
        }
    }
    return std::make_shared<const Dataset>(name, features, std::move(targets));
}

bool Dataset::Save(const std::string& folder) const {
    // The same rule as in Load, so a name that could not be asked for later is not written.
    if (!IsValidName(name_)) {
        Log::Error("AR dataset '" + name_ + "': not a valid dataset name");
        return false;
    }
    std::error_code ec;
    // A folder that exists already is no error. A real failure is not tested here; it shows when
    // the writes below fail.
    fs::create_directories(folder, ec);
    // The endings are appended to this path, not swapped in, because replacing an extension would
    // cut "v1.2" down to "v1".
    const fs::path base = fs::path(folder) / name_;
    // The .dat goes first: a reader that finds the new catalogue also finds its data.
    if (!WriteAtomically(base.string() + ".dat", DatFile(features_, targets_)) ||
        !WriteAtomically(base.string() + ".xml", WriteCatalogue(name_, targets_))) {
        Log::Error("AR dataset '" + name_ + "': cannot write into " + folder);
        return false;
    }
    return true;
}

}  // namespace platform::ar
