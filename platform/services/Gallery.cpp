/*
 * Saves PNG pictures through a replaceable back end and hands the outcome to the caller from a
 * frame hook. SaveImage checks the names and the data, writes at once, then queues the answer with
 * Later; Tick counts the queued answers down and calls those that are due. The back end, the delay
 * and the queue live in one process-wide state that a loop reset empties.
 */
#include "platform/services/Gallery.h"

#include <algorithm>
#include <cstdlib>
#include <system_error>

#include "platform/engine/Application.h"
#include "platform/engine/AtomicFile.h"
#include "platform/engine/FrameLoop.h"
#include "platform/engine/Log.h"

namespace platform::services {
namespace fs = std::filesystem;
namespace {

struct State {
    std::shared_ptr<GalleryBackend> backend;
    std::shared_ptr<HeadlessGalleryBackend> headless;
    int delayFrames = 1;
    // Answers waiting for their frame: frames left, then the call.
    std::vector<std::pair<int, std::function<void()>>> pending;
    // Zero means Tick is not registered yet.
    engine::HookId hook = 0;
};

// The reset assigns a new State into the same object, so references stay valid. Answers still
// waiting are dropped, and the zeroed hook makes the next Later register Tick again.
State& S() {
    static State* state = [] {
        auto* created = new State();
        engine::FrameLoop::Get().OnReset([created] { *created = State(); });
        return created;
    }();
    return *state;
}

void Tick() {
    State& s = S();
    // Due calls are moved out and erased from the queue before any runs, because a callback may
    // save again and so grow the queue being walked. With a delay of 3, an answer goes 2, 1, 0 and
    // runs on the third Tick.
    std::vector<std::function<void()>> due;
    for (auto& [frames, fn] : s.pending) {
        if (--frames <= 0) due.push_back(std::move(fn));
    }
    std::erase_if(s.pending, [](const auto& p) { return p.first <= 0; });
    for (auto& fn : due) fn();
}

void Later(std::function<void()> fn) {
    State& s = S();
    if (s.hook == 0) s.hook = engine::FrameLoop::Get().Add(engine::Phase::Update, Tick, 100);
    s.pending.emplace_back(s.delayFrames, std::move(fn));
}

}  // namespace

GallerySaveResult FolderGalleryBackend::Write(const std::vector<std::uint8_t>& png, const std::string& album,
                                              const std::string& fileName) {
    const fs::path folder = root_ / album;
    const fs::path path = folder / fileName;
    std::error_code error;
    // A folder that already exists is no error here.
    fs::create_directories(folder, error);
    if (error) return {false, "cannot create " + folder.string() + ": " + error.message()};
    engine::AtomicFile::Options options;
    options.mode = 0666;  // a picture in the user's own albums, as any other program saves one
    const engine::AtomicFile::Outcome written = engine::AtomicFile::Write(path, png, options);
    if (!written) return {false, written.message};
    return {true, path.string()};
}

// A variable that is set but empty counts as unset. Without either one, the app's data folder is
// used.
fs::path DesktopGalleryBackend::PicturesFolder() {
    if (const char* xdg = std::getenv("XDG_PICTURES_DIR"); xdg && *xdg) return xdg;
    if (const char* home = std::getenv("HOME"); home && *home) return fs::path(home) / "Pictures";
    return fs::path(engine::Application::PersistentDataPath()) / "Pictures";
}

DesktopGalleryBackend::DesktopGalleryBackend() : FolderGalleryBackend(PicturesFolder()) {}

fs::path HeadlessGalleryBackend::Root() {
    return fs::path(engine::Application::PersistentDataPath()) / "Gallery";
}

GallerySaveResult HeadlessGalleryBackend::Write(const std::vector<std::uint8_t>& png,
                                                const std::string& album, const std::string& fileName) {
    // A set failure is reported before anything is written, and lasts until FailWith gets nullopt.
    if (failure_) return {false, *failure_};
    return FolderGalleryBackend(Root()).Write(png, album, fileName);
}

// The names become single path components under the root; a separator or ".." could lead the path
// elsewhere.
bool Gallery::IsPlainName(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    return std::none_of(name.begin(), name.end(), [](char c) { return c == '/' || c == '\\' || c == '\0'; });
}

// Null goes back to the headless back end.
void Gallery::SetBackend(std::shared_ptr<GalleryBackend> backend) {
    S().backend = std::move(backend);
}

HeadlessGalleryBackend& Gallery::Headless() {
    State& s = S();
    // Kept once made, so a failure set on it still holds when SaveImage reaches it through
    // Backend.
    if (!s.headless) s.headless = std::make_shared<HeadlessGalleryBackend>();
    return *s.headless;
}

GalleryBackend& Gallery::Backend() {
    State& s = S();
    if (s.backend) return *s.backend;
    return Headless();
}

void Gallery::SetAnswerDelayFrames(int frames) {
    S().delayFrames = std::max(1, frames);
}

void Gallery::SaveImage(const std::vector<std::uint8_t>& png, const std::string& album,
                        const std::string& fileName, Callback callback) {
    const std::string file = fileName + ".png";
    GallerySaveResult result;
    if (!IsPlainName(album) || !IsPlainName(file)) {
        result = {false, "not a plain album or file name: '" + album + "', '" + file + "'"};
    } else if (png.empty()) {
        result = {false, "no picture to save"};
    } else {
        result = Backend().Write(png, album, file);
    }
    if (!result.success) engine::Log::Warning("Gallery: " + result.message);
    // Failures take the same delayed route as successes, so a callback never runs inside
    // SaveImage. The result is captured by value because it must outlive this call.
    Later([result, callback = std::move(callback)] {
        if (callback) callback(result);
    });
}

}  // namespace platform::services
