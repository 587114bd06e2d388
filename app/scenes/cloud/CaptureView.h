#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <glm/vec2.hpp>

#include "platform/async/Routine.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/Object.h"
#include "platform/engine/Texture2D.h"
#include "platform/engine/Transform.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIView.h"

namespace zorp::Scene::Cloud::view {

// One page of the book with its model, and the buttons that make or skip its picture. Child k of
// `pageContainer` (and of `modelContainer`) belongs to page k + 1.
class CaptureView : public platform::engine::Behaviour {
  public:
    using TextureCallback = std::function<void(std::shared_ptr<platform::engine::Texture2D>)>;

    // Screen pixels, origin at the lower-left corner.
    struct PixelRect {
        int x = 0;
        int y = 0;
        int width = 0;
        int height = 0;
        bool operator==(const PixelRect&) const = default;
    };

    platform::engine::Handle<platform::ui::UIView> uiView;
    platform::engine::Handle<platform::ui::UIButton> submitButton;
    platform::engine::Handle<platform::ui::UIButton> cancelButton;
    platform::engine::Handle<platform::ui::Image> rawImage;  // nothing reads or sets it
    platform::engine::Handle<platform::engine::Transform> pageContainer;
    platform::engine::Handle<platform::engine::Transform> modelContainer;

    int currentIndex = 0;  // the page being captured; 0 until the first is opened

    void TogglePage(int index);
    void ToggleModel(int index);

    // At the end of this frame, reads the screen over the active page into a new RGB24 texture
    // and hands it to `callback`. Without an active page, or when the page lies wholly off the
    // screen, nothing is read and `callback` is not called (logged).
    void GetBackgroundTexture(TextureCallback callback);

    // The pixels to read for a page whose upper-left and lower-right corners are at these screen
    // points: each value rounded to the nearest integer (halves to even), then clipped to the
    // screen. Empty (nullopt) when nothing of it is on the screen.
    static std::optional<PixelRect> ReadRect(glm::vec2 upperLeft, glm::vec2 lowerRight, int screenWidth,
                                             int screenHeight);

  protected:
    void Start() override;

  private:
    platform::async::Routine TakeBackgroundTexture(TextureCallback callback);
    platform::ui::Canvas* FindCanvas();

    platform::engine::Handle<platform::ui::Canvas> _canvas;
    platform::engine::Handle<platform::ui::RectTransform> _rectTransform;
};

}  // namespace zorp::Scene::Cloud::view
