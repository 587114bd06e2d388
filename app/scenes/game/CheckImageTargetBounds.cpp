/*
 * Start measures the on-screen frame once and hides the plane's renderer; Update then projects the
 * four markers each frame and compares them with those stored corners. A change of result goes out
 * on one of two streams, carrying the target found in Start. Update does nothing until Start has
 * completed.
 */
#include "app/scenes/game/CheckImageTargetBounds.h"

#include <cmath>
#include <limits>

#include "platform/ar/ImageTargetBehaviour.h"
#include "platform/engine/Camera.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Material.h"
#include "platform/engine/MeshRenderer.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"

using platform::engine::Camera;

glm::vec2 CheckImageTargetBounds::ToScreenPosition(glm::vec3 position) {
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    Camera* camera = Camera::Main();
    if (!camera) return {nan, nan};
    const glm::vec3 screen = camera->WorldToScreenPoint(position);
    // Behind the camera a projection mirrors the point onto the screen; it is nowhere in view.
    if (!(screen.z > 0.0f)) return {nan, nan};
    return {screen.x, screen.y};
}

// Screen y grows upwards, so a top marker must be below the frame's top and a bottom marker above
// its bottom. With a top left frame corner at (160, 1280), a marker at (200, 1200) passes, while
// one at (160, 1200) fails because the comparison is strict.
bool CheckImageTargetBounds::BeyondOut() const {
    // Each comparison is false for a not-a-number, so such a corner is never inside.
    return TopLeft_W_Sc.x > TopLeft_UI.x && TopLeft_W_Sc.y < TopLeft_UI.y &&
           BottomLeft_W_Sc.x > BottomLeft_UI.x && BottomLeft_W_Sc.y > BottomLeft_UI.y &&
           TopRight_W_Sc.x < TopRight_UI.x && TopRight_W_Sc.y < TopRight_UI.y &&
           BottomRight_W_Sc.x < BottomRight_UI.x && BottomRight_W_Sc.y > BottomRight_UI.y;
}

void CheckImageTargetBounds::Start() {
    if (auto* target = GameObject()->GetComponentInParent<platform::ar::ImageTargetBehaviour>(true)) {
        trackableBehaviour = TrackedTarget(target);
    }
    auto* frameObject = platform::engine::GameObject::Find(kFrameName);
    auto* frame = frameObject ? frameObject->GetComponent<platform::ui::RectTransform>() : nullptr;
    // Leaving here keeps ready_ false, so neither stream ever reports for this plane.
    if (!frame || !Camera::Main()) {
        platform::engine::Log::Error(
            "CheckImageTargetBounds: the scene has no \"Frame\" rectangle or no main camera");
        return;
    }
    const auto corners = frame->GetWorldCorners();
    platform::ui::Canvas* canvas = platform::ui::Canvas::Of(*frame);
    platform::ui::Canvas* root = canvas ? canvas->RootCanvas() : nullptr;
    const bool onScreenCanvas =
        root && !root->WorldCamera() && root->GetRenderMode() != platform::ui::Canvas::RenderMode::WorldSpace;
    // A frame on a canvas that no camera renders already has its corners in screen pixels.
    auto screen = [&](glm::vec3 world) {
        return onScreenCanvas ? glm::vec2(world.x, world.y) : ToScreenPosition(world);
    };
    // The corners run clockwise from the bottom left. They are read only here, so a later move or
    // resize of the frame does not reach the comparison.
    BottomLeft_UI = screen(corners[0]);
    TopLeft_UI = screen(corners[1]);
    TopRight_UI = screen(corners[2]);
    BottomRight_UI = screen(corners[3]);

    if (auto* renderer = GameObject()->GetComponent<platform::engine::MeshRenderer>()) {
        // The clear colour and the disabled renderer both hide the plane. SetColor later changes
        // the material alone, so the plane stays unseen unless something enables the renderer.
        if (auto material = renderer->Material()) material->SetColor(platform::engine::Color::Clear());
        renderer->SetEnabled(false);
    }
    ready_ = true;
}

void CheckImageTargetBounds::Update() {
    if (!ready_) return;
    auto project = [](const platform::engine::Handle<platform::engine::Transform>& marker) {
        constexpr float nan = std::numeric_limits<float>::quiet_NaN();
        // A marker handle that is empty gives not-a-number, which makes the whole card count as
        // outside.
        return marker ? ToScreenPosition(marker->Position()) : glm::vec2(nan, nan);
    };
    TopLeft_W_Sc = project(TopLeft_PI);
    BottomLeft_W_Sc = project(BottomLeft_PI);
    TopRight_W_Sc = project(TopRight_PI);
    BottomRight_W_Sc = project(BottomRight_PI);

    if (BeyondOut()) {
        // The state starts at 0, matching neither branch, so the first check always reports.
        // Results of inside, inside, outside then give two events: one return and one out of
        // bounds. The state is stored before the event goes out, so a subscriber reads the new
        // value.
        if (state == 1) return;
        state = 1;
        _returnInBounds.OnNext(trackableBehaviour);
    } else {
        if (state == -1) return;
        state = -1;
        _outOfBounds.OnNext(trackableBehaviour);
    }
}

void CheckImageTargetBounds::SetColor(int r, int g, int b, int a) {
    auto* renderer = GameObject()->GetComponent<platform::engine::MeshRenderer>();
    if (!renderer) return;
    if (auto material = renderer->Material()) {
        // Channels come in as 0 to 255 and the material takes 0 to 1, so 150 becomes about 0.59
        // and an alpha of 100 about 0.39.
        material->SetColor({r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f});
    }
}

void CheckImageTargetBounds::ColorRed() {
    SetColor(255, 150, 150, 100);
}
void CheckImageTargetBounds::ColorGreen() {
    SetColor(150, 255, 150, 100);
}
void CheckImageTargetBounds::ColorBlue() {
    SetColor(150, 150, 255, 100);
}
