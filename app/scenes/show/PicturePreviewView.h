#pragma once

#include "platform/engine/Behaviour.h"
#include "platform/engine/Object.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/UIView.h"

namespace zorp::scene::show::view {

// The preview of a taken picture with its no and yes buttons; the presenter drives it.
class PicturePreviewView : public platform::engine::Behaviour {
  public:
    platform::engine::Handle<platform::ui::UIView> uiView;
    platform::engine::Handle<platform::ui::Button> noButton;
    platform::engine::Handle<platform::ui::Button> yesButton;
    platform::engine::Handle<platform::ui::Image> pictureImage;
};

}  // namespace zorp::scene::show::view
