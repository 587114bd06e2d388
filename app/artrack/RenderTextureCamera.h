#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/async/Routine.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Object.h"
#include "platform/engine/RenderTexture.h"
#include "platform/engine/Texture2D.h"

// Makes the capture camera on its object render into a render texture of its own, sized after the
// plane it is a child of (the longer side TextureResolution pixels), and hands out copies of it.
// The render texture is released when the camera goes.
class RenderTextureCamera : public platform::engine::Behaviour {
  public:
    using TextureAction = std::function<void(std::shared_ptr<platform::engine::Texture2D>)>;

    int TextureResolution = 512;
    std::string screensPath;
    int TextureResolutionX = 0;
    int TextureResolutionY = 0;
    platform::engine::Handle<platform::engine::Camera> Render_Texture_Camera;
    std::shared_ptr<platform::engine::RenderTexture> CameraOutputTexture;

    // At the end of this frame, `action` gets a new RGB texture (no mipmaps) holding the whole
    // render texture. Never called when this component goes first.
    void TakeScreenTexture(TextureAction action);
    std::shared_ptr<platform::engine::RenderTexture> GetRenderTexture() const { return CameraOutputTexture; }
    void RecalculateTextureSize();
    // Writes the render texture as PNG under screensPath (by default the data folder's
    // "RegionCapture"); gives the routine's file through the log.
    void MakeScreen();

    // The render texture's size for a plane of local scale x by z.
    static void TextureSizeFor(float x, float z, int resolution, int& width, int& height);

  protected:
    void Start() override;

  private:
    void StartRenderingToTexture();
    std::shared_ptr<platform::engine::Texture2D> ReadBack() const;
    platform::async::Routine TakeAtEndOfFrame(TextureAction action);
    platform::async::Routine RecalculateAtEndOfFrame();
    platform::async::Routine SaveAtEndOfFrame(std::string path);
};
