#pragma once

#include "app/scenes/game/CheckImageTargetBounds.h"
#include "app/scenes/game/GameModel.h"
#include "platform/di/Factory.h"
#include "platform/di/Inject.h"
#include "platform/engine/Object.h"
#include "platform/engine/Template.h"
#include "platform/engine/Transform.h"

namespace zorp::Scene::Game {

// One card held in view: what the quiz puts under the card's target (its plane and effects).
class CardObject {
  public:
    class Factory : public platform::di::Factory<CardObject, platform::engine::Transform*> {
      public:
        using platform::di::Factory<CardObject, platform::engine::Transform*>::Factory;
    };

    using Inject = platform::di::Ctor<GameModel&>;
    CardObject(platform::engine::Transform* parent, GameModel& gameModel);

    // The plane as a child of the card at a tenth of the template's scale; null when the card's
    // object is gone or the template makes no bounds check.
    CheckImageTargetBounds* CreateTrackableObjectPlane(
        const platform::engine::Template& trackableObjectPlane);
    // The effect on the card, destroyed once its particle system has finished emitting.
    void ShowTrackedEffect(const platform::engine::Template& trackedEffect);
    // Destroys everything under the card's target.
    void DestoryAll();

  private:
    [[maybe_unused]] GameModel& gameModel;  // the quiz reads nothing of it here
    platform::engine::Handle<platform::engine::Transform> _parent;
};

}  // namespace zorp::Scene::Game
