/*
 * Wires the Game scene's objects together. The loader and both views are existing scene objects,
 * so their pointers must be set before InstallBindings runs; the container makes the model,
 * presenter and card factory, one of each.
 */
#include "app/scenes/game/GameInstaller.h"

#include "app/scenes/game/CardObject.h"
#include "app/scenes/game/GameModel.h"
#include "app/scenes/game/Presenter/GamePresenter.h"
#include "platform/di/Container.h"

namespace zorp::Scene::Game {

void GameInstaller::InstallBindings(platform::di::Container& container) {
    container.Bind<GameModel>().AsSingle();
    container.Bind<ArTrack::DynamicDataSetLoader>().FromInstance(dataSetLoader);
    container.BindInterfacesAndSelfTo<GamePresenter>().AsSingle();
    container.Bind<View::GameView>().FromInstance(gameView);
    container.Bind<View::FinishView>().FromInstance(finishView);
    container.Bind<CardObject::Factory>().AsSingle();
}

}  // namespace zorp::Scene::Game
