#pragma once

#include "app/scenes/show/ShowModel.h"
#include "platform/di/Installer.h"

namespace zorp::Scene::Show {

// The Show scene's settings: the templates and one entry per colouring page with its generated
// model, sprites, sound and spoken name (in the current language), bound as the Setting record.
class ShowSettings : public platform::di::Installer {
  public:
    ShowModel::Setting Show;

    // The settings as the scene uses them, from the book's Show content.
    static ShowModel::Setting Load();
    void InstallBindings(platform::di::Container& container) override;
};

}  // namespace zorp::Scene::Show
