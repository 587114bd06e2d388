#pragma once

#include <filesystem>

#include "app/core/LockModel.h"
#include "app/core/PageModel.h"
#include "app/core/ProjectModel.h"
#include "platform/di/Installer.h"

namespace zorp::Project {

// The three settings records of the project context, read from the project settings asset
// (assets/settings/project.json) and bound as instances so that the models receive them by type.
// A file that cannot be read, or that breaks the page list's order, is reported with an error
// line and leaves every record at its initial values.
class ProjectSettingsInstaller : public platform::di::Installer {
  public:
    static constexpr const char* kFileName = "project.json";
    // The "settings" folder of the packaged assets.
    static std::filesystem::path DefaultPath();

    ProjectSettingsInstaller() : ProjectSettingsInstaller(DefaultPath()) {}
    explicit ProjectSettingsInstaller(const std::filesystem::path& file);

    void InstallBindings(platform::di::Container& container) override;

    Model::ProjectModel::Settings projectSettings;
    Model::LockModel::Settings lockSettings;
    Model::PageModel::Settings pageModelSettings;
};

}  // namespace zorp::Project
