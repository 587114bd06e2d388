#pragma once

#include "app/scenes/home/IClearable.h"
#include "app/scenes/home/IVisible.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/Object.h"

namespace platform::ui {
class CanvasGroup;
}

namespace zorp::Scene::Home {

// A part of the Home screen shown and hidden as a whole, through the canvas group on its object:
// hidden, it and everything under it (nested panels too) are transparent and let every touch
// through. No animation; the object stays active.
class BasePanel : public platform::engine::Behaviour, public IVisible, public IClearable {
  public:
    void Show() override;
    void Hide() override;
    void Clear() override = 0;

    bool IsShown() const;

  protected:
    void Awake() override;

  private:
    platform::ui::CanvasGroup* Group();

    platform::engine::Handle<platform::ui::CanvasGroup> _canvasGroup;
};

}  // namespace zorp::Scene::Home
