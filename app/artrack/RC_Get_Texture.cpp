/*
 * Waits in a coroutine until the capture camera has a target texture, then puts it in the main
 * texture slot of the object's own renderer. The wait also ends when the camera's object becomes
 * inactive or the camera goes away, so the texture is tested again before it is set.
 */
#include "app/artrack/RC_Get_Texture.h"

#include "platform/async/Waits.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/MeshRenderer.h"
#include "platform/engine/SkinnedMeshRenderer.h"

void RC_Get_Texture::Start() {
    SkinnedMesh = GetComponent<platform::engine::SkinnedMeshRenderer>() != nullptr;
    if (RenderCamera) platform::async::StartRoutine(*this, WaitForTexture());
}

platform::async::Routine RC_Get_Texture::WaitForTexture() {
    while (RenderCamera && !RenderCamera->TargetTexture() &&
           RenderCamera->GameObject()->ActiveInHierarchy()) {
        platform::engine::Log::Info("Wait for RenderTexture");
        co_await platform::async::Delay(0.01);
        co_await platform::async::EndOfFrame();
    }
    // The camera can be destroyed during a wait, so the handle is checked before it is used below.
    if (!RenderCamera) co_return;
    platform::engine::Renderer* renderer = nullptr;
    if (SkinnedMesh) {
        renderer = GetComponent<platform::engine::SkinnedMeshRenderer>();
    } else {
        renderer = GetComponent<platform::engine::MeshRenderer>();
    }
    if (renderer && renderer->Material() && RenderCamera->TargetTexture()) {
        renderer->Material()->SetTexture(platform::engine::Material::kMainTex, RenderCamera->TargetTexture());
    }
    if (FreezeEnable) RenderCamera->SetEnabled(false);
}

void RC_Get_Texture::onGUI() {
    if (RenderCamera) RenderCamera->SetEnabled(!FreezeEnable);
}
