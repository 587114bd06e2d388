/*
 * Supplies the table of save operations that the reliability tests run against full disks and
 * killed processes. An entry pairs the files it writes, relative to the data folder, with a
 * function that saves generation g and returns an empty string on success or a text saying how it
 * failed. The helpers above the table make content that depends on g alone, and turn exceptions
 * and logged errors into that text.
 */
#include "tests/app/reliability/Savers.h"

#include <cmath>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <memory>

#include "app/artrack/ObbExtractor.h"
#include "app/helpers/FileHelper.h"
#include "platform/ar/Dataset.h"
#include "platform/async/ThreadPool.h"
#include "platform/engine/Application.h"
#include "platform/engine/Log.h"
#include "platform/engine/Preferences.h"
#include "platform/engine/Texture2D.h"
#include "platform/media/AudioClip.h"
#include "platform/media/ImageConversion.h"
#include "platform/services/Gallery.h"
#include "platform/services/SecureStore.h"

namespace reliability {
namespace {

namespace fs = std::filesystem;
using platform::engine::Application;
using platform::engine::Log;
using platform::engine::LogLevel;
using zorp::Project::Helper::FileHelper;

// A linear congruential step; unsigned arithmetic wraps at 2^32. The low bits of such a generator
// repeat after short periods, so the shift drops eight of them and leaves 24.
std::uint32_t Next(std::uint32_t& state) {
    state = state * 1664525u + 1013904223u;
    return state >> 8;
}

// Noise, so that the JPEG is several kilobytes and a torn one is easy to tell.
std::unique_ptr<platform::engine::Texture2D> Picture(int g) {
    auto texture = std::make_unique<platform::engine::Texture2D>(112, 84);
    std::vector<platform::engine::Color32> pixels(112 * 84);
    std::uint32_t state = static_cast<std::uint32_t>(g) * 7919u;
    for (auto& p : pixels) {
        // The 24 bits fill the three colour bytes, and alpha stays opaque.
        const std::uint32_t v = Next(state);
        p = {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
             static_cast<std::uint8_t>(v >> 16), 255};
    }
    texture->SetPixels32(pixels);
    texture->Apply();
    return texture;
}

std::shared_ptr<platform::media::AudioClip> Recording(int g) {
    // The integer division gives 5512 samples, about an eighth of a second.
    constexpr int kRate = 44100, kLength = kRate / 8;
    auto clip = platform::media::AudioClip::Create("page", kLength, 1, kRate);
    std::vector<float> samples(kLength);
    // The generation sets the pitch: the phase grows by 0.025 radians a sample for g = 1 and by
    // 0.03 for g = 2.
    for (int i = 0; i < kLength; ++i) samples[i] = 0.5f * std::sin(i * (0.02f + 0.005f * g));
    clip->SetData(samples, 0);
    return clip;
}

std::vector<std::uint8_t> Blob(int g) {
    // The length varies with g as well, 24577 bytes for g = 1, so two generations differ in size
    // and not just in content.
    std::vector<std::uint8_t> bytes(24 * 1024 + g);
    std::uint32_t state = static_cast<std::uint32_t>(g);
    for (auto& b : bytes) b = static_cast<std::uint8_t>(Next(state));
    return bytes;
}

// For savers that report by exception. Something thrown that is not a std::exception passes
// through to the caller.
template <class Fn>
std::string Thrown(Fn fn) {
    try {
        fn();
        return {};
    } catch (const std::exception& e) {
        return std::string("threw: ") + e.what();
    }
}

// The first error line logged while `fn` ran.
template <class Fn>
std::string Logged(Fn fn) {
    // Capturing starts before the call, and the entries are read as soon as it returns, so work
    // that `fn` starts elsewhere must be finished inside `fn`.
    Log::Capture capture;
    fn();
    for (const auto& entry : capture.Entries()) {
        if (entry.level == LogLevel::Error) return "logged: " + entry.message;
    }
    return {};
}

// Asked anew at each use, because a test may move the data path between saves.
fs::path Data() {
    return Application::PersistentDataPath();
}

}  // namespace

std::vector<Saver> Savers() {
    using platform::engine::Preferences;
    return {
        {"preferences and a sealed password",
         {Preferences::kFileName},
         [](int g) {
             Preferences::SetInt(kGenerationKey, g);
             Preferences::SetString("BookNameKey", "book-" + std::to_string(g));
             // Sealing can create the store's key file too; that file belongs to the next entry
             // and is not listed here.
             Preferences::SetString(kPasswordKey, platform::services::SecureStore::Seal(Secret(g)));
             return Preferences::Save() ? std::string() : "Save() returned false";
         }},
        {"the secure store's key",
         {platform::services::SecureStore::kKeyFileName},
         [](int g) {
             // Made on first use; a key for this run only when it cannot be written.
             return Logged([g] { platform::services::SecureStore::Seal(Secret(g)); });
         }},
        {"page pictures",
         {"Picture/page-1.jpg", "Picture/page-2.jpg"},
         [](int g) {
             return Thrown([g] {
                 FileHelper::SavePicture(1, *Picture(g));
                 // The offsets of 100, 200 and so on keep pictures of one generation unlike each
                 // other, so a file written under the wrong name shows up.
                 FileHelper::SavePicture(2, *Picture(g + 100));
             });
         }},
        {"a coloured picture (skin)",
         {"Coloring/skin-a.jpg"},
         [](int g) { return Thrown([g] { FileHelper::SaveColorTexture("skin-a", *Picture(g + 200)); }); }},
        {"a page recording",
         {"Record/page-1.mp3"},
         [](int g) {
             return Logged([g] {
                 FileHelper::SaveRecordClip(1, Recording(g));
                 // The recording is written on the thread pool. Without this wait an error could
                 // be logged after the capture has ended, and the caller could look at the file
                 // too early.
                 platform::async::ThreadPool::Get().WaitIdle();
             });
         }},
        {"an extracted dataset",
         {"ArTrack/Book.dat", "ArTrack/Book.xml"},
         [](int g) {
             return Thrown([g] {
                 fs::create_directories(Data() / "ArTrack");
                 zorp::ArTrack::ObbExtractor::Save((Data() / "ArTrack/Book.dat").string(), Blob(g));
                 // Reached when the first file was saved without throwing; a failure there leaves
                 // this one untouched.
                 zorp::ArTrack::ObbExtractor::Save((Data() / "ArTrack/Book.xml").string(), Blob(g + 300));
             });
         }},
        {"a gallery picture",
         {"Gallery/StarOrchard/shot.png"},
         [](int g) {
             // Rooted inside the data folder, so the picture lands where the tests look. Failure
             // comes back in the result, hence no wrapper.
             platform::services::FolderGalleryBackend gallery(Data() / "Gallery");
             const auto result = gallery.Write(
                 platform::media::ImageConversion::EncodeToPNG(*Picture(g + 400)), "StarOrchard", "shot.png");
             return result.success ? std::string() : "failed: " + result.message;
         }},
        {"a built dataset",
         {"Built/Made.dat", "Built/Made.xml"},
         [](int g) {
             platform::ar::TargetReference target;
             target.name = "page";
             // Generation 1 is 2 x 1 in size with grey value 1, so both the measurements and the
             // pixels change with g.
             target.printedSize = {1.0f + static_cast<float>(g), 1.0f};
             target.image = cv::Mat(32, 32, CV_8UC1, cv::Scalar(g));
             target.mask = cv::Mat(32, 32, CV_8UC1, cv::Scalar(255));
             // No rows but 32 byte-wide columns: a target without features whose table keeps its
             // shape.
             target.descriptors = cv::Mat(0, 32, CV_8UC1);
             return platform::ar::Dataset("Made", {}, {target}).Save((Data() / "Built").string())
                        ? std::string()
                        : "Save() returned false";
         }},
    };
}

}  // namespace reliability
