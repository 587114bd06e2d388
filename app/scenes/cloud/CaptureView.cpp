/*
 * Shows one page with its model and reads the screen pixels that the page covers.
 * GetBackgroundTexture finds the active page, keeps it in `_rectTransform` and starts a routine.
 * At the end of the frame the routine turns the page's corners into screen points, has ReadRect
 * clip them to whole pixels, and copies that area into a texture. The routine looks at
 * `_rectTransform` only when it resumes, so it captures the page that was set last.
 */
#include "app/scenes/cloud/CaptureView.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "platform/async/Waits.h"
#include "platform/engine/Camera.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Rect.h"
#include "platform/engine/RenderTexture.h"
#include "platform/engine/Screen.h"

namespace zorp::Scene::Cloud::view {

namespace engine = platform::engine;
namespace ui = platform::ui;

namespace {

// Pages count from 1 and children from 0: index 3 leaves only child 2 active. An index of 0, or
// one above the child count, hides every child.
void ToggleChildren(engine::Transform* container, int index) {
    if (!container) return;
    for (int i = 0; i < container->ChildCount(); ++i) {
        container->GetChild(i)->GameObject()->SetActive(i + 1 == index);
    }
}

int RoundHalfEven(float value) {
    return static_cast<int>(std::nearbyint(value));
}

}  // namespace

void CaptureView::Start() {
    FindCanvas();
    // The container is only a first value; GetBackgroundTexture replaces it with the active page
    // before each capture.
    if (!_rectTransform && pageContainer) _rectTransform = ui::RectTransform::Of(pageContainer->GameObject());
}

ui::Canvas* CaptureView::FindCanvas() {
    if (!_canvas && pageContainer) {
        // The canvas is looked for on the topmost ancestor alone, so the page container must sit
        // under a root that carries it. Once found, it is kept.
        engine::Transform* root = pageContainer.Get();
        while (root->Parent()) root = root->Parent();
        _canvas = root->GameObject()->GetComponent<ui::Canvas>();
    }
    return _canvas.Get();
}

void CaptureView::TogglePage(int index) {
    ToggleChildren(pageContainer.Get(), index);
}

void CaptureView::ToggleModel(int index) {
    ToggleChildren(modelContainer.Get(), index);
}

void CaptureView::GetBackgroundTexture(TextureCallback callback) {
    engine::Transform* container = pageContainer.Get();
    ui::RectTransform* page = nullptr;
    for (int i = 0; container && i < container->ChildCount(); ++i) {
        engine::GameObject* child = container->GetChild(i)->GameObject();
        if (child->ActiveSelf()) {
            page = ui::RectTransform::Of(child);
            break;
        }
    }
    if (!page) {
        engine::Log::Warning("CaptureView: no page is shown; nothing captured");
        return;
    }
    _rectTransform = page;
    platform::async::StartRoutine(*this, TakeBackgroundTexture(std::move(callback)));
}

// Example: corners (-10.4, 700.6) and (1000.2, 50.5) on an 800 x 600 screen round to x -10, y 50,
// width 1011 and height 650. Clipping gives left 0, bottom 50, right 800 and top 600, so the
// result is {0, 50, 800, 550}.
std::optional<CaptureView::PixelRect> CaptureView::ReadRect(glm::vec2 upperLeft, glm::vec2 lowerRight,
                                                            int screenWidth, int screenHeight) {
    const float xf = upperLeft.x;
    const float yf = lowerRight.y;
    const int x = RoundHalfEven(xf);
    const int y = RoundHalfEven(yf);
    const int width = RoundHalfEven(lowerRight.x - xf);
    const int height = RoundHalfEven(upperLeft.y - yf);
    const int left = std::max(x, 0);
    const int bottom = std::max(y, 0);
    const int right = std::min(x + width, screenWidth);
    const int top = std::min(y + height, screenHeight);
    if (right <= left || top <= bottom) return std::nullopt;
    return PixelRect{left, bottom, right - left, top - bottom};
}

platform::async::Routine CaptureView::TakeBackgroundTexture(TextureCallback callback) {
    // Before the end of the frame the screen does not yet hold the finished picture. The page may
    // be destroyed during the wait, so its handle is checked afterwards.
    co_await platform::async::EndOfFrame();
    ui::RectTransform* rect = _rectTransform.Get();
    if (!rect) co_return;
    ui::Canvas* canvas = FindCanvas();
    engine::Camera* camera = canvas ? canvas->WorldCamera() : nullptr;
    const std::array<glm::vec3, 4> corners = rect->GetWorldCorners();  // lower-left, upper-left, ...
    const auto screenPoint = [camera](glm::vec3 world) {
        // With no camera on the canvas, world coordinates are taken as screen pixels as they are.
        return camera ? glm::vec2(camera->WorldToScreenPoint(world)) : glm::vec2(world);
    };
    // Two opposite corners are enough for an upright page; a rotated one would not be described by
    // them.
    const glm::vec2 upperLeft = screenPoint(corners[1]);
    const glm::vec2 lowerRight = screenPoint(corners[3]);
    const std::optional<PixelRect> area =
        ReadRect(upperLeft, lowerRight, engine::Screen::Width(), engine::Screen::Height());
    if (!area) {
        engine::Log::Warning("CaptureView: the page is not on the screen; nothing captured");
        co_return;
    }
    auto texture =
        std::make_shared<engine::Texture2D>(area->width, area->height, engine::TextureFormat::RGB24, false);
    // The screen is what is read while no render target is active.
    auto active = engine::RenderTexture::Active();
    engine::RenderTexture::SetActive(nullptr);
    texture->ReadPixels(engine::Rect(static_cast<float>(area->x), static_cast<float>(area->y),
                                     static_cast<float>(area->width), static_cast<float>(area->height)),
                        0, 0);
    engine::RenderTexture::SetActive(std::move(active));
    texture->Apply();
    if (callback) callback(std::move(texture));
}

}  // namespace zorp::Scene::Cloud::view
