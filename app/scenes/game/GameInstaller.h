#pragma once

#include "app/artrack/DynamicDataSetLoader.h"
#include "app/scenes/game/View/FinishView.h"
#include "app/scenes/game/View/GameView.h"
#include "platform/di/Installer.h"

namespace zorp::Scene::Game {

// The Game scene's context: its model, the scene's loader and views, the presenter and the
// factory of card objects.
class GameInstaller : public platform::di::Installer {
  public:
    View::GameView* gameView = nullptr;
    View::FinishView* finishView = nullptr;
    ArTrack::DynamicDataSetLoader* dataSetLoader = nullptr;

    void InstallBindings(platform::di::Container& container) override;
};

}  // namespace zorp::Scene::Game
