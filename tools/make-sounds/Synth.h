#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace synth {

// One clip of a sound recipe: notes summed into mono samples in -1..1.
//   { "name": "game-right", "rate": 44100, "length": 0.6,
//     "notes": [ { "wave": "sine", "f0": 523.25, "f1": 523.25, "start": 0.0, "length": 0.2,
//                  "gain": 0.5, "attack": 0.01, "release": 0.08 } ] }
// wave: sine, square, triangle, saw or noise; f0 -> f1 a linear glide over the note. Optional:
// "vibrato" (depth in semitones) with "vibratoRate" (Hz), and a clip's "seed" for its noise.
struct Clip {
    std::string name;
    int rate = 44100;
    std::vector<float> samples;
};

// Throws std::runtime_error naming the field on a malformed recipe.
Clip Render(const nlohmann::json& clip);
// Every clip of every *.json in `folder`, files in name order. Clip names must be plain and unique.
std::vector<Clip> RenderFolder(const std::filesystem::path& folder);
// 16-bit mono WAVE written atomically.
void WriteWav(const Clip& clip, const std::filesystem::path& path);

}  // namespace synth
