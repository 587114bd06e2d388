// Draws the printed book: every page, its coloured test version and its stable-print mask, the quiz
// cards and the link-game marker, plus a manifest that tools/make-dataset turns into datasets.
#include <charconv>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <opencv2/imgcodecs.hpp>
#include <optional>
#include <string>

#include "tools/make-pages/BookArt.h"
#include "tools/make-pages/CloudArt.h"
#include "tools/make-pages/GamesArt.h"
#include "tools/make-pages/HomeArt.h"
#include "tools/make-pages/RecordArt.h"
#include "tools/make-pages/ShowArt.h"
#include "tools/make-pages/StoryArt.h"

namespace fs = std::filesystem;

namespace {

constexpr int kMinSize = 64, kMaxSize = 8192;

// Returns 2 so that main can pass it on as the exit status; a failure while drawing gives 1
// instead.
int Usage() {
    std::cerr
        << "usage: make-pages --out DIR [--source book.json] [--size PIXELS] [--scene-art record.json]\n";
    return 2;
}

// A wrong flag: says which, then how the tool is called.
int BadFlag(const std::string& why) {
    std::cerr << "make-pages: " << why << "\n";
    return Usage();
}

// Pages are drawn from 64 to 8192 pixels on their long side; anything else is refused whole
// (no "12abc", no overflow).
std::optional<int> ParseSize(const std::string& text) {
    int value = 0;
    const char* end = text.data() + text.size();
    // from_chars takes no leading space or plus sign and reports overflow as an error. It stops at
    // the first character it cannot use, so "512px" leaves stop at 'p', short of end, and is
    // refused. "-5" parses in full but falls below kMinSize.
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || stop != end || value < kMinSize || value > kMaxSize)
        return std::nullopt;
    return value;
}

// Target and dataset names become file names under --out: nothing that reaches another folder.
bool IsPlainName(const std::string& name) {
    // Both kinds of slash are refused on every platform. A NUL is refused because a C string ends
    // there, so the file opened would have a shorter name than the one checked.
    return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\") == std::string::npos &&
           name.find('\0') == std::string::npos;
}

// Writes beside the target and renames, so a reader does not meet a half-written picture. The
// temporary name must itself end in .png, as imwrite picks its encoder by the extension: "a.png"
// goes through "a.png.tmp.png".
void Write(const fs::path& path, const cv::Mat& img) {
    fs::create_directories(path.parent_path());
    const fs::path tmp = path.string() + ".tmp.png";
    if (!cv::imwrite(tmp.string(), img)) throw std::runtime_error("cannot write " + tmp.string());
    fs::rename(tmp, path);
}

}  // namespace

int main(int argc, char** argv) {
    std::string source = bookart::Book::DefaultSource();
    std::string sceneArt = bookart::RecordArt::DefaultSource();
    std::string out;
    int size = 1024;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg != "--out" && arg != "--source" && arg != "--scene-art" && arg != "--size")
            return BadFlag("unknown flag '" + arg + "'");
        // Each flag takes exactly one value, which the ++i below consumes; a flag given twice
        // keeps the last one.
        if (i + 1 >= argc) return BadFlag(arg + " needs a value");
        const std::string value = argv[++i];
        if (arg == "--out") {
            out = value;
        } else if (arg == "--source") {
            source = value;
        } else if (arg == "--scene-art") {
            sceneArt = value;
        } else if (const auto parsed = ParseSize(value)) {
            // Just --size can get this far: the other three flags are handled above and unknown
            // ones were refused.
            size = *parsed;
        } else {
            return BadFlag("--size must be a whole number of pixels from " + std::to_string(kMinSize) +
                           " to " + std::to_string(kMaxSize) + ", not '" + value + "'");
        }
    }
    if (out.empty()) return BadFlag("--out is required");
    try {
        const auto book = bookart::Book::Load(source, size);
        // Both name checks finish before the first Write, so a bad name in the source stops the
        // run before any book picture is replaced.
        for (const auto& t : book.Targets()) {
            if (!IsPlainName(t.name))
                throw std::runtime_error("the target name '" + t.name + "' in " + source +
                                         " is not a plain file name");
        }
        for (const auto& d : book.Datasets()) {
            if (!IsPlainName(d.name))
                throw std::runtime_error("the dataset name '" + d.name + "' in " + source +
                                         " is not a plain file name");
        }
        // The pictures of the book go inside this folder and the other scenes' content beside it:
        // --out assets/book puts the games in assets/games.
        const fs::path dir(out);
        // The ordered kind keeps keys as they were inserted, so equal input gives the same
        // manifest text.
        nlohmann::ordered_json manifest;
        manifest["datasets"] = nlohmann::ordered_json::array();
        for (const auto& t : book.Targets()) {
            Write(dir / "print" / (t.name + ".png"), t.print);
            Write(dir / "colored" / (t.name + ".png"), t.colored);
            Write(dir / "mask" / (t.name + ".png"), t.stableMask);
        }
        for (const auto& d : book.Datasets()) {
            nlohmann::ordered_json ds;
            ds["name"] = d.name;
            ds["targets"] = nlohmann::ordered_json::array();
            // A dataset holds target names, looked up in the book here, so one target can serve
            // several datasets and still have a single set of files. The image and mask paths are
            // relative to the folder the manifest lies in.
            for (const auto& name : d.targets) {
                const auto& t = book.Get(name);
                ds["targets"].push_back({{"name", t.name},
                                         {"image", "print/" + t.name + ".png"},
                                         {"mask", "mask/" + t.name + ".png"},
                                         {"width", t.printedSize.width},
                                         {"height", t.printedSize.height}});
            }
            manifest["datasets"].push_back(ds);
        }
        gamesart::Write(book, fs::path(source).parent_path() / "games.json", dir.parent_path() / "games");
        // A source folder without show.json skips the Show content, while games.json is handed on
        // without such a test.
        if (const fs::path show = fs::path(source).parent_path() / "show.json"; fs::exists(show))
            showart::WriteShowContent(book, source, show.string(), dir.parent_path() / "show");
        const fs::path manifestPath = dir / "book-targets.json";
        std::ofstream(manifestPath.string() + ".tmp") << manifest.dump(2) << "\n";
        // Comes after the pictures the manifest names, so a run that fails while writing them
        // leaves the earlier manifest in place.
        fs::rename(manifestPath.string() + ".tmp", manifestPath);
        homeart::Draw(homeart::DefaultSource(), dir.parent_path() / "home");
        // Folds the path by text alone: assets/book/../cloud becomes assets/cloud without asking
        // the disk.
        cloudart::Write(cloudart::Draw(book, (fs::path(source).parent_path() / "cloud.json").string()),
                        (dir / ".." / "cloud").lexically_normal());
        std::cout << "make-pages: " << book.Targets().size() << " targets written to " << out << "\n";
        // The Record and Story scenes' pictures go beside the book, under the same assets folder.
        const int scenePictures = bookart::RecordArt::Draw(book, source, sceneArt, dir.parent_path()) +
                                  bookart::StoryArt::Draw(sceneArt, dir.parent_path());
        std::cout << "make-pages: " << scenePictures << " scene pictures written to "
                  << dir.parent_path().string() << "\n";
    } catch (const std::exception& e) {
        // What was written before the exception stays on disk; the steps after it are not run.
        std::cerr << "make-pages: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
