// The Cloud scene's heavy steps: capturing a page's area of the screen into its 1024 x 768 JPEG
// picture, and uploading a whole book (13 pictures and 13 recordings) to the loopback server.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/cloud/CloudModel.h"
#include "app/core/LockModel.h"
#include "app/core/ProjectModel.h"
#include "app/core/UserModel.h"
#include "app/helpers/FileHelper.h"
#include "app/helpers/ScreenshotHelper.h"
#include "platform/async/ThreadPool.h"
#include "platform/di/Lazy.h"
#include "platform/di/SignalBus.h"
#include "platform/engine/Application.h"
#include "platform/engine/Camera.h"
#include "platform/engine/FrameLoop.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Preferences.h"
#include "platform/engine/RenderTexture.h"
#include "platform/engine/Screen.h"
#include "platform/media/AudioClip.h"
#include "platform/media/ImageConversion.h"
#include "platform/net/HttpClient.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "tools/cloud-server/CloudServer.h"

namespace {

namespace fs = std::filesystem;
using namespace platform;
using zorp::Project::Helper::FileHelper;
using zorp::Project::Model::CloudModel;
using zorp::Project::Model::LockModel;
using zorp::Project::Model::ProjectModel;
using zorp::Project::Model::UserModel;

// The process's highest resident size so far, which Linux reports in kilobytes. It never falls
// when memory is freed, so only a difference between two readings tells anything about a step.
long PeakRssKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// A checkerboard of 16-pixel cells in red over gradients in green and blue. At (16, 0) the cell
// sum is 1 and red is 0.9; at (16, 16) the sum is 2, its remainder is 0 and red is 0.1.
std::shared_ptr<engine::Texture2D> Pattern(int width, int height) {
    auto texture = std::make_shared<engine::Texture2D>(width, height, engine::TextureFormat::RGB24, false);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            texture->SetPixel(
                x, y, {((x / 16 + y / 16) % 2) * 0.8f + 0.1f, x / float(width), y / float(height), 1});
        }
    }
    texture->Apply();
    return texture;
}

// A portrait phone screen with a 960 x 720 page on it; each iteration reads the page's area at
// the end of a frame, scales it to 1024 x 768 and encodes the JPEG that is stored.
void BM_CapturePagePicture(benchmark::State& state) {
    engine::Log::SetEcho(false);
    engine::FrameLoop::Get().Reset();
    engine::Screen::SetSize(1080, 1920);
    engine::GameObject::Create("Main Camera")->AddComponent<engine::Camera>();
    ui::RectTransform* canvas = ui::RectTransform::Create("Canvas");
    canvas->GameObject()->AddComponent<ui::Canvas>();
    ui::RectTransform* page = ui::RectTransform::Create("Page", canvas);
    page->Place({0.5f, 0.5f}, {960, 720});
    auto* image = page->GameObject()->AddComponent<ui::Image>();
    auto art = Pattern(1024, 768);
    image->SetSprite(engine::Sprite::Create(art, engine::Rect(0, 0, 1024, 768), {0.5f, 0.5f}, 100));
    engine::FrameLoop::Get().Run(2, 1.0 / 60.0);
    std::size_t bytes = 0;
    for (auto _ : state) {
        engine::Texture2D read(960, 720, engine::TextureFormat::RGB24, false);
        engine::RenderTexture::SetActive(nullptr);
        // The page is centred, so its corner is at (1080 - 960) / 2 = 60 and (1920 - 720) / 2 =
        // 600. These numbers must follow any change to the screen or page size above.
        read.ReadPixels(engine::Rect(60, 600, 960, 720), 0, 0);
        read.Apply();
        auto scaled = zorp::Project::Helper::ScreenshotHelper::Resize(read, 1024, 768);
        const auto jpeg = media::ImageConversion::EncodeToJPG(*scaled, FileHelper::JpegQuality);
        // Keeps the last picture's size for the counter; the picture is the same in each
        // iteration.
        bytes = jpeg.size();
        benchmark::DoNotOptimize(jpeg.data());
    }
    state.counters["jpeg_KiB"] = static_cast<double>(bytes) / 1024.0;
    engine::FrameLoop::Get().Reset();
}
BENCHMARK(BM_CapturePagePicture)->Unit(benchmark::kMillisecond);

// 13 stored pictures (1024 x 768 JPEG) and 13 recordings (30 s MP3) sent to the loopback server.
void BM_UploadBook(benchmark::State& state) {
    engine::Log::SetEcho(false);
    engine::FrameLoop::Get().Reset();
    // The process id keeps simultaneous runs apart, and the removal clears anything left under the
    // same name.
    const fs::path data =
        fs::temp_directory_path() / ("starorchard-bench-cloud-" + std::to_string(::getpid()));
    fs::remove_all(data);
    engine::Application::SetPersistentDataPath(data.string());

    cloudserver::Options options;
    // The client and user entries must agree with those passed to SetDomains and to the UserModel
    // further down.
    options.clients = {{"PemblyCHS", "BenchClientSecret001"}};
    options.users = {
        {"reader@example.com", cloudserver::User{"orchard", "Reader", "1", "S-1", "2030-01-01"}}};
    cloudserver::CloudServer server(options);
    server.Start();
    // Read once the server has started; the service's addresses are all built from it.
    const std::string root = server.BaseUrl();
    zorp::project::service::CloudService::SetDomains(
        {{"zh-CN", "PemblyCHS", "BenchClientSecret001", root + "/oauth/token", root + "/", root + "/card"}});
    net::HttpClient::Get().SetPollWait(std::chrono::milliseconds(1));

    // Bytes of the stored files, summed once and used for both the book size and the throughput.
    std::uint64_t total = 0;
    {
        auto picture = Pattern(1024, 768);
        auto clip = media::AudioClip::Create("voice", 44100 * 30, 1, 44100);
        // Thirty seconds of mono at 44100 Hz is 1,323,000 samples. A phase step of 0.05 gives a
        // tone of about 351 Hz.
        std::vector<float> samples(static_cast<std::size_t>(44100 * 30));
        for (std::size_t i = 0; i < samples.size(); ++i)
            samples[i] = 0.3f * std::sin(0.05f * static_cast<float>(i));
        clip->SetData(samples, 0);
        fs::create_directories(data / FileHelper::RecordFolder);
        for (int page = 1; page <= 13; ++page) {
            FileHelper::SavePicture(page, *picture);
            FileHelper::SaveRecording(
                clip, data / FileHelper::RecordFolder / ("page-" + std::to_string(page) + ".mp3"));
        }
        async::ThreadPool::Get().WaitIdle();  // the recordings encode on workers
        for (const char* folder : {FileHelper::PictureFolder, FileHelper::RecordFolder}) {
            for (const auto& entry : fs::directory_iterator(data / folder)) total += entry.file_size();
        }
    }

    // Set before the UserModel is built, and equal to the language of the one domain registered
    // above.
    engine::Preferences::SetString(UserModel::DEFAULT_LANGUAGE_KEY, "zh-CN");
    di::SignalBus bus;
    ProjectModel project(ProjectModel::Settings{});
    std::unique_ptr<UserModel> user;
    // The two models need each other. The lock gets a lazy reference that looks through the user
    // pointer when it is resolved, which must not happen before the next line fills that pointer.
    LockModel lock(bus, LockModel::Settings{}, di::Lazy<UserModel>([&]() -> UserModel& { return *user; }));
    user = std::make_unique<UserModel>(project, lock);
    user->SetUserAccount("reader@example.com");
    user->SetUserPassword("orchard");
    user->SetBookName("Bench book");
    CloudModel model(*user);
    int failures = 0;
    // The handler counts into a local by reference, so the subscription is disposed before this
    // function returns.
    auto failed = model.OnUploadFailure().Subscribe([&](const std::string&) { ++failures; });

    // Setup has already raised the peak by encoding the pictures and recordings. The growth
    // therefore shows just what the uploads need beyond that, and is 0 if they stay below it.
    const long before = PeakRssKilobytes();
    for (auto _ : state) {
        auto upload = model.Upload();
        // Alternates between letting the workers finish and stepping one frame, so work queued on
        // either side can advance the upload. The frame steps are part of the measured time.
        while (!upload.IsCompleted()) {
            async::ThreadPool::Get().WaitIdle();
            engine::FrameLoop::Get().Run(1, 1.0 / 60.0);
        }
    }
    // Failures are gathered over the whole run and reported here, which marks the result as an
    // error instead of a valid timing.
    if (failures > 0) state.SkipWithError("an upload failed");
    state.counters["book_MiB"] = static_cast<double>(total) / (1024.0 * 1024.0);
    state.counters["peak_rss_growth_MiB"] = static_cast<double>(PeakRssKilobytes() - before) / 1024.0;
    // Each iteration sends the whole book again, so the bytes are the book's size times the
    // iterations.
    state.SetBytesProcessed(static_cast<std::int64_t>(total) * state.iterations());
    failed.Dispose();
    engine::FrameLoop::Get().Reset();
    // The server stops before the data folder is removed.
    server.Stop();
    fs::remove_all(data);
}
// The count is fixed at five uploads of the book, so the library does not choose one itself.
BENCHMARK(BM_UploadBook)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
