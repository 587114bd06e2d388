/*
 * Records through SDL capture devices that are opened by name and read from SDL's queue. Install
 * starts the audio subsystem and hands one shared backend to the Microphone, which then calls the
 * virtual methods to list, open, read and close devices. The map of open devices links these
 * calls: Open fills it, Read looks in it, and Close or the destructor releases what it holds.
 * Uninstall detaches the backend before dropping its own reference.
 */
#include "platform/desktop/SdlMicrophone.h"

#include <SDL.h>

#include <cstring>
#include <memory>

#include "platform/engine/Log.h"

namespace platform::desktop {
namespace {

std::shared_ptr<SdlMicrophone>& Installed() {
    static std::shared_ptr<SdlMicrophone> installed;
    return installed;
}

}  // namespace

// SDL counts subsystem starts, so this balances the one from Install and leaves audio running for
// other users.
SdlMicrophone::~SdlMicrophone() {
    for (const auto& [name, id] : open_) SDL_CloseAudioDevice(id);
    if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool SdlMicrophone::Install() {
    if (Installed()) return true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        engine::Log::Warning(std::string("Microphone: no audio capture (") + SDL_GetError() + ")");
        return false;
    }
    auto backend = std::make_shared<SdlMicrophone>();
    // Set right after the start succeeded, so the destructor balances it from here on.
    backend->subsystem_ = true;
    const std::vector<std::string> devices = backend->Devices();
    if (devices.empty()) {
        engine::Log::Warning("Microphone: no capture device; recording is not available");
    } else {
        for (const std::string& device : devices)
            engine::Log::Info("Microphone: capture device '" + device + "'");
    }
    // The backend is installed even when the device list is empty; only a failed audio start
    // returns false.
    Installed() = backend;
    media::Microphone::SetBackend(backend);
    return true;
}

void SdlMicrophone::Uninstall() {
    if (!Installed()) return;
    media::Microphone::SetBackend(nullptr);
    Installed().reset();
}

std::vector<std::string> SdlMicrophone::Devices() {
    std::vector<std::string> names;
    // These drivers list a capture device that hears nothing (or reads a file): no microphone.
    const char* driver = SDL_GetCurrentAudioDriver();
    if (!driver || std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "disk") == 0) return names;
    // The 1 asks for capture devices. SDL may answer -1 when it cannot list them, and the loop
    // then adds no names.
    const int count = SDL_GetNumAudioDevices(1);
    for (int i = 0; i < count; ++i) {
        const char* name = SDL_GetAudioDeviceName(i, 1);
        if (name && *name) names.emplace_back(name);
    }
    return names;
}

int SdlMicrophone::Open(const std::string& device, int frequency) {
    // A device already open under this name is closed first; otherwise its id would be overwritten
    // in the map and never released.
    Close(device);
    SDL_AudioSpec want{};
    want.freq = frequency;
    want.format = AUDIO_F32SYS;
    want.channels = 1;
    want.samples = 1024;
    SDL_AudioSpec have{};
    // The final 0 allows no changes, so SDL converts and the samples arrive as mono floats at the
    // asked rate.
    const SDL_AudioDeviceID id = SDL_OpenAudioDevice(device.c_str(), 1, &want, &have, 0);
    if (!id) {
        engine::Log::Error("Microphone: cannot open '" + device + "': " + SDL_GetError());
        return 0;
    }
    open_[device] = id;
    // Capture devices also open paused; nothing is recorded until this call.
    SDL_PauseAudioDevice(id, 0);
    return 1;
}

// Appends to the caller's vector without clearing it, and adds nothing for a device that is not
// open.
void SdlMicrophone::Read(const std::string& device, std::vector<float>& out) {
    auto it = open_.find(device);
    if (it == open_.end()) return;
    float chunk[4096];
    for (;;) {
        const Uint32 bytes = SDL_DequeueAudio(it->second, chunk, sizeof(chunk));
        if (bytes == 0) break;
        out.insert(out.end(), chunk, chunk + bytes / sizeof(float));
        // A partly filled chunk means the queue is drained. With 20000 bytes waiting, the first
        // pass takes 16384 and the second 3616, which is 904 samples, and ends the loop.
        if (bytes < sizeof(chunk)) break;
    }
}

void SdlMicrophone::Close(const std::string& device) {
    auto it = open_.find(device);
    if (it == open_.end()) return;
    SDL_CloseAudioDevice(it->second);
    open_.erase(it);
}

}  // namespace platform::desktop
