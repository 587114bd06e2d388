#pragma once

#include <string>

#include "platform/di/Inject.h"
#include "platform/engine/Template.h"

namespace zorp::Project::Model {

// The product settings for the whole run.
class ProjectModel {
  public:
    // Filled from the project settings asset.
    struct Settings {
        std::string productNumber = "QL208";
        std::string defaultBookName = "星星果園";  // unused: the book name comes from the term "app/name"
        bool useDebugConsole = false;
        platform::engine::Template debugConsoleTemplate;
    };

    using Inject = platform::di::Ctor<const Settings&>;
    // Takes the book name from the translation of "app/name" in the language current now.
    explicit ProjectModel(const Settings& settings);

    const Settings& GetSettings() const { return settings_; }
    const std::string& ProductNumber() const { return settings_.productNumber; }
    // Fixed at construction; later language changes do not reach it.
    const std::string& DefaultBookName() const { return defaultBookName_; }
    bool UseDebugConsole() const { return settings_.useDebugConsole; }
    const platform::engine::Template& GetDebugConsoleTemplate() const {
        return settings_.debugConsoleTemplate;
    }

  private:
    Settings settings_;
    std::string defaultBookName_;
};

}  // namespace zorp::Project::Model
