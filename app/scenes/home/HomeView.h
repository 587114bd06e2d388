/*
 * Gives the presenter a way to raise the "NotLogin" event, and holds handles to the graph and the
 * needle, filled in while the scene is built.
 */
#pragma once

#include "platform/engine/Behaviour.h"
#include "platform/engine/Object.h"
#include "platform/ui/GraphController.h"

namespace zorp::Scene::Home::Circle {
class PointerView;
}

namespace zorp::Scene::Home {

class HomeView : public platform::engine::Behaviour {
  public:
    static constexpr const char* kNotLoginEvent = "NotLogin";

    platform::engine::Handle<platform::ui::GraphController> homeGraphController;
    platform::engine::Handle<Circle::PointerView> pointerView;

    void SendNotLoginEvent();
};

}  // namespace zorp::Scene::Home
