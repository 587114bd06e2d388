#pragma once

#include <cstdint>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <vector>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Object.h"

namespace platform::engine {
class Camera;
}

namespace platform::ui {

class CanvasScaler;
class RectTransform;

// The root of a tree of UI elements. A root canvas in a screen mode covers the screen: its
// rectangle is the screen size divided by the scale factor (from a CanvasScaler on the same
// object, else 1) and is kept so as the screen changes. In overlay mode one canvas unit is one
// screen pixel times the scale factor and world coordinates are screen pixels (origin lower-left);
// a camera canvas without its camera is drawn as an overlay. Canvases are drawn and hit-tested in
// order: overlays above camera canvases, then higher sorting orders above lower ones, then the
// later enabled above the earlier. Canvases under another canvas are part of it. A camera canvas
// with its camera lies across the camera's view at the plane distance, facing it, so that the
// camera shows it over the whole screen; screen points map onto it as onto an overlay.
class Canvas : public engine::Behaviour {
  public:
    enum class RenderMode { ScreenSpaceOverlay, ScreenSpaceCamera, WorldSpace };

    RenderMode GetRenderMode() const { return renderMode_; }
    void SetRenderMode(RenderMode mode);
    int SortingOrder() const { return sortingOrder_; }
    void SetSortingOrder(int order) { sortingOrder_ = order; }
    // How far in front of its camera a camera canvas lies, in scene units.
    float PlaneDistance() const { return planeDistance_; }
    void SetPlaneDistance(float distance) { planeDistance_ = distance; }

    // Null when none is set or it was destroyed. Templated so that callers, not this header,
    // need the camera's definition.
    engine::Camera* WorldCamera() const { return cameraToken_.Alive() ? worldCamera_ : nullptr; }
    template <class C>
    void SetWorldCamera(C* camera) {
        worldCamera_ = camera;
        cameraToken_ = camera ? camera->Token() : engine::AliveToken();
    }

    // Screen pixels per canvas unit.
    float ScaleFactor() const;
    bool IsRootCanvas() const;
    // The outermost canvas this one belongs to (itself when it is a root).
    Canvas* RootCanvas();
    RectTransform* Rect() const;

    // Screen pixels to a world point on the canvas plane and back (screen canvases).
    glm::vec3 ScreenToWorldPoint(glm::vec2 screenPoint) const;
    glm::vec2 WorldToScreenPoint(glm::vec3 worldPoint) const;

    // Fits a root screen canvas to the screen now; the UI does it itself every frame.
    void FitToScreen();

    // Root canvases that are enabled on active objects, topmost first.
    static std::vector<Canvas*> RootCanvasesInDrawOrder();
    // The canvas an element belongs to: the nearest one above it (itself included).
    static Canvas* Of(const engine::Component& element);
    static void FitAllToScreen();

  protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

  private:
    void PlaceInCameraView(engine::Camera& camera, float scale);

    RenderMode renderMode_ = RenderMode::ScreenSpaceOverlay;
    int sortingOrder_ = 0;
    float planeDistance_ = 100.0f;
    engine::Camera* worldCamera_ = nullptr;
    engine::AliveToken cameraToken_;
    std::uint64_t enabledSerial_ = 0;
};

}  // namespace platform::ui
