// Builds an image-target dataset (<name>.xml and <name>.dat) from target pictures and printed sizes:
//   make-dataset --out DIR --manifest book-targets.json
//   make-dataset --out DIR --name NAME PICTURE:TARGET:WIDTHxHEIGHT[:MASK] ...
#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <opencv2/imgcodecs.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/ar/Dataset.h"
#include "platform/ar/DatasetBuilder.h"
#include "platform/ar/ImageFile.h"
#include "platform/engine/Log.h"

namespace fs = std::filesystem;
using namespace platform::ar;

namespace {

// One target to build. An empty mask means none was given; the size is the printed one, not
// pixels.
struct Input {
    std::string name;
    std::string picture;
    std::string mask;
    cv::Size2f size;
};

// One dataset, which ends up as one saved pair of files.
struct Spec {
    std::string name;
    std::vector<Input> targets;
};

// Target pictures larger than this are refused before decoding: the dataset keeps a picture a
// few hundred pixels a side, and a hostile file could claim gigabytes.
constexpr std::int64_t kMaxPixels = std::int64_t{1} << 26;

// Returns the exit code for a bad command line, so main can return the call itself.
int Usage() {
    std::cerr << "usage: make-dataset --out DIR --manifest FILE.json\n"
                 "       make-dataset --out DIR --name NAME PICTURE:TARGET:WIDTHxHEIGHT[:MASK] ...\n"
                 "options: --features orb|akaze|brisk|sift\n";
    return 2;
}

// A wrong command line: the tool says what is wrong and exits with 2.
struct FlagError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A printed length: a positive finite number and nothing after it.
std::optional<float> ParseLength(const std::string& text) {
    float value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    // "0.2" passes; "0.2m" stops at the "m", and "0" and "-1" are not positive. from_chars also
    // reads "inf" and "nan", which is why the finite test is needed.
    if (text.empty() || error != std::errc() || stop != end || !std::isfinite(value) || value <= 0)
        return std::nullopt;
    return value;
}

// Reads "fox.png:fox:0.2x0.3:mask.png". The text is cut at each colon, so a path given this way
// cannot contain one. A trailing colon adds no part, and "fox.png:fox:0.2x0.3:" is a target
// without a mask.
Input ParseInput(const std::string& arg) {
    std::vector<std::string> parts;
    std::stringstream in(arg);
    std::string part;
    while (std::getline(in, part, ':')) parts.push_back(part);
    if (parts.size() < 3 || parts.size() > 4)
        throw FlagError("bad target '" + arg + "': give PICTURE:TARGET:WIDTHxHEIGHT[:MASK]");
    // The target's name comes first in Input but second on the command line, hence the swapped
    // indexes.
    Input t{parts[1], parts[0], parts.size() == 4 ? parts[3] : std::string(), {}};
    const std::string& size = parts[2];
    const auto x = size.find('x');
    // Cut at the first "x"; in "1x2x3" the height would be "2x3", which ParseLength refuses.
    // Without an "x" both lengths stay empty and share the error below.
    const auto width = x == std::string::npos ? std::nullopt : ParseLength(size.substr(0, x));
    const auto height = x == std::string::npos ? std::nullopt : ParseLength(size.substr(x + 1));
    if (!width || !height) {
        throw FlagError("bad size '" + size + "' in '" + arg +
                        "': give WIDTHxHEIGHT, two positive numbers (the printed size)");
    }
    t.size = {*width, *height};
    return t;
}

// Turns the manifest into the same Spec list that the command line form makes. A missing key or
// malformed JSON throws, which main reports with exit code 1 and no usage text.
std::vector<Spec> ReadManifest(const fs::path& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot open " + path.string());
    const auto doc = nlohmann::json::parse(in);
    std::vector<Spec> specs;
    for (const auto& d : doc.at("datasets")) {
        Spec spec{d.at("name").get<std::string>(), {}};
        for (const auto& t : d.at("targets")) {
            // Picture and mask paths are taken relative to the manifest's folder, so the tool can
            // be run from anywhere. An absolute path in the manifest replaces that folder.
            spec.targets.push_back(
                {t.at("name").get<std::string>(),
                 (path.parent_path() / t.at("image").get<std::string>()).string(),
                 t.contains("mask") ? (path.parent_path() / t.at("mask").get<std::string>()).string() : "",
                 {t.at("width").get<float>(), t.at("height").get<float>()}});
        }
        specs.push_back(std::move(spec));
    }
    return specs;
}

// Builds the targets side by side; each build is independent.
std::vector<TargetReference> BuildAll(const std::vector<Input>& inputs, const DatasetBuilder& builder) {
    // Sized up front so that each thread writes only the slots of the indexes it took. This needs
    // no lock and keeps the results in input order.
    std::vector<TargetReference> refs(inputs.size());
    std::vector<std::string> errors(inputs.size());
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        // The atomic counter hands each index to one thread. With 3 inputs and 8 threads it ends
        // at 11, since each thread also takes one index past the end before it stops.
        for (std::size_t i; (i = next++) < inputs.size();) {
            try {
                std::string error;
                const cv::Mat picture =
                    ImageFile::Read(inputs[i].picture, cv::IMREAD_COLOR, kMaxPixels, error);
                if (picture.empty()) throw std::runtime_error(inputs[i].picture + ": " + error);
                cv::Mat mask;
                // Without a mask path the empty Mat goes to the builder as "no mask".
                if (!inputs[i].mask.empty()) {
                    mask = ImageFile::Read(inputs[i].mask, cv::IMREAD_GRAYSCALE, kMaxPixels, error);
                    if (mask.empty()) throw std::runtime_error(inputs[i].mask + ": " + error);
                }
                refs[i] = builder.Build(inputs[i].name, picture, inputs[i].size, mask);
            } catch (const std::exception& e) {
                // An exception that left a thread's function would end the process, so its text is
                // kept for the calling thread. An empty text means success.
                errors[i] = e.what();
            }
        }
    };
    // hardware_concurrency() may return 0 when the count is unknown, which the outer max turns
    // into 1. Sixteen cores give 8 threads.
    const unsigned threads = std::max(1u, std::min(8u, std::thread::hardware_concurrency()));
    std::vector<std::thread> pool;
    for (unsigned k = 0; k < threads; ++k) pool.emplace_back(work);
    // The joins also make the threads' writes visible here, so neither vector may be read before
    // them.
    for (auto& t : pool) t.join();
    // Reports the first failure in input order, not in time, so the message does not depend on
    // scheduling. The remaining targets have been tried by then too.
    for (const auto& e : errors) {
        if (!e.empty()) throw std::runtime_error(e);
    }
    return refs;
}

}  // namespace

int main(int argc, char** argv) {
    std::string out, manifest, name;
    std::vector<Input> inputs;
    DatasetBuildOptions options;
    try {
        for (int i = 1; i < argc; ++i) {
            const std::string a = argv[i];
            auto next = [&]() -> std::string {
                if (i + 1 >= argc) throw FlagError(a + " needs a value");
                return argv[++i];
            };
            if (a == "--out") {
                out = next();
            } else if (a == "--manifest") {
                manifest = next();
            } else if (a == "--name") {
                name = next();
            } else if (a == "--features") {
                const std::string value = next();
                const auto kind = ParseFeatureKind(value);
                if (!kind)
                    throw FlagError("--features must be orb, akaze, brisk or sift, not '" + value + "'");
                options.features.kind = *kind;
            } else if (!a.empty() && a[0] == '-') {
                throw FlagError("unknown flag '" + a + "'");
            } else {
                inputs.push_back(ParseInput(a));
            }
        }
        // These checks wait until the whole line is read, so flags and targets may come in any
        // order.
        if (out.empty()) throw FlagError("--out is required");
        if (!manifest.empty() && (!name.empty() || !inputs.empty()))
            throw FlagError("--manifest takes no --name or targets");
        if (manifest.empty() && name.empty()) throw FlagError("--manifest or --name is required");
        if (manifest.empty() && inputs.empty()) throw FlagError("--name needs at least one target");
        // From here both forms of the command line share one path.
        std::vector<Spec> specs =
            manifest.empty() ? std::vector<Spec>{{name, inputs}} : ReadManifest(manifest);
        const DatasetBuilder builder(options);
        for (const auto& spec : specs) {
            // Checked before the costly build. Datasets are built and saved one by one, so a
            // failure here leaves the earlier ones of the manifest on disk.
            if (!Dataset::IsValidName(spec.name))
                throw std::runtime_error("bad dataset name '" + spec.name + "'");
            for (const auto& t : spec.targets) {
                if (t.mask.empty()) {
                    std::cout
                        << "make-dataset: " << t.name
                        << ": no print mask given: the whole picture counts as fixed print, so a page "
                           "coloured otherwise is found far less often (about 70 % of views instead of "
                           "100 % face-on, 20-35 % instead of 45-100 % at a slant, blur or occlusion)\n";
                }
            }
            // The feature settings are the ones the builder was made with. They have to agree, as
            // the dataset would otherwise describe its points as another kind.
            Dataset dataset(spec.name, options.features, BuildAll(spec.targets, builder));
            if (!dataset.Save(out)) return 1;
            std::size_t points = 0;
            for (const auto& t : dataset.Targets()) points += t.points.size();
            std::cout << "make-dataset: " << spec.name << ": " << dataset.Targets().size() << " targets, "
                      << points << " reference features, in " << out << "\n";
        }
    } catch (const FlagError& e) {
        std::cerr << "make-dataset: " << e.what() << "\n";
        // Only command line mistakes print the usage; FlagError has to be caught before its base
        // class std::exception, or this branch would not be reached.
        return Usage();
    } catch (const std::exception& e) {
        std::cerr << "make-dataset: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
