#pragma once

#include <string>
#include <vector>

#include "app/artrack/DynamicDataSetLoader.h"
#include "app/core/AsyncProcessor.h"
#include "app/scenes/game/CardObject.h"
#include "app/scenes/game/GameModel.h"
#include "app/scenes/game/View/FinishView.h"
#include "app/scenes/game/View/GameView.h"
#include "platform/async/Routine.h"
#include "platform/di/IDisposable.h"
#include "platform/di/IInitializable.h"
#include "platform/di/Inject.h"
#include "platform/di/SignalBus.h"
#include "platform/engine/Lifetime.h"
#include "platform/rx/Disposable.h"

namespace zorp::Scene::Game {

// The card quiz: levels in a random order; a card whose plane leaves "Frame" is judged with an
// effect at once and the verdict 2 s later; after the last right answer the finish view shows
// 3 s later with the camera stopped, and "again" starts over in a new order.
//
// Its waits run on the app-lifetime processor, so they are stopped here: both when the scene
// goes, a pending judgement when another one starts, and an answered level is not judged again.
class GamePresenter : public platform::di::IInitializable, public platform::di::IDisposable {
  public:
    static constexpr const char* TRACKABLE_OBJECT_TYPE = "card";
    static constexpr double kJudgeSeconds = 2.0;
    static constexpr double kFinishSeconds = 3.0;

    using Inject =
        platform::di::Ctor<platform::di::SignalBus&, ArTrack::DynamicDataSetLoader&, View::GameView&,
                           View::FinishView&, CardObject::Factory&, GameModel&, Project::AsyncProcessor&>;
    GamePresenter(platform::di::SignalBus& signal, ArTrack::DynamicDataSetLoader& dataSetLoader,
                  View::GameView& gameView, View::FinishView& finishView,
                  CardObject::Factory& cardObjectFactory, GameModel& gameModel,
                  Project::AsyncProcessor& asyncProcessor);

    void Initialize() override;
    void Dispose() override;

    // True when the current level is the last one.
    bool CheckFinished() const;

    // Read by tests and tools: the play order and where the quiz stands.
    const std::vector<int>& Levels() const { return levels; }
    int CurrentLevel() const { return _currentLevel; }
    bool Answered() const { return _result; }
    const std::string& UserAnswer() const { return _userAnswer; }

  private:
    void OnDataSetsLoaded();
    void ResetGame();
    void InitLevel(int quizIndex);
    void NextLevel();
    void CardFound(platform::engine::Transform* target, const std::string& name);
    void CardLost(const std::string& name);
    void Judge(const std::string& cardName);
    void InBounds();
    void CancelJudgement();
    void StartFinish();

    platform::di::SignalBus& _signal;
    platform::rx::CompositeDisposable _disposables;
    ArTrack::DynamicDataSetLoader& _dataSetLoader;
    View::GameView& gameView;
    View::FinishView& finishView;
    CardObject::Factory& cardObjectFactory;
    GameModel& gameModel;
    Project::AsyncProcessor& asyncProcessor;

    std::vector<int> levels;
    int _totallevels = 0;
    int _currentLevel = 0;
    std::string _answer;
    std::string _userAnswer;
    bool _result = false;
    platform::async::RoutineHandle _waitForSeconds;
    platform::async::RoutineHandle _finish;
    platform::engine::Lifetime _lifetime;
};

}  // namespace zorp::Scene::Game
