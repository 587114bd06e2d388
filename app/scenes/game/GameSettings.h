#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "app/scenes/game/GameModel.h"
#include "platform/di/Installer.h"

namespace zorp::Scene::Game {

// The quiz's settings asset: "settings/game.json" under the packaged assets, whose "game" record
// holds the dataset names and the quiz list (term key, answer, type, picture path, clip name).
class GameSettings : public platform::di::Installer {
  public:
    static constexpr const char* kFileName = "game.json";
    static std::filesystem::path DefaultPath();

    // The record of that file; a missing or malformed file gives an error line and no quizzes.
    // The templates are the scene's and are set by its builder.
    static GameModel::Setting Load(const std::filesystem::path& file,
                                   std::vector<std::string>* dataSets = nullptr);

    GameModel::Setting Game;

    void InstallBindings(platform::di::Container& container) override;
};

}  // namespace zorp::Scene::Game
