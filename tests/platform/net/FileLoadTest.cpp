/*
 * Runs picture and sound loads from file URLs against real files. Each test writes its input into
 * the data directory, starts loads, lets the thread pool go idle and then steps frames, because
 * results reach their callbacks only from the frame loop. The tests cover good files of several
 * kinds, inputs that end in a null result and a warning, loads cut off by a loop reset, the
 * awaitable forms, and the rule for turning a URL into a path.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <vector>

#include "platform/async/ThreadPool.h"
#include "platform/media/ImageConversion.h"
#include "platform/media/Mp3Writer.h"
#include "platform/media/Wav.h"
#include "platform/net/FileLoad.h"
#include "tests/support/FrameDriver.h"

namespace {

namespace fs = std::filesystem;
using platform::async::ThreadPool;
using platform::engine::Color32;
using platform::engine::Texture2D;
using platform::media::AudioClip;
using platform::net::AudioType;
using platform::net::FileLoad;

class FileLoadTest : public testsupport::FrameTest {
  protected:
    void SetUp() override {
        FrameTest::SetUp();
        dir_ = DataDir();
    }
    void TearDown() override {
        // Worker jobs are drained before the base fixture tears down, so no load is still running
        // while the frame loop and the test's files go away.
        ThreadPool::Get().WaitIdle();
        FrameTest::TearDown();
    }

    // Returns the path so that a call can be nested inside UrlOf. The stream is a temporary that
    // is closed at the end of its statement, so the bytes are on disk before a load can open the
    // file. An empty vector leaves an empty file.
    fs::path Write(const std::string& name, const std::vector<std::uint8_t>& bytes) {
        const fs::path path = dir_ / name;
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return path;
    }
    // Lets the workers finish, then runs the frame whose posted phase delivers their results.
    void Finish() {
        ThreadPool::Get().WaitIdle();
        Frames(1);
    }

    fs::path dir_;
};

// Encodes a 16 by 8 picture, red on the left and blue on the right, so that a mirrored decode
// shows. Pixels are stored by row: x 7, y 7 is index 7 * 16 + 7 = 119 and red, while its right
// neighbour at 120 stays blue.
std::vector<std::uint8_t> Picture(bool jpeg) {
    Texture2D texture(16, 8, platform::engine::TextureFormat::RGB24, false);
    std::vector<Color32> pixels(128, Color32{0, 0, 255});
    for (int x = 0; x < 8; ++x)
        for (int y = 0; y < 8; ++y) pixels[y * 16 + x] = Color32{255, 0, 0};  // left half red
    texture.SetPixels32(pixels);
    return jpeg ? platform::media::ImageConversion::EncodeToJPG(texture)
                : platform::media::ImageConversion::EncodeToPNG(texture);
}

// Builds a ramp that repeats every 100 frames and stays within 16 bits: frame 0 is -10000, frame
// 99 is 9800, and frame 100 is -10000 again.
std::vector<std::int16_t> Tone(int frames) {
    std::vector<std::int16_t> pcm(static_cast<std::size_t>(frames));
    for (int i = 0; i < frames; ++i) pcm[i] = static_cast<std::int16_t>((i % 100) * 200 - 10000);
    return pcm;
}

TEST_F(FileLoadTest, PicturesAndSoundsLoadOnTheMainLoopAfterTheirFilesAreDecoded) {
    std::vector<std::shared_ptr<Texture2D>> textures(2);
    std::vector<std::shared_ptr<AudioClip>> clips(3);
    int calls = 0;
    FileLoad::LoadTexture(FileLoad::UrlOf(Write("page-1.png", Picture(false))),
                          [&](auto t) { textures[0] = t, ++calls; });
    FileLoad::LoadTexture(FileLoad::UrlOf(Write("page-2.jpg", Picture(true))),
                          [&](auto t) { textures[1] = t, ++calls; });
    const auto wav = platform::media::Wav::Encode(std::span<const std::int16_t>(Tone(800)), 1, 8000);
    // 44100 frames at 44100 Hz make one second. MP3 stores whole blocks of 1152 samples, about
    // 0.026 s here, which is why the length is checked below with a tolerance of 0.03.
    const auto mp3 = platform::media::Mp3Writer::Encode(Tone(44100), 44100, 1);
    FileLoad::LoadAudioClip(FileLoad::UrlOf(Write("voice.wav", wav)), AudioType::WAV,
                            [&](auto c) { clips[0] = c, ++calls; });
    FileLoad::LoadAudioClip(FileLoad::UrlOf(Write("page-3.mp3", mp3)), AudioType::MPEG,
                            [&](auto c) { clips[1] = c, ++calls; });
    // Loads the WAVE file written above once more without naming its type; the 8000 Hz checked at
    // the end shows that the format was still recognised.
    FileLoad::LoadAudioClip(FileLoad::UrlOf(dir_ / "voice.wav"), AudioType::Unknown,
                            [&](auto c) { clips[2] = c, ++calls; });
    EXPECT_EQ(calls, 0);  // never inline
    Finish();
    ASSERT_EQ(calls, 5);

    for (const auto& texture : textures) {
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->Width(), 16);
        // Thresholds are used instead of exact colours because JPEG is lossy. Texel x 1 lies in
        // the red half and x 14 in the blue half.
        EXPECT_GT(texture->GetTexel(1, 6).r, 200);  // upright: the left half is red
        EXPECT_LT(texture->GetTexel(14, 6).r, 60);
        EXPECT_FALSE(texture->HasMipChain());
    }
    // An asset is named after its file without directory or extension.
    EXPECT_EQ(textures[0]->Name(), "page-1");
    ASSERT_NE(clips[0], nullptr);
    EXPECT_EQ(clips[0]->Samples(), 800);
    EXPECT_EQ(clips[0]->Name(), "voice");
    ASSERT_NE(clips[1], nullptr);
    EXPECT_EQ(clips[1]->Name(), "page-3");
    EXPECT_NEAR(clips[1]->Length(), 1.0, 0.03);
    ASSERT_NE(clips[2], nullptr);
    EXPECT_EQ(clips[2]->Frequency(), 8000);
}

TEST_F(FileLoadTest, AFileThatCannotBeLoadedGivesNothingAndAWarningWhileTheOthersLoad) {
    const auto good =
        FileLoad::UrlOf(Write("page-2.mp3", platform::media::Mp3Writer::Encode(Tone(4410), 44100, 1)));
    struct Case {
        std::string url;
        AudioType type;
    };
    // Each entry fails for a different reason: no file, undecodable bytes, no bytes, a format
    // other than the one asked for, a directory, and a scheme other than file.
    const std::vector<Case> bad = {
        {FileLoad::UrlOf(dir_ / "missing.mp3"), AudioType::MPEG},
        {FileLoad::UrlOf(Write("page-1.mp3", {'j', 'u', 'n', 'k'})), AudioType::MPEG},
        {FileLoad::UrlOf(Write("empty.mp3", {})), AudioType::MPEG},
        {FileLoad::UrlOf(Write(
             "tone.wav", platform::media::Wav::Encode(std::span<const std::int16_t>(Tone(10)), 1, 8000))),
         AudioType::MPEG},  // a WAVE file asked for as MPEG
        {FileLoad::UrlOf(dir_), AudioType::Unknown},
        {"http://example.com/page-1.mp3", AudioType::MPEG},
    };
    std::vector<int> results;  // 1 for a clip, 0 for none, in call order
    for (const auto& c : bad)
        FileLoad::LoadAudioClip(c.url, c.type, [&](auto clip) { results.push_back(clip != nullptr); });
    std::shared_ptr<AudioClip> loaded;
    // Started after all the failing loads, so its success shows that they do not block later ones.
    FileLoad::LoadAudioClip(good, AudioType::MPEG, [&](auto clip) { loaded = clip; });
    // Starts out non-null, so the null check at the end proves that the callback ran and handed
    // over nothing.
    std::shared_ptr<Texture2D> picture = std::make_shared<Texture2D>(1, 1);
    FileLoad::LoadTexture(FileLoad::UrlOf(Write("page-1.jpg", {0xFF, 0xD8, 0xFF, 0})),
                          [&](auto t) { picture = t; });
    Finish();
    // Comparing the whole vector also checks the count: each failing load must call back exactly
    // once, with null.
    EXPECT_EQ(results, std::vector<int>(bad.size(), 0));
    EXPECT_NE(loaded, nullptr);
    EXPECT_EQ(picture, nullptr);
    // Six sounds and one picture fail, giving seven warnings; the good load adds none.
    EXPECT_EQ(log.Count("FileLoad: cannot load"), bad.size() + 1);
    EXPECT_TRUE(log.Contains(platform::engine::LogLevel::Warning, "missing.mp3"));
}

TEST_F(FileLoadTest, ALoadStartedBeforeALoopResetIsNotDelivered) {
    bool called = false;
    FileLoad::LoadTexture(FileLoad::UrlOf(Write("p.png", Picture(false))), [&](auto) { called = true; });
    // Whether the worker ends before or after the reset, its result belongs to the old run.
    platform::engine::FrameLoop::Get().Reset();
    // With the worker finished, a stale result has had its chance to be posted, and the two frames
    // that follow would deliver it if it were still accepted.
    ThreadPool::Get().WaitIdle();
    Frames(2);
    EXPECT_FALSE(called);
}

TEST_F(FileLoadTest, TaskFormsCompleteWithTheLoadedAssetOrNull) {
    auto texture = FileLoad::LoadTextureAsync(FileLoad::UrlOf(Write("page-1.png", Picture(false))));
    auto clip = FileLoad::LoadAudioClipAsync(FileLoad::UrlOf(dir_ / "none.mp3"), AudioType::MPEG);
    EXPECT_FALSE(texture.IsCompleted());
    Finish();
    ASSERT_TRUE(texture.IsCompletedSuccessfully());
    ASSERT_NE(texture.Result(), nullptr);
    EXPECT_EQ(texture.Result()->Height(), 8);
    // A failed load still completes its task successfully; callers must test the result for null
    // and not rely on a faulted task.
    ASSERT_TRUE(clip.IsCompletedSuccessfully());
    EXPECT_EQ(clip.Result(), nullptr);
}

TEST(FileLoadUrlTest, OnlyFileUrlsNameAPath) {
    EXPECT_EQ(FileLoad::PathOf("file:///data/Record/page-1.mp3"), fs::path("/data/Record/page-1.mp3"));
    EXPECT_EQ(FileLoad::PathOf("file:///a b/%20.jpg"), fs::path("/a b/%20.jpg"));  // taken as it is
    // The scheme with nothing after it names no path, and neither does a bare path without the
    // scheme below.
    EXPECT_FALSE(FileLoad::PathOf("file://").has_value());
    EXPECT_FALSE(FileLoad::PathOf("https://host/x.jpg").has_value());
    EXPECT_FALSE(FileLoad::PathOf("/data/x.jpg").has_value());
}

}  // namespace
