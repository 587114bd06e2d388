#pragma once

namespace platform::engine {

// Implemented by components that want to hear about the renders of the camera on their object.
// The camera calls them when they are enabled on an active object:
//   OnPreRender   before each render of that camera (after the global pre-render callbacks);
//   OnPostRender  after it.
class CameraCallbacks {
public:
    virtual ~CameraCallbacks() = default;
    virtual void OnPreRender() {}
    virtual void OnPostRender() {}
};

}  // namespace platform::engine
