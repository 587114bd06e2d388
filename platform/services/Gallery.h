#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform::services {

// The outcome of one save, as the app logs and shows it.
struct GallerySaveResult {
    bool success = false;
    std::string message;  // the saved file's path, or why it failed
};

// Where pictures go. A back end writes one PNG and reports; it may answer in a later frame.
class GalleryBackend {
  public:
    virtual ~GalleryBackend() = default;
    // `album` and `fileName` are checked plain names; ".png" is already on the file name.
    virtual GallerySaveResult Write(const std::vector<std::uint8_t>& png, const std::string& album,
                                    const std::string& fileName) = 0;
};

// Writes into <root>/<album>/<file>, replacing a file of that name atomically.
class FolderGalleryBackend : public GalleryBackend {
  public:
    explicit FolderGalleryBackend(std::filesystem::path root) : root_(std::move(root)) {}
    GallerySaveResult Write(const std::vector<std::uint8_t>& png, const std::string& album,
                            const std::string& fileName) override;
    const std::filesystem::path& Root() const { return root_; }

  private:
    std::filesystem::path root_;
};

// The user's pictures folder: $XDG_PICTURES_DIR, else ~/Pictures.
class DesktopGalleryBackend : public FolderGalleryBackend {
  public:
    DesktopGalleryBackend();
    static std::filesystem::path PicturesFolder();
};

// Under the app's data folder, "Gallery"; a test can make it fail with a message.
class HeadlessGalleryBackend : public GalleryBackend {
  public:
    GallerySaveResult Write(const std::vector<std::uint8_t>& png, const std::string& album,
                            const std::string& fileName) override;
    void FailWith(std::optional<std::string> message) { failure_ = std::move(message); }
    static std::filesystem::path Root();

  private:
    std::optional<std::string> failure_;
};

// The photo gallery: saves PNG bytes into an album under a file name (".png" is appended) and
// answers through the callback in a later frame (as a device gallery does), on the main thread.
// Album and file names must be plain names: no separators, no "." or "..", nothing empty.
class Gallery {
  public:
    using Callback = std::function<void(const GallerySaveResult&)>;

    static void SaveImage(const std::vector<std::uint8_t>& png, const std::string& album,
                          const std::string& fileName, Callback callback);

    // The headless back end by default; the choice lasts until the loop is reset.
    static void SetBackend(std::shared_ptr<GalleryBackend> backend);
    static GalleryBackend& Backend();
    // The headless back end in use (made on demand when none was set), for tests.
    static HeadlessGalleryBackend& Headless();
    // How many frames later the answer comes (at least 1).
    static void SetAnswerDelayFrames(int frames);

    static bool IsPlainName(const std::string& name);
};

}  // namespace platform::services
