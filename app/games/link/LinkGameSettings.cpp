/*
 * Reads the link game's items from a JSON file and binds them for injection. Load does not let a
 * failure out: it logs the error and returns an empty list, which the presenter's item count check
 * then refuses. The line template is not part of the file and stays unset here.
 */
#include "app/games/link/LinkGameSettings.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "app/games/GameAssets.h"
#include "platform/di/Container.h"
#include "platform/engine/Application.h"
#include "platform/engine/Log.h"

std::filesystem::path LinkGameSettings::DefaultPath() {
    return std::filesystem::path(platform::engine::Application::StreamingAssetsPath()) / "settings" /
           kFileName;
}

LinkGameModel::Setting LinkGameSettings::Load(const std::filesystem::path& file) {
    LinkGameModel::Setting setting;
    try {
        std::ifstream in(file, std::ios::binary);
        if (!in) throw std::runtime_error("cannot be opened");
        const nlohmann::json settings = nlohmann::json::parse(in);
        for (const nlohmann::json& entry : settings.at("linkGame").at("items")) {
            LinkGameModel::Setting::Item item;
            // The id is required and throws when missing, while the other fields fall back to an
            // empty string.
            item.Id = entry.at("id").get<std::string>();
            item.Text = entry.value("text", std::string());
            item.Animal = zorp::Games::GameAssets::LoadSprite(entry.value("animal", std::string()));
            item.Sound = zorp::Games::GameAssets::LoadClip(entry.value("sound", std::string()));
            setting.Items.push_back(std::move(item));
        }
    } catch (const std::exception& error) {
        platform::engine::Log::Error("LinkGameSettings: " + file.string() + ": " + error.what());
        // Entries read before the error are dropped too, so a half-read list is never played.
        setting.Items.clear();
    }
    return setting;
}

void LinkGameSettings::InstallBindings(platform::di::Container& container) {
    container.BindInstance(LinkGame);
}
