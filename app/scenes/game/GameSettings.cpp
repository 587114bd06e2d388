/*
 * Turns a JSON file into a GameModel::Setting and binds the Game record in the container. Load
 * does its reading inside one try block, so an error in any quiz entry, even the last, ends as a
 * log line and an empty quiz list and not as an exception or half a quiz. GamePresenter takes an
 * empty list as the sign not to start.
 */
#include "app/scenes/game/GameSettings.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "app/games/GameAssets.h"
#include "platform/di/Container.h"
#include "platform/engine/Application.h"
#include "platform/engine/Log.h"

namespace zorp::Scene::Game {
namespace {

using nlohmann::json;
using QuizType = GameModel::Setting::QuizType;

QuizType TypeOf(const std::string& name) {
    if (name == "Normal") return QuizType::Normal;
    if (name == "Sound") return QuizType::Sound;
    if (name == "Image") return QuizType::Image;
    throw std::runtime_error("unknown quiz type \"" + name + "\"");
}

// An absent member reads as an empty string. A member that is there but is not a string, null
// included, throws and so costs the whole quiz list.
std::string Text(const json& record, const char* member) {
    const auto it = record.find(member);
    return it == record.end() ? std::string() : it->get<std::string>();
}

}  // namespace

std::filesystem::path GameSettings::DefaultPath() {
    return std::filesystem::path(platform::engine::Application::StreamingAssetsPath()) / "settings" /
           kFileName;
}

GameModel::Setting GameSettings::Load(const std::filesystem::path& file, std::vector<std::string>* dataSets) {
    GameModel::Setting setting;
    try {
        std::ifstream in(file, std::ios::binary);
        if (!in) throw std::runtime_error("cannot be opened");
        const json settings = json::parse(in);
        const json& game = settings.at("game");
        if (const auto it = game.find("datasetName"); it != game.end())
            setting.DatasetName = it->get<std::string>();
        // The names are stored before the quizzes are read, so they survive a bad quiz entry. If
        // the file cannot be opened or parsed, the caller's vector keeps its old content.
        if (dataSets) {
            dataSets->clear();
            if (const auto it = game.find("dataSets"); it != game.end()) {
                *dataSets = it->get<std::vector<std::string>>();
            }
        }
        for (const json& entry : game.at("quizList")) {
            GameModel::Setting::Quiz quiz;
            quiz.Question = entry.at("question").get<std::string>();
            quiz.Answer = entry.at("answer").get<std::string>();
            // Absent and empty both count as Normal; other text must match exactly, so "sound" in
            // lower case throws.
            quiz.Type = TypeOf(Text(entry, "type").empty() ? "Normal" : Text(entry, "type"));
            quiz.Image = Games::GameAssets::LoadSprite(Text(entry, "image"));
            quiz.Sound = Games::GameAssets::LoadClip(Text(entry, "sound"));
            setting.QuizList.push_back(std::move(quiz));
        }
    } catch (const std::exception& error) {
        platform::engine::Log::Error("GameSettings: " + file.string() + ": " + error.what());
        setting.QuizList.clear();
    }
    return setting;
}

void GameSettings::InstallBindings(platform::di::Container& container) {
    container.BindInstance(Game);
}

}  // namespace zorp::Scene::Game
