// A whole AR frame on a 720 x 1280 phone screen: the camera image behind everything, one textured
// model of a few thousand triangles standing on the page, and a UI canvas with buttons and texts
// over it, drawn as the frame loop draws it. Each part is also measured alone, so the figures say
// where the time goes. The second argument is the thread count (1: one core; 0: all).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <glm/gtc/constants.hpp>
#include <memory>
#include <string>
#include <vector>

#include "platform/async/ThreadPool.h"
#include "platform/engine/Camera.h"
#include "platform/engine/DrawList.h"
#include "platform/engine/FrameLoop.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Material.h"
#include "platform/engine/Mesh.h"
#include "platform/engine/MeshFilter.h"
#include "platform/engine/MeshRenderer.h"
#include "platform/engine/RenderTexture.h"
#include "platform/engine/Screen.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/Texture2D.h"
#include "platform/engine/Transform.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace {

using namespace platform::engine;
namespace ui = platform::ui;

constexpr int kWidth = 720, kHeight = 1280;
enum Part { kBackground = 1, kModel = 2, kUi = 4, kAll = 7 };
// A closed model shows its outside only, as a lit model shader would draw it.
constexpr CullMode kModelCull = CullMode::Back;

std::shared_ptr<Texture2D> Pattern(int width, int height, TextureFormat format, int seed) {
    auto texture = std::make_shared<Texture2D>(width, height, format, false);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            texture->SetPixel(
                x, y,
                Color(x / float(width), y / float(height), (((x + seed) ^ y) & 16) ? 0.9f : 0.2f, 1.0f));
    texture->Apply();
    return texture;
}

// A stand-in animal: a lumpy sphere of rings x segments quads (two triangles each), its UVs over
// the page texture.
std::shared_ptr<Mesh> Creature(int rings, int segments) {
    std::vector<glm::vec3> vertices;
    std::vector<glm::vec2> uvs;
    std::vector<int> triangles;
    for (int r = 0; r <= rings; ++r) {
        const float v = static_cast<float>(r) / rings, theta = v * glm::pi<float>();
        for (int s = 0; s <= segments; ++s) {
            const float u = static_cast<float>(s) / segments, phi = u * 2.0f * glm::pi<float>();
            const float bump = 1.0f + 0.08f * std::sin(5.0f * phi) * std::sin(3.0f * theta);
            vertices.push_back(glm::vec3(std::sin(theta) * std::cos(phi), std::cos(theta) * 0.8f,
                                         std::sin(theta) * std::sin(phi)) *
                               bump);
            uvs.push_back({u, v});
        }
    }
    for (int r = 0; r < rings; ++r) {
        for (int s = 0; s < segments; ++s) {
            const int a = r * (segments + 1) + s, b = a + segments + 1;
            triangles.insert(triangles.end(), {a, b, a + 1, a + 1, b, b + 1});
        }
    }
    auto mesh = std::make_shared<Mesh>();
    mesh->SetVertices(vertices);
    mesh->SetUv(uvs);
    mesh->SetTriangles(triangles);
    return mesh;
}

GameObject* Draw(const std::string& name, std::shared_ptr<Mesh> mesh, std::shared_ptr<Texture> texture,
                 CullMode cull = CullMode::Off) {
    GameObject* object = GameObject::Create(name);
    object->AddComponent<MeshFilter>()->SetSharedMesh(std::move(mesh));
    auto material = std::make_shared<Material>();
    material->SetMainTexture(std::move(texture));
    material->SetCullMode(cull);
    object->AddComponent<MeshRenderer>()->SetSharedMaterial(material);
    return object;
}

ui::RectTransform* Place(const std::string& name, ui::RectTransform* parent, glm::vec2 anchor, glm::vec2 size,
                         glm::vec2 position) {
    ui::RectTransform* rect = ui::RectTransform::Create(name, parent);
    rect->Place(anchor, size, position);
    return rect;
}

ui::Text* Label(ui::RectTransform* parent, const std::string& text, int size, glm::vec2 box) {
    ui::RectTransform* rect = Place("Text", parent, {0.5f, 0.5f}, box, {0.0f, 0.0f});
    auto* label = rect->GameObject()->AddComponent<ui::Text>();
    label->SetText(text);
    label->SetFontSize(size);
    label->SetAlignment(ui::TextAnchor::MiddleCenter);
    label->SetColor(Color(0.2f, 0.15f, 0.1f, 1.0f));
    return label;
}

// The Show screen's kind of UI: a title bar, a hint, a description card and a row of buttons,
// on a canvas scaled from a 1080 x 1920 design.
void BuildUi() {
    ui::RectTransform* root = ui::RectTransform::Create("Canvas");
    root->GameObject()->AddComponent<ui::Canvas>();
    auto* scaler = root->GameObject()->AddComponent<ui::CanvasScaler>();
    scaler->SetUiScaleMode(ui::CanvasScaler::ScaleMode::ScaleWithScreenSize);
    scaler->SetReferenceResolution({1080.0f, 1920.0f});
    auto buttonArt = Pattern(128, 128, TextureFormat::RGBA32, 3);
    const auto sprite = Sprite::Create(buttonArt, {0, 0, 128, 128});

    ui::RectTransform* bar = Place("Bar", root, {0.5f, 1.0f}, {1080.0f, 180.0f}, {0.0f, -90.0f});
    bar->GameObject()->AddComponent<ui::Image>()->SetColor(Color(1.0f, 1.0f, 1.0f, 0.7f));
    Label(bar, "第 3 页：小熊猫", 64, {900.0f, 160.0f});

    ui::RectTransform* hint = Place("Hint", root, {0.5f, 0.5f}, {900.0f, 200.0f}, {0.0f, 500.0f});
    Label(hint, "请把整页放在镜头里，保持三秒钟，动物就会出现！", 48, {900.0f, 200.0f});

    ui::RectTransform* card = Place("Card", root, {0.5f, 0.0f}, {960.0f, 420.0f}, {0.0f, 520.0f});
    card->GameObject()->AddComponent<ui::Image>()->SetColor(Color(1.0f, 0.97f, 0.9f, 0.85f));
    ui::Text* description =
        Label(card, "小熊猫住在高山的竹林里，尾巴上有一圈一圈的花纹。它喜欢在树上睡觉，也喜欢吃竹叶和水果。",
              44, {900.0f, 380.0f});
    description->SetAlignment(ui::TextAnchor::UpperLeft);

    for (int i = 0; i < 5; ++i) {
        ui::RectTransform* button =
            Place("Button", root, {0.5f, 0.0f}, {170.0f, 170.0f}, {(i - 2) * 200.0f, 180.0f});
        auto* image = button->GameObject()->AddComponent<ui::Image>();
        image->SetSprite(sprite);
        const char* names[] = {"返回", "拍照", "转身", "介绍", "声音"};
        Label(button, names[i], 40, {170.0f, 60.0f})->Rect()->SetAnchoredPosition({0.0f, -110.0f});
    }
}

void Build(int parts) {
    Log::SetEcho(false);
    FrameLoop::Get().Reset();
    Screen::SetSize(kWidth, kHeight);
    GameObject* eye = GameObject::Create("ARCamera");
    Camera* camera = eye->AddComponent<Camera>();
    camera->SetFieldOfView(60.0f);
    camera->SetBackgroundColor(Color::Black());
    camera->SetClearFlags(CameraClearFlags::SolidColor);
    if (parts & kBackground) {
        // The camera image filling the view (aspect-fill) far behind the page.
        GameObject* background =
            Draw("BackgroundPlane", Mesh::CreateQuad(), Pattern(1280, 720, TextureFormat::RGB24, 0));
        const float distance = 50.0f, height = 2.0f * distance * std::tan(glm::radians(30.0f));
        background->Transform()->SetPosition({0.0f, 0.0f, distance});
        background->Transform()->SetLocalScale({height * 16.0f / 9.0f, height, 1.0f});
        background->Transform()->SetEulerAngles(
            {0.0f, 0.0f, 90.0f});  // a landscape image on a portrait screen
    }
    if (parts & kModel) {
        GameObject* animal =
            Draw("Animal", Creature(40, 60), Pattern(512, 512, TextureFormat::RGB24, 7), kModelCull);
        animal->Transform()->SetPosition({0.0f, -0.3f, 4.0f});
        animal->Transform()->SetEulerAngles({10.0f, 30.0f, 0.0f});
        animal->Transform()->SetLocalScale(glm::vec3(1.2f));
    }
    if (parts & kUi) BuildUi();
    FrameLoop::Get().Run(2, 1.0 / 60.0);  // glyphs into their atlases, the screen buffer made
}

void BM_ArFrame(benchmark::State& state) {
    const int parts = static_cast<int>(state.range(0));
    platform::async::ThreadPool::Get();
    DrawList::SetThreads(static_cast<int>(state.range(1)));
    Build(parts);
    // Besides the mean: the best and the median frame, as other work on a shared machine takes
    // cores away from some frames.
    std::vector<double> frames;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        FrameLoop::Get().Step(1.0 / 60.0);
        frames.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(frames.begin(), frames.end());
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    if (!frames.empty()) {
        state.counters["fps_best"] = 1.0 / frames.front();
        state.counters["fps_median"] = 1.0 / frames[frames.size() / 2];
    }
    state.counters["threads"] = DrawList::Threads();
    state.SetLabel(std::string(parts == kAll          ? "whole frame"
                               : parts == kBackground ? "camera image"
                               : parts == kModel      ? "model"
                                                      : "UI and text") +
                   ", " + std::to_string(kWidth) + "x" + std::to_string(kHeight));
    FrameLoop::Get().Reset();
    DrawList::SetThreads(0);
}
BENCHMARK(BM_ArFrame)
    ->ArgsProduct({{kAll, kBackground, kModel, kUi}, {1, 0}})
    ->ArgNames({"parts", "threads"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
