/*
 * Puts the quiz's objects under one card and takes them away again. The parent handle is tested
 * before each use, because the card's object can go while this one is still held.
 */
#include "app/scenes/game/CardObject.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/ParticleSystem.h"

namespace zorp::Scene::Game {

CardObject::CardObject(platform::engine::Transform* parent, GameModel& gameModel)
    : gameModel(gameModel), _parent(parent) {}

CheckImageTargetBounds* CardObject::CreateTrackableObjectPlane(
    const platform::engine::Template& trackableObjectPlane) {
    if (!_parent) return nullptr;
    platform::engine::GameObject* plane = trackableObjectPlane.Instantiate(_parent.Get(), false);
    if (!plane) return nullptr;
    plane->Transform()->SetLocalScale(glm::vec3(0.1f));
    // The plane is already in the scene at this point, so a null result for a missing bounds check
    // still leaves it under the card until DestoryAll.
    return plane->GetComponentInChildren<CheckImageTargetBounds>(true);
}

void CardObject::ShowTrackedEffect(const platform::engine::Template& trackedEffect) {
    if (!_parent) return;
    platform::engine::GameObject* effect = trackedEffect.Instantiate(_parent.Get(), false);
    if (!effect) return;
    auto* particles = effect->GetComponentInChildren<platform::engine::ParticleSystem>(true);
    // The particle system's duration is the delay before destruction; with no particle system the
    // delay is 0.
    platform::engine::Object::Destroy(effect, particles ? particles->duration : 0.0f);
}

void CardObject::DestoryAll() {
    if (!_parent) return;
    for (platform::engine::Transform* child : _parent->Children()) {
        platform::engine::Object::Destroy(child->GameObject());
    }
}

}  // namespace zorp::Scene::Game
