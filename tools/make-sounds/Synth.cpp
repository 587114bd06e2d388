/*
 * Turns JSON recipes into mono float clips and stores clips as WAVE files. A folder's recipe files
 * are taken in sorted order, and each clip is built by adding its notes, sample by sample, into a
 * buffer that starts silent and is clamped once at the end. Noise comes from a seeded generator
 * whose state runs on through the notes of a clip, so equal recipes give equal samples. Malformed
 * input throws, and the folder reader puts the file's path in front of the message.
 */
#include "tools/make-sounds/Synth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <set>
#include <stdexcept>

#include "platform/media/Wav.h"

namespace synth {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;
constexpr double kPi = 3.14159265358979323846;

// A missing key and a value of the wrong type end in the same error; whole numbers pass the test
// too and come back as double.
double Number(const json& object, const char* key, const std::string& where) {
    if (!object.contains(key) || !object.at(key).is_number())
        throw std::runtime_error(where + ": '" + key + "' must be a number");
    return object.at(key).get<double>();
}

// The fallback stands in for a missing key alone; a key that is there with null or text still
// throws.
double Optional(const json& object, const char* key, double fallback, const std::string& where) {
    return object.contains(key) ? Number(object, key, where) : fallback;
}

bool IsPlain(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\") == std::string::npos;
}

}  // namespace

Clip Render(const json& recipe) {
    Clip clip;
    if (!recipe.is_object() || !recipe.contains("name") || !recipe.at("name").is_string())
        throw std::runtime_error("a clip needs a 'name'");
    clip.name = recipe.at("name").get<std::string>();
    if (!IsPlain(clip.name)) throw std::runtime_error("clip name '" + clip.name + "' is not a plain name");
    const std::string& where = clip.name;
    const double rate = Optional(recipe, "rate", 44100, where);
    if (rate < 8000 || rate > 192000) throw std::runtime_error(where + ": 'rate' out of range");
    // The cast drops any fraction, so 22050.7 becomes 22050; from here on the times are turned
    // into samples with this whole rate.
    clip.rate = static_cast<int>(rate);
    const double length = Number(recipe, "length", where);
    // Written as a negation so that a NaN, which fails both comparisons, is refused as well.
    if (!(length > 0 && length <= 60))
        throw std::runtime_error(where + ": 'length' must be in (0, 60] seconds");
    // A length of 0.6 at 44100 gives 26460 silent samples; the notes never grow the buffer.
    clip.samples.assign(static_cast<std::size_t>(std::lround(length * clip.rate)), 0.0f);
    // The generator below would stay at zero for ever if it started there, so the lowest bit is
    // set. Seeds 2 and 3 therefore give the same noise.
    std::uint32_t noise = static_cast<std::uint32_t>(Optional(recipe, "seed", 1, where)) | 1u;
    if (!recipe.contains("notes") || !recipe.at("notes").is_array())
        throw std::runtime_error(where + ": 'notes' must be a list");
    for (const json& note : recipe.at("notes")) {
        const std::string wave = note.value("wave", "sine");
        const double f0 = Number(note, "f0", where), f1 = Optional(note, "f1", f0, where);
        const double start = Optional(note, "start", 0, where), len = Number(note, "length", where);
        const double gain = Optional(note, "gain", 0.5, where);
        const double attack = std::max(0.0, Optional(note, "attack", 0.01, where));
        const double release = std::max(0.0, Optional(note, "release", 0.05, where));
        const double vibrato = Optional(note, "vibrato", 0, where),
                     vibratoRate = Optional(note, "vibratoRate", 5, where);
        // len divides the time below, and a negative start would turn into a huge index when cast
        // to size_t.
        if (len <= 0 || start < 0)
            throw std::runtime_error(where + ": a note needs a positive length and start >= 0");
        static const std::set<std::string> waves{"sine", "square", "triangle", "saw", "noise"};
        if (!waves.count(wave)) throw std::runtime_error(where + ": unknown wave '" + wave + "'");
        const auto first = static_cast<std::size_t>(std::lround(start * clip.rate));
        const auto count = static_cast<std::size_t>(std::lround(len * clip.rate));
        double phase = 0;
        // A note that runs past the end is cut: in a 0.6 s clip at 44100, one of 0.2 s starting at
        // 0.5 adds 4410 samples. One that starts after the end adds none.
        for (std::size_t i = 0; i < count && first + i < clip.samples.size(); ++i) {
            const double t = static_cast<double>(i) / clip.rate;
            double f = f0 + (f1 - f0) * (t / len);
            // The depth is in semitones: 1 swings the pitch by a factor of 2^(1/12), about 1.059,
            // so 440 moves between roughly 415 and 466.
            if (vibrato != 0) f *= std::pow(2.0, vibrato * std::sin(2 * kPi * vibratoRate * t) / 12.0);
            // The phase is summed in cycles instead of taken as f * t, so a glide or vibrato bends
            // the wave without jumps. The floor keeps it in 0..1, which the wave shapes below rely
            // on.
            phase += f / clip.rate;
            phase -= std::floor(phase);
            double s = 0;
            if (wave == "sine") {
                s = std::sin(2 * kPi * phase);
            } else if (wave == "square") {
                s = phase < 0.5 ? 1 : -1;
            } else if (wave == "triangle") {
                // Falls from 1 at phase 0 to -1 at 0.5 and rises back.
                s = 4 * std::abs(phase - 0.5) - 1;
            } else if (wave == "saw") {
                s = 2 * phase - 1;
            } else {
                // One xorshift step per sample. The state is never zero, so dividing by 2^31 and
                // taking 1 off lands strictly between -1 and 1.
                noise ^= noise << 13;
                noise ^= noise >> 17;
                noise ^= noise << 5;
                s = static_cast<double>(noise) / 2147483648.0 - 1.0;
            }
            // Attack and release are ramps in seconds. Where they overlap in a short note the
            // smaller one holds: with attack, release and len all 0.1, the peak at t = 0.05 is
            // 0.5.
            double envelope = 1;
            if (attack > 0 && t < attack) envelope = t / attack;
            if (release > 0 && len - t < release)
                envelope = std::min(envelope, std::max(0.0, (len - t) / release));
            clip.samples[first + i] += static_cast<float>(s * gain * envelope);
        }
    }
    // Clamping waits for the full sum, since a later note can bring an overshoot back into range;
    // two notes that peak together at 0.8 are cut from 1.6 to 1.
    for (float& s : clip.samples) s = std::clamp(s, -1.0f, 1.0f);
    return clip;
}

std::vector<Clip> RenderFolder(const fs::path& folder) {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.is_regular_file() && entry.path().extension() == ".json") files.push_back(entry.path());
    // A directory iterator promises no order; sorting fixes the order of the clips and which file
    // a duplicate is blamed on.
    std::sort(files.begin(), files.end());
    std::vector<Clip> clips;
    std::set<std::string> names;
    for (const fs::path& file : files) {
        std::ifstream in(file);
        json doc;
        try {
            doc = json::parse(in);
        } catch (const json::exception& e) {
            throw std::runtime_error(file.string() + " is not valid JSON: " + e.what());
        }
        if (!doc.contains("clips") || !doc.at("clips").is_array())
            throw std::runtime_error(file.string() + ": 'clips' must be a list");
        for (const json& recipe : doc.at("clips")) {
            try {
                clips.push_back(Render(recipe));
            } catch (const std::exception& e) {
                throw std::runtime_error(file.string() + ": " + e.what());
            }
            // The set spans all files of the folder, because a clip's name is also its output file
            // name and a second one would replace the first.
            if (!names.insert(clips.back().name).second)
                throw std::runtime_error(file.string() + ": clip '" + clips.back().name + "' is made twice");
        }
    }
    return clips;
}

void WriteWav(const Clip& clip, const fs::path& path) {
    const auto bytes = platform::media::Wav::Encode(std::span<const float>(clip.samples), 1, clip.rate);
    fs::create_directories(path.parent_path());
    const fs::path tmp = path.string() + ".tmp";
    {
        // The inner scope closes the stream, and so flushes it, before the rename below.
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out) throw std::runtime_error("cannot write " + tmp.string());
    }
    fs::rename(tmp, path);
}

}  // namespace synth
