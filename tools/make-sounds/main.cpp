// Synthesises the app's sound clips from the recipes in a folder, and speaks the animals' names
// with espeak-ng into clips of our own format. Deterministic for the recipes; the voices are as
// deterministic as espeak-ng is.
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/media/Wav.h"
#include "tools/make-sounds/Synth.h"

// POSIX leaves this declaration to the program. It hands our own environment to the child process.
extern char** environ;

namespace fs = std::filesystem;

namespace {

int Usage() {
    std::cerr << "usage: make-sounds --recipes DIR --out DIR [--voices show.json --voices-out DIR]\n";
    return 2;
}

// A wrong flag: says which, then how the tool is called.
int BadFlag(const std::string& why) {
    std::cerr << "make-sounds: " << why << "\n";
    return Usage();
}

// Runs espeak-ng with its arguments as they are: no shell sees the text.
void Speak(const std::string& voice, const std::string& text, const fs::path& wav) {
    // The "--" ends the options, so a text that begins with a dash is spoken and not read as a
    // flag.
    std::vector<std::string> args{"espeak-ng", "-v", voice, "-s", "130", "-w", wav.string(), "--", text};
    std::vector<char*> argv;
    // The pointers lead into the strings of args, so args must stay unchanged until the spawn call
    // returns. The null pushed after the loop ends the list, as exec-style calls require.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    // Searches PATH and returns an error number instead of setting errno. A program that cannot be
    // run may show up here or, as POSIX allows, as exit status 127 below.
    if (posix_spawnp(&pid, "espeak-ng", nullptr, nullptr, argv.data(), environ) != 0)
        throw std::runtime_error("espeak-ng could not be started (is it installed?)");
    int status = 0;
    // Blocks until the child ends, so the file is finished when Speak returns. A child killed by a
    // signal fails WIFEXITED, which must be tested before WEXITSTATUS means anything.
    if (waitpid(pid, &status, 0) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("espeak-ng failed for '" + text + "'");
}

// The spoken clip trimmed of its silent ends and brought to a common loudness.
synth::Clip Voice(const std::string& name, const fs::path& spoken) {
    std::ifstream in(spoken, std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    std::string error;
    const auto pcm = platform::media::Wav::Read(bytes, &error);
    if (!pcm || pcm->channels != 1 || pcm->samples.empty())
        throw std::runtime_error("espeak-ng gave no usable speech for " + name + ": " + error);
    synth::Clip clip{name, pcm->sampleRate, {}};
    // Maps 16-bit samples to floats: -32768 becomes -1 and 16384 becomes 0.5.
    for (std::int16_t s : pcm->samples) clip.samples.push_back(static_cast<float>(s) / 32768.0f);
    const auto loud = [](float s) { return std::abs(s) > 0.01f; };
    const auto first = std::find_if(clip.samples.begin(), clip.samples.end(), loud);
    // The search runs backwards, and base() turns its hit into the position just after the last
    // loud sample, so that sample is kept. With no loud sample, first is the end and last the
    // beginning, which the check below catches.
    const auto last = std::find_if(clip.samples.rbegin(), clip.samples.rend(), loud).base();
    if (first >= last) throw std::runtime_error("espeak-ng gave silence for " + name);
    // The range is copied to a new vector before the assignment, as both iterators point into the
    // old samples.
    clip.samples = std::vector<float>(first, last);
    float peak = 0;
    for (float s : clip.samples) peak = std::max(peak, std::abs(s));
    // The peak is above 0.01, since the trimmed range starts with a loud sample, so the division
    // is sound. With a peak of 0.4, a sample of 0.2 becomes 0.4 and the peak 0.8.
    for (float& s : clip.samples) s = s / peak * 0.8f;
    return clip;
}

}  // namespace

int main(int argc, char** argv) {
    std::string recipes, out, voices, voicesOut;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg != "--recipes" && arg != "--out" && arg != "--voices" && arg != "--voices-out")
            return BadFlag("unknown flag '" + arg + "'");
        if (i + 1 >= argc) return BadFlag(arg + " needs a value");
        const std::string value = argv[++i];
        if (arg == "--recipes") {
            recipes = value;
        } else if (arg == "--out") {
            out = value;
        } else if (arg == "--voices") {
            voices = value;
        } else if (arg == "--voices-out") {
            voicesOut = value;
        }
    }
    if (recipes.empty()) return BadFlag("--recipes is required");
    if (out.empty()) return BadFlag("--out is required");
    if (voices.empty() != voicesOut.empty()) return BadFlag("--voices and --voices-out go together");
    try {
        // Every recipe is rendered before the first file is written, so a malformed one leaves the
        // output folder as it was.
        const auto clips = synth::RenderFolder(recipes);
        for (const auto& clip : clips) synth::WriteWav(clip, fs::path(out) / (clip.name + ".wav"));
        std::cout << "make-sounds: " << clips.size() << " clips written to " << out << "\n";
        if (!voices.empty()) {
            std::ifstream in(voices);
            const auto doc = nlohmann::json::parse(in);
            // espeak-ng writes into this folder before WriteWav gets its chance to create it.
            fs::create_directories(voicesOut);
            int count = 0;
            for (const auto& page : doc.at("pages")) {
                const std::string id = page.at("id");
                // Each page gives two clips, such as <id>-zh-CN.wav; both use the same voice and
                // differ in the text the page holds under that key.
                for (const char* language : {"zh-CN", "zh-TW"}) {
                    const std::string name = id + "-" + language;
                    // The raw speech needs a name of its own, because Voice reads it back before
                    // the trimmed clip is written under the final name.
                    const fs::path spoken = fs::path(voicesOut) / (name + ".espeak.wav");
                    Speak("cmn", page.at(language).get<std::string>(), spoken);
                    synth::WriteWav(Voice(name, spoken), fs::path(voicesOut) / (name + ".wav"));
                    fs::remove(spoken);
                    ++count;
                }
            }
            std::cout << "make-sounds: " << count << " spoken names written to " << voicesOut << "\n";
        }
    } catch (const std::exception& e) {
        // A failure at any clip ends the whole run with status 1; clips written before it remain.
        std::cerr << "make-sounds: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
