#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/scenes/game/GameModel.h"
#include "app/scenes/game/Presenter/GamePresenter.h"
#include "app/scenes/game/View/FinishView.h"
#include "app/scenes/game/View/GameView.h"
#include "platform/ar/SyntheticCamera.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/testing/UiTester.h"
#include "tests/support/FrameDriver.h"

namespace quiztest {

// The Game scene as the app builds it, with the card dataset made from the book's prints, the
// project context around it, the Home scene as an empty AR scene of its own, and a synthetic
// camera whose shot the test sets. Seeds of the random orders come from `seeds` in turn.
class QuizFixture : public testsupport::FrameTest {
  public:
    static constexpr const char* kDataSet = "QuizCards";
    static constexpr const char* kApple = "card01-apple";
    static constexpr const char* kBall = "card02-ball";
    static constexpr const char* kCar = "card03-car";
    static constexpr const char* kMarker = "game01-link";

    // The sheet of a card where the camera sees it wholly inside the frame, or across its edge.
    platform::ar::SyntheticTarget Inside(const std::string& card) const;
    platform::ar::SyntheticTarget Across(const std::string& card) const;
    platform::ar::SyntheticTarget AcrossTop(const std::string& card) const;

  protected:
    static constexpr double kStep = 1.0 / 30.0;
    void SetUp() override;
    void TearDown() override;

    static zorp::Scene::Game::GameModel::Setting::Quiz Quiz(const std::string& answer);
    // Loads the Game scene with these quizzes; with `camera` the synthetic camera feeds the tracker,
    // else targets change only as the test tells them (Show/Hide).
    void Open(std::vector<zorp::Scene::Game::GameModel::Setting::Quiz> quizzes, bool camera = true);

    void SetShot(std::vector<platform::ar::SyntheticTarget> sheets) { shot_->targets = std::move(sheets); }

    // Without the camera: a target found at a pose (inside or across the frame), or lost.
    void Find(const std::string& name, bool inside);
    void Lose(const std::string& name);

    void Run(double seconds) { Seconds(seconds, kStep); }
    void Step(int frames = 1) { Frames(frames, kStep); }

    zorp::Scene::Game::GamePresenter& Presenter() const;
    zorp::Scene::Game::View::GameView& View() const;
    zorp::Scene::Game::View::FinishView& Finish() const;
    static platform::engine::GameObject* TargetObject(const std::string& name);
    // Shown means grown to at least most of its size.
    static bool Shown(const std::string& objectName);
    static bool CameraOn();
    int PlanesUnder(const std::string& name) const;
    int EffectsUnder(const std::string& name) const;

    std::vector<std::uint32_t> seeds{1};
    std::size_t seedCalls = 0;
    std::vector<std::string> sceneChanges;
    platform::ui::testing::UiTester ui{kStep};

  private:
    std::shared_ptr<platform::ar::SyntheticShot> shot_ = std::make_shared<platform::ar::SyntheticShot>();
};

}  // namespace quiztest
