/*
 * Lists camera names from one of two sources: a process-wide override when one is set, otherwise a
 * fresh scan of /dev on each call.
 */
#include "platform/services/CameraDevices.h"

#include <algorithm>
#include <filesystem>

#include "platform/engine/FrameLoop.h"

namespace platform::services {
namespace {

// The optional tells "no override" from an override that is an empty list, which means no cameras.
// A loop reset clears it.
std::optional<std::vector<std::string>>& Override() {
    static auto* names = [] {
        auto* created = new std::optional<std::vector<std::string>>();
        engine::FrameLoop::Get().OnReset([created] { created->reset(); });
        return created;
    }();
    return *names;
}

std::vector<std::string> SystemNames() {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/dev", error)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with("video")) names.push_back(entry.path().string());
    }
    // Directory order is unspecified, so sort; it is by text, putting /dev/video10 before
    // /dev/video2.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

std::vector<std::string> CameraDevices::Names() {
    if (Override()) return *Override();
    return SystemNames();
}

void CameraDevices::SetNames(std::optional<std::vector<std::string>> names) {
    Override() = std::move(names);
}

}  // namespace platform::services
