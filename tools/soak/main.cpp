// starorchard-soak: the whole app headless, booted as the binary boots it, driven through every
// scene again and again for a span of wall time: Show (a synthetic camera finding, capturing,
// losing and finding again a coloured page), Record (a take from the test microphone), Story (the
// take read back), Cloud (an upload to the loopback server), Game (the cards shown in turn) and the
// parental lock (a use period ending in "Locked", then the clock moved past its end). Frames run in
// frame time with a fixed step, as fast as they go. scripts/soak watches the process from outside.
//
// Every step of the script that does not happen in its time is one "Soak: step failed" line; the
// program ends with a "Soak: loops" summary and exits 1 when a step failed.
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>
#include <numbers>
#include <opencv2/imgcodecs.hpp>
#include <string>
#include <vector>

#include "app/AppMain.h"
#include "app/cloud/CloudService.h"
#include "app/core/ChangeSceneSignal.h"
#include "app/core/LockModel.h"
#include "app/core/UserModel.h"
#include "app/helpers/FileHelper.h"
#include "app/scenes/cloud/DetailView.h"
#include "app/scenes/cloud/UploadPopup.h"
#include "app/scenes/cloud/UploadView.h"
#include "app/scenes/read/ReadPageView.h"
#include "app/scenes/read/ReadStartView.h"
#include "app/scenes/record/ControllerView.h"
#include "app/scenes/record/RecordView.h"
#include "app/scenes/show/ShowContent.h"
#include "platform/ar/CameraDevice.h"
#include "platform/ar/ImageTargetBehaviour.h"
#include "platform/ar/SyntheticCamera.h"
#include "platform/di/ProjectContext.h"
#include "platform/di/SignalBus.h"
#include "platform/engine/Application.h"
#include "platform/engine/DeviceClock.h"
#include "platform/engine/FrameLoop.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Screen.h"
#include "platform/engine/Texture2D.h"
#include "platform/engine/Time.h"
#include "platform/media/AudioSource.h"
#include "platform/media/Microphone.h"
#include "platform/ui/Button.h"
#include "platform/ui/Localize.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UIPopup.h"
#include "platform/ui/testing/UiTester.h"
#include "tools/make-pages/BookArt.h"

namespace {

namespace fs = std::filesystem;
namespace engine = platform::engine;
namespace ar = platform::ar;
namespace ui = platform::ui;
using engine::Log;

// cloudUrl and dataDir start empty because they have no default: Parse refuses a command line that
// leaves either out.
struct Options {
    double minutes = 2.0;
    double step = 1.0 / 30.0;
    std::string cloudUrl;
    std::string clientSecret = "LoopbackTestSecret01";
    std::string account = "soak@example.com";
    std::string password = "orchard";
    std::string dataDir;
};

constexpr const char* kUsage =
    "usage: starorchard-soak --cloud URL --data-dir DIR [--minutes M] [--step DT]\n"
    "                        [--client-secret S] [--account NAME] [--password P]\n"
    "  --cloud URL       the loopback cloud server's base address (http://127.0.0.1:PORT)\n"
    "  --data-dir DIR    the app's data folder for the run\n"
    "  --minutes M       wall-clock minutes of loops (default 2); the loop under way finishes\n"
    "  --step DT         the fixed frame step in seconds (default 1/30)\n";

// Writes to out on success alone, so a refused text leaves the default in place. strtod would
// accept "inf" and "2x"; the finite test refuses the first and the end pointer the second.
bool ParsePositive(const std::string& text, double& out) {
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (text.empty() || end != text.c_str() + text.size() || !std::isfinite(value) || value <= 0)
        return false;
    out = value;
    return true;
}

bool Parse(int argc, char** argv, Options& options, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        const std::string flag = argv[i];
        if (i + 1 >= argc) {
            error = "missing value after " + flag;
            return false;
        }
        const std::string value = argv[++i];
        // Each accepted flag continues the loop. A value that fails its test falls through the
        // remaining branches to the error at the bottom, and so does an unknown flag.
        if (flag == "--minutes" && ParsePositive(value, options.minutes)) continue;
        // The limit matches kLongStep, the longest frame the script uses itself.
        if (flag == "--step" && ParsePositive(value, options.step) && options.step <= 0.25) continue;
        if (flag == "--cloud" && value.starts_with("http://")) {
            // Run appends paths that begin with a slash, so one trailing slash is cut here to
            // avoid a double one.
            options.cloudUrl = value.ends_with("/") ? value.substr(0, value.size() - 1) : value;
            continue;
        }
        if (flag == "--data-dir" && !value.empty()) {
            options.dataDir = value;
            continue;
        }
        if (flag == "--client-secret" && !value.empty()) {
            options.clientSecret = value;
            continue;
        }
        if (flag == "--account" && !value.empty()) {
            options.account = value;
            continue;
        }
        if (flag == "--password" && !value.empty()) {
            options.password = value;
            continue;
        }
        error = "bad value for " + flag + ": " + value;
        return false;
    }
    if (options.cloudUrl.empty() || options.dataDir.empty()) {
        error = "--cloud and --data-dir are needed";
        return false;
    }
    return true;
}

// What the synthetic camera sees; the script changes it between frames.
class Table {
  public:
    // Replaces the whole list under the lock, so a shot taken meanwhile holds the old targets or
    // the new ones, never a mixture.
    void Show(std::vector<ar::SyntheticTarget> targets) {
        std::lock_guard lock(mutex_);
        targets_ = std::move(targets);
    }
    void Clear() { Show({}); }
    ar::SyntheticShot Shot(int frame) const {
        std::lock_guard lock(mutex_);
        ar::SyntheticShot shot;
        // A hand's slow sway, as the demo camera has it.
        const double t = frame / 30.0;
        for (const auto& target : targets_) {
            // The stored target is copied and its pose overwritten, so a target's own pose does
            // not count. All targets get the same pose, which is why the script shows one at a
            // time. The sway follows from the frame number alone: the first value moves between
            // 1.75 and 1.85, the second between 6 and 14.
            ar::SyntheticTarget moved = target;
            moved.pose = ar::TargetPose::Facing(1.8 + 0.05 * std::sin(t * 0.7), 10 + 4 * std::sin(t * 0.5),
                                                30 + 6 * std::sin(t * 0.3), 5 + 3 * std::sin(t * 0.4));
            shot.targets.push_back(std::move(moved));
        }
        return shot;
    }

  private:
    mutable std::mutex mutex_;
    std::vector<ar::SyntheticTarget> targets_;
};

class Soak {
  public:
    static constexpr int kScreenWidth = 540;
    static constexpr int kScreenHeight = 960;
    static constexpr double kLongStep = 0.25;

    // ui_ reads options_ and not the parameter, which has been moved from by then. This works
    // because options_ is declared first, and members are initialised in the order of declaration.
    explicit Soak(Options options) : options_(std::move(options)), ui_(options_.step) {}

    // The data folder, server addresses, clock, microphone, camera and link opener are all set
    // before Boot, so the app finds them in place from its first frame. The user's account and
    // pictures follow after it, since the user model is resolved from the app's container.
    int Run() {
        engine::Application::SetPersistentDataPath(options_.dataDir);
        const std::string url = options_.cloudUrl;
        // Both language entries lead to the same loopback server and the same three paths.
        zorp::project::service::CloudService::SetDomains({
            {"zh-CN", "PemblyCHS", options_.clientSecret, url + "/oauth/token", url + "/",
             url + "/cardshare/FileSave.php"},
            {"zh-TW", "PemblyCHT", options_.clientSecret, url + "/oauth/token", url + "/",
             url + "/cardshare/FileSave.php"},
        });
        // The lock's end is judged by the device clock; the script moves it on.
        engine::DeviceClock::SetSource([this] {
            // Read anew at every call, so a change of clockOffset_ takes effect at once. Just utc
            // is moved. The lambda holds this, so the Soak object must live as long as the clock
            // is asked.
            auto now = engine::DeviceClock::SystemNow();
            now.utc += std::chrono::duration_cast<std::chrono::system_clock::duration>(
                std::chrono::duration<double>(clockOffset_));
            return now;
        });
        platform::media::Microphone::SetTestSource([](std::int64_t frame, int) {
            // A 200 Hz tone whose strength swells and fades at 3 Hz, at most 0.5 high. It is
            // worked out from the frame number at 44100 per second, so the sound does not depend
            // on how the frames are asked for.
            const double t = static_cast<double>(frame) / 44100.0;
            return static_cast<float>(0.5 * std::sin(2 * std::numbers::pi * 3.0 * t) *
                                      std::sin(2 * std::numbers::pi * 200.0 * t));
        });
        // Stops before Boot, so there is no app to shut down yet.
        if (!LoadTargets()) return 1;
        // The window's default size and a 640 x 480 camera keep the frames quick.
        engine::Screen::SetSize(kScreenWidth, kScreenHeight);
        auto camera =
            std::make_shared<ar::SyntheticCamera>(ar::CameraIntrinsics::FromFieldOfView({640, 480}, 60), 1);
        // The lambda keeps its own share of the table, so the camera can still ask for frames
        // after the Soak object is gone.
        camera->SetScript([table = table_](int frame) { return table->Shot(frame); });
        ar::CameraDevice::SetFrameSource(camera);

        // A published work would open in the browser; the script only notes it.
        engine::Application::SetUrlOpener([](const std::string& address) {
            Log::Info("Soak: the app opens " + address);
            return true;
        });
        zorp::AppOptions appOptions;
        appOptions.headless = true;
        appOptions.step = options_.step;
        appOptions.dataDir = options_.dataDir;
        zorp::AppMain::Boot(appOptions);
        auto& user = Resolve<zorp::Project::Model::UserModel>();
        // A parent's account, logged in earlier, and pictures of earlier visits to upload.
        user.SetUserAccount(options_.account);
        // Account and password go straight into the model, so no step has to pass a login.
        user.SetUserPassword(options_.password);
        user.SetBookName("Soak");
        StorePictures();

        // The steady clock measures the run, so neither a system clock change nor the script's own
        // clock offset can shorten or stretch it.
        const auto start = std::chrono::steady_clock::now();
        const auto end = start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                     std::chrono::duration<double>(options_.minutes * 60.0));
        // Runs once, outside the loop. If it fails, that is counted and the loop still begins, as
        // Step has asked for Home.
        Step("Start", [this] { return ReachHome(); });
        int loop = 0;
        // Time is looked at between loops alone, so a loop that has begun plays all six steps,
        // even when one of them fails.
        while (std::chrono::steady_clock::now() < end && !engine::Application::QuitRequested()) {
            ++loop;
            // The order matters: Record leaves the take that Story plays back. Lock comes last
            // because it takes the app out of its scenes and moves the clock.
            Step("Show", [this] { return ShowScene(); });
            Step("Record", [this] { return RecordScene(); });
            Step("Story", [this] { return StoryScene(); });
            Step("Cloud", [this] { return CloudScene(); });
            Step("Game", [this] { return GameScene(); });
            Step("Lock", [this] { return LockScene(); });
            const double wall =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            std::printf("Soak: loop %d done at %.0f s wall, %.0f s frame time\n", loop, wall,
                        engine::Time::RealtimeSinceStartup());
            std::fflush(stdout);
        }
        engine::Application::Quit();
        zorp::AppMain::Shutdown();

        // The summary is one line put together from pieces. The map is sorted, so two clean loops
        // print "Soak: loops 2 Cloud=2 Game=2 Lock=2 Record=2 Show=2 Start=1 Story=2 failed=0
        // errors=0", given no logged errors. A step that never passed is absent.
        std::printf("Soak: loops %d", loop);
        for (const auto& [name, count] : passed_) std::printf(" %s=%d", name.c_str(), count);
        std::printf(" failed=%d errors=%d\n", failures_, errors_);
        std::fflush(stdout);
        // Logged errors are printed in the summary but do not change the exit status; failed steps
        // do.
        return failures_ == 0 ? 0 : 1;
    }

  private:
    template <class T>
    static T& Resolve() {
        return platform::di::ProjectContext::Get().GetContainer().Resolve<T>();
    }
    template <class T>
    static T* Find() {
        return engine::FindObjectOfType<T>();
    }
    static bool IsLoaded(const std::string& name) {
        return engine::SceneManager::GetSceneByName(name) != nullptr;
    }
    // Gives null for a popup that exists but is not visible, so callers can wait for it with Until
    // and then tap it.
    static ui::UIPopup* ShownPopup(const std::string& name) {
        for (auto* popup : engine::FindObjectsOfType<ui::UIPopup>()) {
            if (popup->PopupName() == name && popup->IsVisible()) return popup;
        }
        return nullptr;
    }
    // Unlike ShownPopup this ignores visibility, so a transition counts as under way until its
    // popup is gone altogether.
    static bool PopupExists(const std::string& name) {
        for (auto* popup : engine::FindObjectsOfType<ui::UIPopup>(true)) {
            if (popup->PopupName() == name) return true;
        }
        return false;
    }

    void Frames(int count) { engine::FrameLoop::Get().Run(count, options_.step); }
    // Rounds up to whole frames: 0.5 seconds with a step of 0.2 runs 3 frames, which is 0.6.
    void Seconds(double seconds) { Frames(static_cast<int>(std::ceil(seconds / options_.step))); }
    // Frames (of `step`, else the run's step) until `done` holds, at most `limit` seconds of frame
    // time of them.
    bool Until(const std::function<bool()>& done, double limit = 30.0, double step = 0.0) {
        // The limit is frame time, so a slow machine gets as many frames as a fast one. The
        // condition is tested before the first frame: if it already holds, no frame runs. A
        // requested quit ends the wait as a failure.
        const double end = engine::Time::RealtimeSinceStartup() + limit;
        while (!done()) {
            if (engine::Time::RealtimeSinceStartup() > end || engine::Application::QuitRequested())
                return false;
            engine::FrameLoop::Get().Run(1, step > 0.0 ? step : options_.step);
        }
        return true;
    }
    // Runs one scripted step; a step that fails goes back to Home so the next one starts clean.
    void Step(const std::string& name, const std::function<bool()>& step) {
        // Gathers the log lines of this step, so that errors the app logs are counted even when
        // the step itself passes.
        engine::Log::Capture capture;
        // Clears the place left by an earlier failure, so a step cannot be reported with it.
        failedAt_.clear();
        const bool ok = step();
        for (const auto& entry : capture.Entries()) errors_ += entry.level == engine::LogLevel::Error;
        if (ok) {
            ++passed_[name];
            // Where memory goes, step by step, for a run that grows.
            const auto heap = mallinfo2();
            // hblkhd is memory in separately mapped blocks, which glibc keeps out of both uordblks
            // and arena, so it is added to each. Held memory that grows while the part in use
            // stays level points to fragmentation or caching in the allocator.
            std::printf("Soak: %s done, heap %zu kB in use, %zu kB held, RSS %ld kB\n", name.c_str(),
                        (heap.uordblks + heap.hblkhd) / 1024, (heap.arena + heap.hblkhd) / 1024,
                        ResidentKilobytes());
            std::fflush(stdout);
            return;
        }
        ++failures_;
        std::printf("Soak: step failed: %s at %s\n", name.c_str(), failedAt_.c_str());
        std::fflush(stdout);
        // The camera is emptied first, so no page is found in the next scene by accident. GoTo
        // does not wait for Home; the next step's Open waits for the transition to end before it
        // asks for its scene.
        table_->Clear();
        if (!IsLoaded("Home")) GoTo("Home");
    }
    static long ResidentKilobytes() {
        std::ifstream status("/proc/self/status");
        std::string line;
        while (std::getline(status, line)) {
            // The prefix is 6 characters long; strtol skips the blanks after it and stops at the
            // unit.
            if (line.starts_with("VmRSS:")) return std::strtol(line.c_str() + 6, nullptr, 10);
        }
        // Tells a missing entry apart from a real size.
        return -1;
    }
    // Returns false so that a scene method can name the place and leave in one statement; Step
    // prints the name.
    bool Fail(const std::string& where) {
        failedAt_ = where;
        return false;
    }

    bool LoadTargets() {
        const auto& ids = zorp::Scene::Show::ShowContent::PageIds();
        if (ids.empty()) {
            Log::Error("Soak: no page of the book in the packaged assets");
            return false;
        }
        pageId_ = ids.front();
        // The coloured pages lie in the book folder beside the Show content, where make-pages puts
        // its "colored" pictures.
        const auto path =
            zorp::Scene::Show::ShowContent::Root().parent_path() / "book" / "colored" / (pageId_ + ".png");
        cv::Mat page = cv::imread(path.string(), cv::IMREAD_COLOR);
        if (page.empty()) {
            Log::Error("Soak: no coloured page at " + path.string());
            return false;
        }
        // The size is one by one unit, and the pose stays empty because Table::Shot sets it for
        // every frame.
        page_ = {page, {1.f, 1.f}, {}};
        const std::vector<std::string> names{"card01-apple", "card02-ball", "card03-car",
                                             "card04-star",  "card05-tree", "card06-house"};
        // The cards are drawn in memory, 480 pixels on the long side, so the run does not read
        // their pictures from the assets. The names select these six cards and set the order in
        // which GameScene shows them.
        const bookart::Book cards = bookart::Book::Load(bookart::Book::DefaultSource(), 480, names);
        for (const auto& name : names) {
            const auto& card = cards.Get(name);
            cards_.push_back({card.print, card.printedSize, {}});
        }
        return true;
    }
    void StorePictures() {
        for (int page = 1; page <= 3; ++page) {
            engine::Texture2D picture(64, 48, engine::TextureFormat::RGB24, false);
            // Red grows by page, 0.2, 0.4 and 0.6, so the three pictures differ.
            const engine::Color colour{0.2f * page, 0.5f, 0.3f, 1};
            // The list must have one colour per pixel of the 64 x 48 texture, 3072 in all.
            picture.SetPixels(std::vector<engine::Color>(64 * 48, colour));
            zorp::Project::Helper::FileHelper::SavePicture(page, picture);
        }
    }

    void GoTo(const std::string& scene) {
        // Firing the signal does not wait for the scene. A caller that goes on to use the scene
        // has to run frames until it is loaded.
        Resolve<platform::di::SignalBus>().Fire(zorp::Project::Signal::ChangeSceneSignal{scene});
    }
    // Opens `scene` as the home menu does and waits until it is in and its transition is over.
    bool Open(const std::string& scene) {
        // A transition may still be running from the step before, so the request is held back
        // until that one is over.
        if (!Until([] { return !PopupExists("Transition"); })) return Fail("a transition before " + scene);
        GoTo(scene);
        // All three conditions are needed: the scene can be loaded while the Loading scene or the
        // transition popup is still in front of it.
        if (!Until([scene] { return IsLoaded(scene) && !IsLoaded("Loading") && !PopupExists("Transition"); }))
            return Fail("opening " + scene);
        Seconds(0.5);
        return true;
    }
    bool BackHome() {
        // With Home in already no signal is fired, and what is left is the wait for the loading
        // and the transition to finish.
        if (!IsLoaded("Home")) {
            if (!Until([] { return !PopupExists("Transition"); })) return Fail("a transition before Home");
            GoTo("Home");
        }
        if (!Until([] { return IsLoaded("Home") && !IsLoaded("Loading") && !PopupExists("Transition"); }))
            return Fail("back to Home");
        Seconds(1.0);
        return true;
    }
    bool Answer(const std::string& popup, int button) {
        // Five seconds suffice for a popup that answers a tap; one that stays away fails the step
        // under its own name.
        if (!Until([popup] { return ShownPopup(popup) != nullptr; }, 5.0)) return Fail("popup " + popup);
        // The popup is looked up again instead of kept. No frame runs between the wait and this
        // line, so it is still there. Buttons count from 0, and at() throws if the popup has too
        // few.
        ui_.Tap(*ShownPopup(popup)->Buttons().at(static_cast<std::size_t>(button)).Get());
        return true;
    }
    // The first target with this name decides. With none in the scene the answer is false, the
    // same as for a page that is not seen.
    static bool PageFound(const std::string& name) {
        for (auto* target : engine::FindObjectsOfType<ar::ImageTargetBehaviour>()) {
            if (target->TrackableName() == name) return ar::IsFound(target->CurrentStatus());
        }
        return false;
    }

    // The start scene's hint tapped away; the start scene goes on to Home by itself.
    bool ReachHome() {
        // Waits for the popup to be visible and not just present, as the tap needs a button on
        // screen.
        if (!Until([] { return ShownPopup("ArHint") != nullptr; })) return Fail("the start hint");
        ui_.Tap(*ShownPopup("ArHint")->Buttons().at(0).Get());
        if (!Until([] { return IsLoaded("Home") && !IsLoaded("Loading") && !PopupExists("Transition"); }))
            return Fail("Home after the start");
        Seconds(1.0);
        return true;
    }

    // The page held up: it is found and comes alive; taken away: lost; held up again: found again.
    bool ShowScene() {
        if (!Open("Show")) return false;
        // A capture of its own, begun after the scene is open, so a line logged in an earlier loop
        // cannot pass for this one.
        engine::Log::Capture capture;
        table_->Show({page_});
        // The log line is the sign that the page's model has appeared, so this text must stay in
        // step with what the app logs.
        if (!Until([&] { return capture.Contains(pageId_ + " comes alive"); }, 40.0))
            return Fail("the page coming alive");
        Seconds(2.0);
        table_->Clear();
        // Tracking may hold on for some frames after the page is gone, so the loss is waited for
        // before the page is shown again. Otherwise the second finding could be the first one
        // still going on.
        if (!Until([this] { return !PageFound(pageId_); }, 10.0)) return Fail("losing the page");
        Seconds(1.0);
        table_->Show({page_});
        if (!Until([this] { return PageFound(pageId_); }, 20.0)) return Fail("finding the page again");
        Seconds(2.0);
        // The camera is emptied before Home opens, so the next scene does not start with a page in
        // view.
        table_->Clear();
        return BackHome();
    }

    // A take of three seconds on page 1, then Home (which asks, as the other pages have none).
    bool RecordScene() {
        if (!Open("Record")) return false;
        auto* view = Find<zorp::Scene::Record::RecordView>();
        if (!view) return Fail("the record view");
        ui_.Tap(*view->startButton.Get());
        // Gives the tap half a second of frames to bring up the controls that are looked up next.
        Seconds(0.5);
        auto* controls = Find<zorp::Scene::Record::View::ControllerView>();
        if (!controls) return Fail("the record controls");
        ui_.Tap(*controls->recordToggle.Get());
        // The toggle does not start the take by itself: a question comes first, and its first
        // button lets the recording begin.
        if (!Answer("DialogRecordTwo", 0)) return false;
        if (!Until([controls] { return controls->recordToggle->IsOn(); }, 5.0)) return Fail("recording");
        Seconds(3.0);
        ui_.Tap(*controls->recordToggle.Get());
        const auto take = zorp::Project::Helper::FileHelper::DataFolder() / "Record" / "page-1.mp3";
        // The file may be there from an earlier loop, so its presence alone does not show that
        // this take ended; the toggle must have gone off as well.
        if (!Until([&] { return fs::exists(take) && !controls->recordToggle->IsOn(); }, 5.0))
            return Fail("the take saved");
        Seconds(1.0);
        ui_.Tap(*Find<zorp::Scene::Record::RecordView>()->homeButton.Get());
        // The same dialog as before the take, now asked on leaving, and answered with its first
        // button again.
        if (!Answer("DialogRecordTwo", 0)) return false;
        return BackHome();
    }

    // The story read with the recorded voice.
    bool StoryScene() {
        if (!Open("Story")) return false;
        auto* start = Find<zorp::Scene::Read::ReadStartView>();
        // The tests run from left to right, so each pointer is checked before it is followed. The
        // question must be active, as its button is the one tapped below.
        if (!start || !start->askContent || !start->askContent->ActiveSelf())
            return Fail("the story's question");
        ui_.Tap(*start->askContent->GetComponentInChildren<ui::Button>());
        if (!Until(
                [] {
                    // The page view is looked up afresh on each frame because it may appear some
                    // frames after the tap.
                    auto* pages = Find<zorp::Scene::Read::Page::ReadPageView>();
                    return pages && pages->_voicePlayer && pages->_voicePlayer->IsPlaying();
                },
                5.0))
            return Fail("the voice playing");
        // Lets the voice play on for a while, so the step leaves the scene after real playback and
        // not at its first frame.
        Seconds(3.0);
        return BackHome();
    }

    // Gives an empty term for a missing label, a null one or one without Localize, so callers can
    // compare without testing first. Terms are compared instead of the shown text, which keeps the
    // script independent of the language.
    static std::string LabelTerm(ui::UIPopup& popup, std::size_t label) {
        if (label >= popup.Labels().size() || !popup.Labels()[label]) return {};
        auto* localize = popup.Labels()[label]->GetComponent<ui::Localize>();
        return localize ? localize->Term() : std::string();
    }
    // The pictures and the take uploaded to the loopback server, the popup closed with a tap.
    bool CloudScene() {
        if (!Open("Cloud")) return false;
        using zorp::Scene::Cloud::view::DetailView;
        using zorp::Scene::Cloud::view::UploadView;
        // Holds until both views exist, the list has rows and the detail view is visible. The
        // lines below use the two views without a null test on the strength of this wait.
        if (!Until([] {
                auto* view = Find<UploadView>();
                auto* detail = Find<DetailView>();
                return view && detail && !view->Items().empty() && detail->uiView->IsVisible();
            }))
            return Fail("the cloud rows");
        Seconds(0.5);
        ui_.Tap(*Find<DetailView>()->editButton.Get());
        Seconds(0.8);
        ui_.Tap(*Find<UploadView>()->uploadButton.Get());
        if (!Answer("DialogCloudTwo", 0)) return false;
        // A handle and not a plain pointer, because the popup can be destroyed while frames run;
        // the waits below test it to learn that.
        engine::Handle<ui::UIPopup> popup;
        if (!Until([&] {
                // Hidden popups are searched too, since the upload popup may exist before it is
                // shown.
                for (auto* p : engine::FindObjectsOfType<ui::UIPopup>(true))
                    if (p->PopupName() == "Upload") popup = p;
                return static_cast<bool>(popup);
            }))
            return Fail("the upload popup");
        // The wait ends when the second label asks to continue or when the popup is gone. The
        // extra test after it turns the second case into a failure, and it comes before LabelTerm
        // below follows the handle.
        if (!Until([&] { return !popup || LabelTerm(*popup, 1) == zorp::Common::UploadPopup::ContinueTerm; },
                   60.0) ||
            !popup)
            return Fail("the upload ending");
        // The second label says that the upload is over; the first one tells whether it failed.
        if (LabelTerm(*popup, 0) == zorp::Common::UploadPopup::FailureTerm) return Fail("the upload failed");
        if (!Until([&] { return popup && popup->IsVisible(); }, 5.0)) return Fail("the upload popup shown");
        const glm::vec2 middle{engine::Screen::Width() / 2.0f, engine::Screen::Height() / 2.0f};
        // At the default window size the tap lands at (270, 480). The popup must be visible before
        // it, or the tap would go to whatever is beneath.
        ui_.Tap(middle);
        if (!Until([&] { return !popup; }, 5.0)) return Fail("the upload popup closing");
        return BackHome();
    }

    // Each card held up in turn for a while, whichever the quiz asks for.
    bool GameScene() {
        if (!Open("Game")) return false;
        // Each card takes two seconds of frame time, 1.5 in view and 0.5 away, so the six take
        // twelve. The gap lets one card be lost before the next appears. The quiz's answers are
        // not checked: the step passes when the scene opens and Home comes back.
        for (const auto& card : cards_) {
            table_->Show({card});
            Seconds(1.5);
            table_->Clear();
            Seconds(0.5);
        }
        return BackHome();
    }

    // A use period of a minute ends in "Locked"; the device clock moves past the lock period and
    // Home comes back; the lock is switched off again.
    bool LockScene() {
        auto& user = Resolve<zorp::Project::Model::UserModel>();
        auto& lock = Resolve<zorp::Project::Model::LockModel>();
        // The password, both periods and the active flag are set before the timer starts, so it
        // starts with the one-minute periods in force.
        user.SetLockPassword("1234");
        user.SetUseMinutes(1);
        user.SetLockMinutes(1);
        user.SetActiveLock(true);
        // With kLongStep a minute of use is 240 frames, against 1800 at the default step. The wait
        // allows 90 seconds, half a minute more than the period.
        lock.StartUseTimer();
        // The minute of use in quarter-second frames: nothing else runs meanwhile.
        if (!Until([] { return IsLoaded("Locked") && !IsLoaded("Loading"); }, 90.0, kLongStep))
            return Fail("locking");
        // Stays in the locked scene for a while before the clock is moved.
        Seconds(3.0);
        // Two minutes is well past the lock period of one. The offset is added to and never taken
        // back, so the device clock only moves forward: after three loops it is six minutes ahead.
        clockOffset_ += 120.0;
        // The app has to come back to Home by itself here; no scene change is fired until BackHome
        // runs.
        if (!Until([] { return IsLoaded("Home") && !IsLoaded("Loading"); }, 10.0)) return Fail("unlocking");
        // Ends the lock and clears the user's setting, so the steps of the next loop are not
        // interrupted by another use period.
        lock.DeactivateLock();
        user.SetActiveLock(false);
        return BackHome();
    }

    // Must stay ahead of ui_, which is built from its step.
    Options options_;
    ui::testing::UiTester ui_;
    // Shared with the camera's script, which reads it while the scene methods change what it
    // shows.
    std::shared_ptr<Table> table_ = std::make_shared<Table>();
    ar::SyntheticTarget page_;
    std::vector<ar::SyntheticTarget> cards_;
    std::string pageId_;
    // Seconds added to the system time by the clock source set in Run; LockScene raises it.
    double clockOffset_ = 0.0;
    std::map<std::string, int> passed_;
    int failures_ = 0;
    // Counts error lines logged during steps, passed or failed; what the app logs outside a step
    // is not included.
    int errors_ = 0;
    std::string failedAt_;
};

}  // namespace

// Exits with 2 for a bad command line, which sets it apart from the 1 that Run returns for a
// failed step or missing targets.
int main(int argc, char** argv) {
    Options options;
    std::string error;
    if (!Parse(argc, argv, options, error)) {
        std::cerr << error << "\n" << kUsage;
        return 2;
    }
    // The temporary lives until Run has returned, so the callbacks that hold its this pointer stay
    // valid for the whole run.
    return Soak(std::move(options)).Run();
}
