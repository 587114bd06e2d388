#pragma once

#include <string>
#include <vector>

#include "app/scenes/game/GameModel.h"
#include "platform/engine/Template.h"

namespace zorp::Scene::Game {

// The "Game" scene: the AR camera, the cards' dataset loader, the quiz screen over the camera
// image with the on-screen "Frame", the finish view, and the scene context.
class GameSceneData {
  public:
    static constexpr const char* kSceneName = "Game";
    // The printed cards' size in scene units: the plane's corner markers sit on their corners.
    static constexpr float kCardWidth = 0.6f;
    static constexpr float kCardHeight = 0.9f;
    // Seconds the judged card's effect plays.
    static constexpr float kEffectSeconds = 1.0f;

    // Registers the scene with its settings read from the packaged settings file.
    static void Register();
    // Builds the scene into the scene being loaded with these settings and datasets (tests give
    // their own).
    static void Build(GameModel::Setting setting, const std::vector<std::string>& dataSets);

    // The plane laid on a card: an invisible plane of the card's size at a tenth of its scale,
    // with its four corner markers and the bounds check.
    static platform::engine::Template TrackableObjectPlane();
    static platform::engine::Template TrackedEffect();
};

}  // namespace zorp::Scene::Game
