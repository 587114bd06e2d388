/*
 * Copies dataset file pairs out of the packaged assets into the data folder, where they can be
 * opened by path. Extract checks every name and builds the file list first, then hands it to the
 * CopyAll coroutine, which for each file makes the folder if needed, loads the bytes, saves them
 * and waits a frame. A bad name, an unreadable source or a failed write ends the work and reaches
 * the caller as an exception held by the returned task.
 */
#include "app/artrack/ObbExtractor.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <system_error>

#include "platform/async/Waits.h"
#include "platform/engine/Application.h"
#include "platform/engine/AtomicFile.h"
#include "platform/engine/Log.h"

namespace zorp::ArTrack {

using platform::engine::Application;
using platform::engine::Log;
namespace fs = std::filesystem;

namespace {

// The parameters are taken by value because they must live in the coroutine frame across the
// suspensions; references to the caller's strings could dangle after the first co_await.
platform::async::Task<void> CopyAll(std::vector<std::string> files, std::string sourceRoot,
                                    std::string destinationRoot) {
    for (const std::string& file : files) {
        const std::string source = sourceRoot + ObbExtractor::kFolder + file;
        const std::string destination = destinationRoot + ObbExtractor::kFolder + file;
        const fs::path folder = fs::path(destination).parent_path();
        if (!fs::is_directory(folder)) fs::create_directories(folder);  // throws on failure
        std::optional<ObbExtractor::Bytes> bytes = co_await ObbExtractor::LoadFile(source);
        if (!bytes) throw std::runtime_error("Could not read the packaged file " + source);
        ObbExtractor::Save(destination, *bytes);
        co_await platform::async::NextFrame();
    }
}

}  // namespace

// Rejects empty names, the two dot names and anything with a slash, backslash or zero byte: "a/b"
// and ".." fail, "page.1" passes.
bool ObbExtractor::IsSafeName(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    for (char c : name) {
        if (c == '/' || c == '\\' || c == '\0') return false;
    }
    return true;
}

platform::async::Task<void> ObbExtractor::Extract() {
    std::vector<std::string> files;
    for (const std::string& name : dataSets) {
        if (!IsSafeName(name)) {
            // Reported through the task instead of being thrown here, so a bad name surfaces like
            // a copy error, when the caller awaits.
            return platform::async::Task<void>::FromException(std::make_exception_ptr(
                std::invalid_argument("Dataset name '" + name + "' is not a plain file name")));
        }
        files.push_back(name + ".dat");
        files.push_back(name + ".xml");
    }
    // The copy holds no reference to this component, which may go with its scene meanwhile.
    return CopyAll(std::move(files), Application::StreamingAssetsPath(), Application::PersistentDataPath());
}

platform::async::Task<std::optional<ObbExtractor::Bytes>> ObbExtractor::LoadFile(std::string fullPath) {
    // Dataset files are small; reading them here keeps the copy order tied to the frames.
    std::ifstream in(fullPath, std::ios::binary);
    // Failure is an empty optional, while an existing file of no length gives a filled one with
    // zero bytes.
    if (!in) {
        Log::Warning("Could not open " + fullPath);
        return platform::async::FromResult(std::optional<Bytes>());
    }
    Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        Log::Warning("Could not read " + fullPath);
        return platform::async::FromResult(std::optional<Bytes>());
    }
    return platform::async::FromResult(std::optional<Bytes>(std::move(bytes)));
}

void ObbExtractor::Save(const std::string& outputPath, const Bytes& bytes) {
    const fs::path target(outputPath);
    platform::engine::AtomicFile::Options options;
    options.mode = 0666;
    const platform::engine::AtomicFile::Outcome written = platform::engine::AtomicFile::Write(
        target, std::span<const std::uint8_t>(bytes.data(), bytes.size()), options);
    if (!written) throw std::runtime_error("Could not save " + outputPath + ": " + written.message);
    if (fs::exists(target)) {
        Log::Info("File successfully saved at: " + outputPath);
    } else {
        Log::Info("Failure!! - File does not exist at: " + outputPath);
    }
}

}  // namespace zorp::ArTrack
