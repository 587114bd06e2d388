/*
 * Checks the settings loaders of the quiz and the link game, first on the packaged JSON files and
 * then on broken ones written to a temporary folder. The packaged quizzes are compared with the
 * book's own card list, so the two files cannot drift apart unnoticed. For broken input the
 * loaders must return an empty list rather than throw.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "app/games/link/LinkGameSettings.h"
#include "app/scenes/game/GameSettings.h"
#include "platform/engine/Application.h"
#include "tests/support/FrameDriver.h"

namespace {

namespace fs = std::filesystem;
using zorp::Scene::Game::GameSettings;

const fs::path kAssets = fs::path(STARORCHARD_SOURCE_DIR) / "assets";

class GameSettingsTest : public testsupport::FrameTest {};

TEST_F(GameSettingsTest, SixQuizzesAnsweredByTheBooksCardsEachOnce) {
    std::vector<std::string> dataSets;
    // Load also fills in the names of the data sets the game uses, which narrow down the cards
    // below.
    const auto setting = GameSettings::Load(kAssets / "settings" / "game.json", &dataSets);
    ASSERT_EQ(setting.QuizList.size(), 6u);
    std::ifstream in(kAssets / "book" / "book.json");
    const auto book = nlohmann::json::parse(in);
    std::set<std::string> cards;
    for (const auto& d : book.at("datasets")) {
        // Cards of other data sets are left out, so an answer that is in the book but not in the
        // quiz's data sets fails.
        if (std::find(dataSets.begin(), dataSets.end(), d.at("name").get<std::string>()) == dataSets.end())
            continue;
        for (const auto& t : d.at("targets")) cards.insert(t.get<std::string>());
    }
    std::set<std::string> answers;
    for (const auto& quiz : setting.QuizList) {
        EXPECT_TRUE(cards.count(quiz.Answer)) << quiz.Answer << " is a card of the quiz's datasets";
        EXPECT_NE(quiz.Answer.find("card"), std::string::npos);
        answers.insert(quiz.Answer);
    }
    // A set drops duplicates, so six entries from six quizzes mean that no card answers two.
    EXPECT_EQ(answers.size(), 6u);
}

TEST_F(GameSettingsTest, TheLinkGameHasSixItemsWithDistinctIds) {
    const auto setting = LinkGameSettings::Load(kAssets / "settings" / "link-game.json");
    ASSERT_EQ(setting.Items.size(), 6u);
    std::set<std::string> ids;
    for (const auto& item : setting.Items) ids.insert(item.Id);
    EXPECT_EQ(ids.size(), 6u);
}

struct BadFile {
    const char* name;
    const char* text;
};

TEST_F(GameSettingsTest, ABadFileIsAnErrorAndNoQuizzesOrItems) {
    testsupport::TempDir dir;
    // The texts fail at different stages: the first does not parse, the second parses but has no
    // game record, and the third has one quiz of an unknown type.
    for (const BadFile& bad :
         {BadFile{"NotJson", "{"}, BadFile{"NoRecord", "{}"},
          BadFile{
              "UnknownType",
              R"({"game": {"quizList": [{"question": "q", "answer": "card01-apple", "type": "Video"}]}})"}}) {
        // The stream is a temporary, closed at the end of the statement, so the file is complete
        // before Load reads it.
        std::ofstream(dir.File("bad.json")) << bad.text;
        log.Clear();
        EXPECT_TRUE(GameSettings::Load(dir.File("bad.json")).QuizList.empty()) << bad.name;
        EXPECT_TRUE(log.Contains(platform::engine::LogLevel::Error, "GameSettings")) << bad.name;
        EXPECT_TRUE(LinkGameSettings::Load(dir.File("bad.json")).Items.empty()) << bad.name;
    }
    EXPECT_TRUE(GameSettings::Load(dir.File("missing.json")).QuizList.empty());
}

TEST_F(GameSettingsTest, PicturePathsStayInsideTheAssets) {
    testsupport::TempDir dir;
    // The assets folder lies one level down, so a path starting with ../ leaves it.
    platform::engine::Application::SetStreamingAssetsPath((dir.Path() / "packaged").string());
    std::ofstream(dir.File("game.json"))
        << R"({"game": {"quizList": [{"question": "q", "answer": "card01-apple", "image": "../secret.png", "sound": "../x"}]}})";
    const auto setting = GameSettings::Load(dir.File("game.json"));
    // A bad path costs the quiz its picture or sound, not its place in the list.
    ASSERT_EQ(setting.QuizList.size(), 1u);
    EXPECT_EQ(setting.QuizList[0].Image, nullptr);
    EXPECT_EQ(setting.QuizList[0].Sound, nullptr);
    EXPECT_TRUE(log.Contains("is not inside the assets"));
    EXPECT_TRUE(log.Contains("is not a plain name"));
}

}  // namespace
