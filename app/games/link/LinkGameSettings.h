#pragma once

#include <filesystem>

#include "app/games/link/LinkGameModel.h"
#include "platform/di/Installer.h"

// The link game's settings asset: "settings/link-game.json" under the packaged assets, whose
// "linkGame" record lists the items (id, text, picture path, voice clip name).
class LinkGameSettings : public platform::di::Installer {
  public:
    static constexpr const char* kFileName = "link-game.json";
    static std::filesystem::path DefaultPath();
    // A missing or malformed file gives an error line and no items (the game then does not start).
    // The line template is the scene's and is set by its builder.
    static LinkGameModel::Setting Load(const std::filesystem::path& file);

    LinkGameModel::Setting LinkGame;

    void InstallBindings(platform::di::Container& container) override;
};
