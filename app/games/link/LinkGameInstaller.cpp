/*
 * Registers the link game's objects with the container; the pointers bound as instances must be
 * set before InstallBindings runs.
 */
#include "app/games/link/LinkGameInstaller.h"

#include "app/games/link/LinkGameModel.h"
#include "app/games/link/LinkGamePresenter.h"
#include "platform/di/Container.h"

void LinkGameInstaller::InstallBindings(platform::di::Container& container) {
    container.Bind<LinkGameModel>().AsSingle();
    container.BindInterfacesAndSelfTo<LinkGamePresenter>().AsSingle();
    container.Bind<LinkGameView>().FromInstance(linkGameView);
}

void LinkGameSceneBindings::InstallBindings(platform::di::Container& container) {
    container.Bind<LinkGameFeedback>().FromInstance(feedback);
    container.Bind<LinkGameLineDrawer>().FromInstance(lineDrawer);
    // Both columns have the same type, so the id is what tells them apart when they are injected.
    container.Bind<LinkGameButtonGroup>().WithId(LinkGamePresenter::kMainGroupId).FromInstance(mainGroup);
    container.Bind<LinkGameButtonGroup>().WithId(LinkGamePresenter::kSubGroupId).FromInstance(subGroup);
}
