/*
 * Each frame it copies the parent's depth into the camera's orthographic size, skipping without
 * camera or parent.
 */
#include "app/artrack/SetAutoOrthographicSize.h"

#include "platform/engine/Camera.h"
#include "platform/engine/Transform.h"

void SetAutoOrthographicSize::Update() {
    auto* camera = GetComponent<platform::engine::Camera>();
    auto* parent = Transform()->Parent();
    if (camera && parent) camera->SetOrthographicSize(parent->LocalScale().z * 5.0f);
}
