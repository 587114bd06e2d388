/*
 * Passes the presenter's call on as a named game event.
 */
#include "app/scenes/home/HomeView.h"

#include "platform/ui/GameEventMessage.h"

namespace zorp::Scene::Home {

void HomeView::SendNotLoginEvent() {
    platform::ui::GameEventMessage::SendEvent(kNotLoginEvent);
}

}  // namespace zorp::Scene::Home
