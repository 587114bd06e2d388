#pragma once

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "app/artrack/TrackedTarget.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/Object.h"
#include "platform/engine/Transform.h"
#include "platform/rx/Observable.h"

// On the invisible plane laid on a quiz card: every frame it projects the card's four corner
// markers and tells whether all of them lie strictly inside the on-screen rectangle "Frame",
// once at the first check and then once per change.
class CheckImageTargetBounds : public platform::engine::Behaviour {
  public:
    static constexpr const char* kFrameName = "Frame";

    platform::rx::Observable<TrackedTarget> OnOutOfBounds() const { return _outOfBounds.AsObservable(); }
    platform::rx::Observable<TrackedTarget> OnReturnInBounds() const {
        return _returnInBounds.AsObservable();
    }

    // The screen point (pixels, lower-left origin) of a world position seen by the main camera;
    // not-a-number for a point behind it.
    static glm::vec2 ToScreenPosition(glm::vec3 position);
    // True when all four markers lie strictly inside the frame; a not-a-number never does.
    bool BeyondOut() const;

    void ColorRed();
    void ColorGreen();
    void ColorBlue();

    platform::engine::Handle<platform::engine::Transform> TopLeft_PI;
    platform::engine::Handle<platform::engine::Transform> BottomLeft_PI;
    platform::engine::Handle<platform::engine::Transform> TopRight_PI;
    platform::engine::Handle<platform::engine::Transform> BottomRight_PI;

    glm::vec2 TopLeft_UI{0.0f}, BottomLeft_UI{0.0f}, TopRight_UI{0.0f}, BottomRight_UI{0.0f};
    glm::vec2 TopLeft_W_Sc{0.0f}, BottomLeft_W_Sc{0.0f}, TopRight_W_Sc{0.0f}, BottomRight_W_Sc{0.0f};

    TrackedTarget trackableBehaviour;
    int state = 0;

  protected:
    void Start() override;
    void Update() override;

  private:
    void SetColor(int r, int g, int b, int a);

    platform::rx::Subject<TrackedTarget> _outOfBounds;
    platform::rx::Subject<TrackedTarget> _returnInBounds;
    bool ready_ = false;
};
