/*
 * Copies the settings record and looks up the translated book name once, during construction.
 */
#include "app/core/ProjectModel.h"

#include "platform/l10n/LocalizationManager.h"

namespace zorp::Project::Model {

ProjectModel::ProjectModel(const Settings& settings)
    : settings_(settings),
      defaultBookName_(platform::l10n::LocalizationManager::GetTranslation("app/name")) {}

}  // namespace zorp::Project::Model
