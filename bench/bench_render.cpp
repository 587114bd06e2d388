// Cost of the software renderer: the page capture render, a full-screen camera image, a perspective
// model-sized mesh.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "platform/engine/Camera.h"
#include "platform/engine/FrameLoop.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Material.h"
#include "platform/engine/Mesh.h"
#include "platform/engine/MeshFilter.h"
#include "platform/engine/MeshRenderer.h"
#include "platform/engine/Texture2D.h"
#include "platform/engine/Transform.h"

namespace {

using namespace platform::engine;

// Red rises with x and green with y, each staying just below 1; the casts to float keep x / width
// from truncating to 0. Blue flips between 8-pixel squares, since bit 3 of x ^ y is set at (8, 0)
// and clear at (8, 8).
std::shared_ptr<Texture2D> Pattern(int width, int height, TextureFormat format) {
    auto texture = std::make_shared<Texture2D>(width, height, format, false);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            texture->SetPixel(x, y, Color(x / float(width), y / float(height), ((x ^ y) & 8) ? 1.0f : 0.0f));
    texture->Apply();
    return texture;
}

// Takes over the caller's references to the mesh and texture by moving them into the components;
// the returned pointer is not owning.
GameObject* MakeObject(std::shared_ptr<Mesh> mesh, std::shared_ptr<Texture> texture) {
    GameObject* object = GameObject::Create("Object");
    object->AddComponent<MeshFilter>()->SetSharedMesh(std::move(mesh));
    auto material = std::make_shared<Material>();
    material->SetMainTexture(std::move(texture));
    object->AddComponent<MeshRenderer>()->SetSharedMaterial(material);
    return object;
}

// The page capture: a 10 x 10 plane under an orthographic camera looking straight down into a
// 512 x 512 target, sampling a camera-sized image.
void BM_CapturePlane512(benchmark::State& state) {
    Log::SetEcho(false);
    // The library may call a benchmark function several times while it settles the iteration
    // count, so each call starts from a reset loop and builds its own scene.
    FrameLoop::Get().Reset();
    GameObject* plane = MakeObject(Mesh::CreatePlane(10.0f, 10), Pattern(1280, 720, TextureFormat::RGB24));
    // Brings the 10-unit plane down to 1 x 1, which an orthographic size of 0.5 frames exactly on
    // a square target.
    plane->Transform()->SetLocalScale(glm::vec3(0.1f));
    GameObject* eye = GameObject::Create("Capture", plane);
    // Local to the plane, whose 0.1 scale turns this height of 10 into 1 world unit.
    eye->Transform()->SetLocalPosition({0, 10, 0});
    eye->Transform()->SetLocalEulerAngles({90, 0, 0});
    Camera* camera = eye->AddComponent<Camera>();
    camera->SetOrthographic(true);
    camera->SetOrthographicSize(0.5f);
    camera->CreateTargetTexture(512, 512, 0);
    for (auto _ : state) camera->Render();
    // Counts target pixels, 262144 a render, so the reported rate is pixels per second.
    state.SetItemsProcessed(state.iterations() * 512 * 512);
    FrameLoop::Get().Reset();
}
BENCHMARK(BM_CapturePlane512)->Unit(benchmark::kMillisecond);

// The AR view's background: a camera image filling a phone-sized screen.
void BM_FullScreenImage(benchmark::State& state) {
    Log::SetEcho(false);
    FrameLoop::Get().Reset();
    const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
    GameObject* background = MakeObject(Mesh::CreateQuad(), Pattern(1280, 720, TextureFormat::RGB24));
    GameObject* eye = GameObject::Create("Camera");
    eye->Transform()->SetPosition({0, 0, -1});
    Camera* camera = eye->AddComponent<Camera>();
    camera->SetOrthographic(true);
    camera->SetOrthographicSize(0.5f);
    camera->CreateTargetTexture(width, height, 24);
    // Needs the target made first, as the aspect follows its size: 1080 / 1920 gives a quad 0.5625
    // wide and 1 high, which fills the view.
    background->Transform()->SetLocalScale({camera->Aspect(), 1.0f, 1.0f});
    for (auto _ : state) camera->Render();
    state.SetItemsProcessed(state.iterations() * width * height);
    FrameLoop::Get().Reset();
}
// Both sizes are 9:16, the second with a quarter of the pixels, which shows how the cost grows
// with the area filled.
BENCHMARK(BM_FullScreenImage)->Args({1080, 1920})->Args({540, 960})->Unit(benchmark::kMillisecond);

// A perspective view of a tilted, finely divided textured plane (about a model's triangle count).
void BM_PerspectiveMesh(benchmark::State& state) {
    Log::SetEcho(false);
    FrameLoop::Get().Reset();
    GameObject* plane = MakeObject(Mesh::CreatePlane(10.0f, 64), Pattern(512, 512, TextureFormat::RGBA32));
    plane->Transform()->SetPosition({0, -2, 8});
    plane->Transform()->SetEulerAngles({-30, 20, 0});
    // Left unrotated and not switched to orthographic; the plane is placed in front of it instead.
    Camera* camera = GameObject::Create("Camera")->AddComponent<Camera>();
    camera->CreateTargetTexture(512, 512, 24);
    for (auto _ : state) camera->Render();
    FrameLoop::Get().Reset();
}
BENCHMARK(BM_PerspectiveMesh)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
