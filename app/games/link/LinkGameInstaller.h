#pragma once

#include "app/games/link/LinkGameButtonGroup.h"
#include "app/games/link/LinkGameFeedback.h"
#include "app/games/link/LinkGameLineDrawer.h"
#include "app/games/link/LinkGameView.h"
#include "platform/di/Installer.h"

// The link game's part of a scene context: its model, its presenter and its view.
class LinkGameInstaller : public platform::di::Installer {
  public:
    LinkGameView* linkGameView = nullptr;

    void InstallBindings(platform::di::Container& container) override;
};

// What the scene data binds for the link game: the feedback, the line drawer and the two columns
// (the main one with the id "cloud", the sub one with "animal").
class LinkGameSceneBindings : public platform::di::Installer {
  public:
    LinkGameFeedback* feedback = nullptr;
    LinkGameLineDrawer* lineDrawer = nullptr;
    LinkGameButtonGroup* mainGroup = nullptr;
    LinkGameButtonGroup* subGroup = nullptr;

    void InstallBindings(platform::di::Container& container) override;
};
