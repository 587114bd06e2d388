/*
 * Gives its camera a render texture shaped like the parent and reads it back as an ordinary
 * texture or a PNG file. Start creates the texture; taking a picture, saving one and resizing each
 * wait for the end of the frame, when the camera has drawn, and then work on CameraOutputTexture.
 * Resizing drops that texture and runs the same creation path again, so the parent's current scale
 * decides the new size.
 */
#include "app/artrack/RenderTextureCamera.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>

#include "platform/async/Waits.h"
#include "platform/engine/Application.h"
#include "platform/engine/AtomicFile.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Transform.h"
#include "platform/media/ImageConversion.h"

using platform::engine::Camera;
using platform::engine::Log;
using platform::engine::RenderTexture;
using platform::engine::Texture2D;

// The longer side gets the full resolution and the other is scaled down and truncated: x 1 and z
// 0.7 at 512 give 512 x 358, while x 0.5 and z 1 give 256 x 512.
void RenderTextureCamera::TextureSizeFor(float x, float z, int resolution, int& width, int& height) {
    if (x >= z) {
        width = resolution;
        height = static_cast<int>(static_cast<double>(z) * resolution / x);
    } else {
        width = static_cast<int>(static_cast<double>(x) * resolution / z);
        height = resolution;
    }
}

void RenderTextureCamera::Start() {
    Render_Texture_Camera = GetComponent<Camera>();
    StartRenderingToTexture();
}

void RenderTextureCamera::StartRenderingToTexture() {
    Camera* camera = Render_Texture_Camera.Get();
    if (!camera) return;
    auto* parent = Transform()->Parent();
    if (parent) {
        const glm::vec3 scale = parent->LocalScale();
        TextureSizeFor(scale.x, scale.z, TextureResolution, TextureResolutionX, TextureResolutionY);
    }
    // A very thin parent can truncate to 0: x 1 and z 0.001 at 512 give a height of 0.512, cut to
    // 0. Without a parent the sizes keep their earlier values and are checked just the same.
    if (TextureResolutionX <= 0 || TextureResolutionY <= 0) {
        Log::Error("Render texture of size " + std::to_string(TextureResolutionX) + " x " +
                   std::to_string(TextureResolutionY) + " refused");
        return;
    }
    // The camera owns it and releases it when it goes.
    CameraOutputTexture = camera->CreateTargetTexture(TextureResolutionX, TextureResolutionY, 0);
    if (parent) {
        // Camera and parent end up on one layer, and the mask keeps objects on other layers out of
        // the texture.
        GameObject()->SetLayer(parent->GameObject()->Layer());
        camera->SetCullingMask(1 << parent->GameObject()->Layer());
    }
}

std::shared_ptr<Texture2D> RenderTextureCamera::ReadBack() const {
    if (!CameraOutputTexture) return nullptr;
    const int width = CameraOutputTexture->Width();
    const int height = CameraOutputTexture->Height();
    auto texture = std::make_shared<Texture2D>(width, height, platform::engine::TextureFormat::RGB24, false);
    // ReadPixels copies from the active render texture, so this one is made active for the read
    // and the earlier one is put back, leaving later drawing code with the target it expects.
    const auto previous = RenderTexture::Active();
    RenderTexture::SetActive(CameraOutputTexture);
    texture->ReadPixels(
        platform::engine::Rect(0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height)), 0, 0,
        false);
    RenderTexture::SetActive(previous);
    texture->Apply(false);
    return texture;
}

void RenderTextureCamera::TakeScreenTexture(TextureAction action) {
    platform::async::StartRoutine(*this, TakeAtEndOfFrame(std::move(action)));
}

platform::async::Routine RenderTextureCamera::TakeAtEndOfFrame(TextureAction action) {
    co_await platform::async::EndOfFrame();
    auto texture = ReadBack();
    // The action is not called when there was no texture to read.
    if (texture && action) action(texture);
}

void RenderTextureCamera::RecalculateTextureSize() {
    platform::async::StartRoutine(*this, RecalculateAtEndOfFrame());
}

platform::async::Routine RenderTextureCamera::RecalculateAtEndOfFrame() {
    co_await platform::async::EndOfFrame();
    // The camera lets go of the texture first, so it is not left pointing at a released target.
    if (Camera* camera = Render_Texture_Camera.Get()) camera->SetTargetTexture(nullptr);
    if (CameraOutputTexture) CameraOutputTexture->Release();
    CameraOutputTexture.reset();
    StartRenderingToTexture();
}

void RenderTextureCamera::MakeScreen() {
    if (screensPath.empty()) {
        screensPath =
            (std::filesystem::path(platform::engine::Application::PersistentDataPath()) / "RegionCapture")
                .string();
        std::error_code ignored;
        std::filesystem::create_directories(screensPath, ignored);
    }
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm local{};
    // The reentrant form writes into local instead of a shared static buffer.
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%d_%m_%H_%M_%S", &local);
    platform::async::StartRoutine(*this, SaveAtEndOfFrame(screensPath + "/screen_" + stamp + ".png"));
}

platform::async::Routine RenderTextureCamera::SaveAtEndOfFrame(std::string path) {
    co_await platform::async::EndOfFrame();
    auto texture = ReadBack();
    if (!texture) co_return;
    Log::Info("write to " + path);
    const auto bytes = platform::media::ImageConversion::EncodeToPNG(*texture);
    platform::engine::AtomicFile::Options options;
    options.mode = 0666;
    const auto written = platform::engine::AtomicFile::Write(path, bytes, options);
    if (!written) Log::Error("Could not write " + path + ": " + written.message);
}
