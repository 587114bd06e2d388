/*
 * Renders small JSON recipes and measures the samples that come out: peak level, silence outside a
 * note, and upward zero crossings as a measure of pitch. The glide test builds its recipes with a
 * helper, while the others parse literal JSON. The last test goes through the disk, rendering
 * recipe files from a temporary folder, writing one clip as a WAV and reading it back with the
 * platform's reader.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>

#include "platform/media/Wav.h"
#include "tests/support/FrameDriver.h"
#include "tools/make-sounds/Synth.h"

namespace {

using nlohmann::json;

// One note from 0.1 s to 0.5 s in a 0.6 s clip. At 8000 samples per second it covers samples 800
// to 4000 of 4800, which the windows in the glide test rely on.
json Recipe(const std::string& wave, double f0, double f1) {
    json recipe = {{"name", "glide"}, {"rate", 8000}, {"length", 0.6}};
    recipe["notes"] = json::array({{{"wave", wave},
                                    {"f0", f0},
                                    {"f1", f1},
                                    {"start", 0.1},
                                    {"length", 0.4},
                                    {"gain", 0.5},
                                    {"attack", 0.0},
                                    {"release", 0.0}}});
    return recipe;
}

// Zero crossings upwards per second over a span of samples.
double Frequency(const std::vector<float>& s, int rate, std::size_t from, std::size_t to) {
    int crossings = 0;
    // Starts one past the first sample because each step looks back at the one before. A whole
    // wave rises through zero once, so it counts once.
    for (std::size_t i = from + 1; i < to; ++i) crossings += s[i - 1] < 0 && s[i] >= 0;
    // With 800 samples at 8000 per second, 25 crossings give 25 * 8000 / 800 = 250 Hz, and one
    // crossing more or less moves the result by 10 Hz.
    return crossings * static_cast<double>(rate) / static_cast<double>(to - from);
}

TEST(SynthTest, TheRecipeAsWrittenInTheTeamFormat) {
    const auto clip = synth::Render(json::parse(R"({ "name": "game-right", "rate": 44100, "length": 0.6,
        "notes": [ { "wave": "sine", "f0": 523.25, "f1": 523.25, "start": 0.0, "length": 0.2,
                     "gain": 0.5, "attack": 0.01, "release": 0.08 } ] })"));
    EXPECT_EQ(clip.name, "game-right");
    EXPECT_EQ(clip.rate, 44100);
    // 0.6 s at 44100 samples per second.
    ASSERT_EQ(clip.samples.size(), 26460u);
    float peak = 0, after = 0;
    // The note ends at 0.2 s, which is sample 8820: samples before it feed the peak, the rest must
    // stay silent.
    for (std::size_t i = 0; i < clip.samples.size(); ++i)
        (i < 8820 ? peak : after) = std::max(i < 8820 ? peak : after, std::abs(clip.samples[i]));
    EXPECT_NEAR(peak, 0.5f, 0.01f);
    EXPECT_EQ(after, 0.0f) << "silence after the note";
    // The window skips the 0.01 s attack (441 samples) and ends before the note does. One crossing
    // is worth about 5.8 Hz over these 7559 samples, so the tolerance has to be wider than that.
    EXPECT_NEAR(Frequency(clip.samples, 44100, 441, 8000), 523.25, 8);
    EXPECT_EQ(synth::Render(
                  json::parse(R"({"name":"a","length":0.1,"notes":[{"wave":"noise","f0":1,"length":0.1}]})"))
                  .samples,
              synth::Render(
                  json::parse(R"({"name":"a","length":0.1,"notes":[{"wave":"noise","f0":1,"length":0.1}]})"))
                  .samples)
        << "deterministic";
}

TEST(SynthTest, WavesGlideAndStartWhereTold) {
    for (const char* wave : {"sine", "square", "triangle", "saw"}) {
        const auto clip = synth::Render(Recipe(wave, 200, 600));
        // Sample 700 lies at 0.0875 s, before the note's start at sample 800.
        EXPECT_EQ(clip.samples[700], 0.0f) << wave << ": nothing before the start";
        // A straight glide climbs 400 Hz in 0.4 s. The first tenth of a second runs from 200 to
        // 300 Hz and averages 250, the last from 500 to 600 and averages 550.
        EXPECT_NEAR(Frequency(clip.samples, 8000, 800, 1600), 250, 40) << wave;
        EXPECT_NEAR(Frequency(clip.samples, 8000, 3200, 4000), 550, 50) << wave;
    }
}

TEST(SynthTest, BadRecipesNameTheirFault) {
    // In turn: no name, a name that is a path, no length, an unknown wave, no f0. The JSON
    // library's own exceptions do not derive from std::runtime_error, so a bare lookup failure
    // would not satisfy the check.
    const char* bad[] = {
        R"({"length":1,"notes":[]})",
        R"({"name":"../x","length":1,"notes":[]})",
        R"({"name":"a","notes":[]})",
        R"({"name":"a","length":1,"notes":[{"wave":"organ","f0":1,"length":1}]})",
        R"({"name":"a","length":1,"notes":[{"wave":"sine","length":1}]})",
    };
    for (const char* recipe : bad)
        EXPECT_THROW(synth::Render(json::parse(recipe)), std::runtime_error) << recipe;
}

TEST(SynthTest, FolderClipsBecomeMonoSixteenBitFiles) {
    testsupport::TempDir dir;
    // Written in the order b, a, so finding "one" first below shows that the clips follow the file
    // names. Each temporary stream closes at the end of its statement, before the folder is read.
    std::ofstream(dir.File("b.json"))
        << R"({"clips":[{"name":"two","length":0.25,"rate":22050,"notes":[]}]})";
    std::ofstream(dir.File("a.json")) << R"({"clips":[{"name":"one","length":0.5,"notes":[]}]})";
    const auto clips = synth::RenderFolder(dir.Path());
    ASSERT_EQ(clips.size(), 2u);
    EXPECT_EQ(clips[0].name, "one");
    // The test does not create the "out" folder itself.
    synth::WriteWav(clips[1], dir.Path() / "out" / "two.wav");
    std::ifstream in(dir.File("out/two.wav"), std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    const auto pcm = platform::media::Wav::Read(bytes);
    ASSERT_TRUE(pcm);
    EXPECT_EQ(pcm->channels, 1);
    EXPECT_EQ(pcm->sampleRate, 22050);
    // 0.25 s at 22050 is 5512.5 frames, rounded up.
    EXPECT_EQ(pcm->Frames(), 5513);
    // The same clip name as in a.json but in another file: names must be unique across the whole
    // folder.
    std::ofstream(dir.File("c.json")) << R"({"clips":[{"name":"one","length":0.5,"notes":[]}]})";
    EXPECT_THROW(synth::RenderFolder(dir.Path()), std::runtime_error) << "a clip name made twice";
}

}  // namespace
