#include "platform/ar/ArCamera.h"

#include <algorithm>

#include "platform/ar/CameraDevice.h"
#include "platform/ar/VideoBackground.h"
#include "platform/engine/GameObject.h"

namespace platform::ar {
namespace {

using engine::ScreenOrientation;

bool IsPortrait(ScreenOrientation o) {
    return o == ScreenOrientation::Portrait || o == ScreenOrientation::PortraitUpsideDown;
}

// (u0, v0) = m * (tu, tv) + offset, row-major m.
struct Turn {
    double m[2][2];
    double offset[2];
};

Turn TurnFor(ScreenOrientation o) {
    switch (o) {
        case ScreenOrientation::LandscapeRight:
            return {{{-1, 0}, {0, 1}}, {1, 0}};
        case ScreenOrientation::Portrait:
            return {{{0, -1}, {-1, 0}}, {1, 1}};
        case ScreenOrientation::PortraitUpsideDown:
            return {{{0, 1}, {1, 0}}, {0, 0}};
        default:
            return {{{1, 0}, {0, -1}}, {0, 1}};
    }
}

}  // namespace

ScreenOrientation ArCamera::Effective(ScreenOrientation orientation) {
    switch (orientation) {
        case ScreenOrientation::Portrait:
        case ScreenOrientation::PortraitUpsideDown:
        case ScreenOrientation::LandscapeLeft:
        case ScreenOrientation::LandscapeRight:
            return orientation;
        default:
            return ScreenOrientation::LandscapeLeft;
    }
}

glm::vec2 ArCamera::TextureToScreenFraction(glm::vec2 tex, ScreenOrientation orientation) {
    const Turn t = TurnFor(Effective(orientation));
    return {static_cast<float>(t.m[0][0] * tex.x + t.m[0][1] * tex.y + t.offset[0]),
            static_cast<float>(t.m[1][0] * tex.x + t.m[1][1] * tex.y + t.offset[1])};
}

glm::vec2 ArCamera::FillScale(const CameraIntrinsics& camera, glm::vec2 screen,
                              ScreenOrientation orientation) {
    if (!camera.IsValid() || screen.x <= 0 || screen.y <= 0) return {1.0f, 1.0f};
    double w = camera.size.width;
    double h = camera.size.height;
    if (IsPortrait(Effective(orientation))) std::swap(w, h);
    const double s = std::max(screen.x / w, screen.y / h);
    return {static_cast<float>(s * w / screen.x), static_cast<float>(s * h / screen.y)};
}

glm::mat4 ArCamera::ProjectionFor(const CameraIntrinsics& camera, glm::vec2 screen,
                                  ScreenOrientation orientation, float nearPlane, float farPlane) {
    // Rows (tu * w, tv * w, w) over OpenGL view coordinates (x, y, z), with w the distance ahead:
    // the device camera's x is view x, its y is -view y, its depth is -view z.
    const double w = camera.size.width;
    const double h = camera.size.height;
    const cv::Matx33d k(camera.fx / w, 0, -(camera.cx + 0.5) / w,   //
                        0, -camera.fy / h, -(camera.cy + 0.5) / h,  //
                        0, 0, -1);
    const Turn t = TurnFor(Effective(orientation));
    const glm::vec2 fill = FillScale(camera, screen, orientation);
    // Screen fraction, then the fill around the centre, then normalised device coordinates.
    const cv::Matx33d turn(t.m[0][0], t.m[0][1], t.offset[0], t.m[1][0], t.m[1][1], t.offset[1], 0, 0, 1);
    const cv::Matx33d grow(fill.x, 0, 0.5 - 0.5 * fill.x, 0, fill.y, 0.5 - 0.5 * fill.y, 0, 0, 1);
    const cv::Matx33d ndc(2, 0, -1, 0, 2, -1, 0, 0, 1);
    const cv::Matx33d f = ndc * grow * turn * k;

    glm::mat4 p(0.0f);
    for (int col = 0; col < 3; ++col) {
        p[col][0] = static_cast<float>(f(0, col));
        p[col][1] = static_cast<float>(f(1, col));
        p[col][3] = static_cast<float>(f(2, col));
    }
    p[2][2] = -(farPlane + nearPlane) / (farPlane - nearPlane);
    p[3][2] = -2.0f * farPlane * nearPlane / (farPlane - nearPlane);
    return p;
}

engine::GameObject* ArCamera::Create() {
    engine::GameObject* object = engine::GameObject::Create(kObjectName);
    object->SetTag(engine::Camera::kMainCameraTag);
    auto* camera = object->AddComponent<engine::Camera>();
    camera->SetNearClipPlane(kNear);
    camera->SetFarClipPlane(kFar);
    camera->SetClearFlags(engine::CameraClearFlags::SolidColor);
    camera->SetBackgroundColor(engine::Color(0.0f, 0.0f, 0.0f, 1.0f));
    engine::GameObject* plane = engine::GameObject::Create(VideoBackground::kObjectName, object);
    VideoBackground::Setup(plane);
    object->AddComponent<ArCamera>();
    return object;
}

void ArCamera::Refresh() {
    auto* camera = GetComponent<engine::Camera>();
    const CameraIntrinsics intrinsics = CameraDevice::Intrinsics();
    if (!camera || !intrinsics.IsValid()) return;
    const glm::ivec2 size = camera->TargetSize();
    camera->SetProjectionMatrix(ProjectionFor(intrinsics, glm::vec2(size), engine::Screen::Orientation(),
                                              camera->NearClipPlane(), camera->FarClipPlane()));
    if (auto* background = GetComponentInChildren<VideoBackground>(true)) {
        background->Fit(intrinsics, kBackgroundDistance);
    }
}

void ArCamera::OnEnable() {
    CameraDevice::Start();
    Refresh();
}

void ArCamera::OnDisable() {
    CameraDevice::Stop();
}

void ArCamera::LateUpdate() {
    Refresh();
}

}  // namespace platform::ar
