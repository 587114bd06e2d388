/*
 * Runs the card quiz from the loaded datasets to the finish view. When the loader reports, the
 * card handlers are subscribed and ResetGame draws an order and opens the first level. CardFound
 * notes the card's name and lays a plane on it; that plane's bounds events lead to Judge, which
 * starts a delayed verdict, or to InBounds, which withdraws it. These paths share _userAnswer,
 * _result and the two routine handles: a right verdict sets _result, which locks the level until
 * InitLevel clears it.
 */
#include "app/scenes/game/Presenter/GamePresenter.h"

#include <functional>
#include <memory>
#include <utility>

#include "app/artrack/ArTrackHelper.h"
#include "app/core/ChangeSceneSignal.h"
#include "app/core/DebugerColor.h"
#include "app/helpers/RandomOrder.h"
#include "platform/async/Waits.h"
#include "platform/engine/Log.h"
#include "platform/rx/Operators.h"

namespace zorp::Scene::Game {

using platform::engine::Log;

namespace {

// The callback is taken by value so that the coroutine frame owns it during the wait, when the
// caller's temporary is long gone.
platform::async::Routine After(double seconds, std::function<void()> then) {
    co_await platform::async::Delay(seconds);
    then();
}

}  // namespace

GamePresenter::GamePresenter(platform::di::SignalBus& signal, ArTrack::DynamicDataSetLoader& dataSetLoader,
                             View::GameView& gameView, View::FinishView& finishView,
                             CardObject::Factory& cardObjectFactory, GameModel& gameModel,
                             Project::AsyncProcessor& asyncProcessor)
    : _signal(signal),
      _dataSetLoader(dataSetLoader),
      gameView(gameView),
      finishView(finishView),
      cardObjectFactory(cardObjectFactory),
      gameModel(gameModel),
      asyncProcessor(asyncProcessor) {}

void GamePresenter::Initialize() {
    gameView.OnLoadScene()
        .Subscribe(
            [this](const std::string& scene) { _signal.Fire(Project::Signal::ChangeSceneSignal{scene}); })
        .AddTo(_disposables);
    _dataSetLoader.OnInitialized()
        .Subscribe([this](platform::rx::Unit) {
            Log::Info("DynamicDataSetLoader.Initialized");
            OnDataSetsLoaded();
        })
        .AddTo(_disposables);
}

void GamePresenter::OnDataSetsLoaded() {
    // Returning before any subscription leaves cards and buttons without effect, and keeps
    // ResetGame from reading levels[0] of an empty order.
    if (gameModel.setting.QuizList.empty()) {
        Log::Error("GamePresenter: the quiz list is empty; the quiz does not start");
        return;
    }
    for (TrackableEventHandler* handler : _dataSetLoader.targets) {
        if (!handler) continue;
        handler->OnTargetTrackingFound()
            .Subscribe([this](const TrackedTarget& target) { CardFound(target.Transform(), target.Name()); })
            .AddTo(_disposables);
        handler->OnTargetTrackingLost()
            .Subscribe([this](const TrackedTarget& target) { CardLost(target.Name()); })
            .AddTo(_disposables);
    }
    gameView.OnNextLevel().Subscribe([this](platform::rx::Unit) { NextLevel(); }).AddTo(_disposables);
    finishView.OnResetGame()
        .Subscribe([this](platform::rx::Unit) {
            ResetGame();
            finishView.Hide();
            ArTrack::ArTrackHelper::StartCameraDevice();
        })
        .AddTo(_disposables);
    ResetGame();
}

// Needs a quiz list that is not empty. Both waits are stopped first, or a verdict or finish view
// of the old round could still appear in the new one.
void GamePresenter::ResetGame() {
    CancelJudgement();
    _finish.Stop();
    _currentLevel = 0;
    _totallevels = static_cast<int>(gameModel.setting.QuizList.size());
    levels = Project::Helper::RandomOrder::Indices(_totallevels);
    InitLevel(levels[0]);
}

// The argument is a position in QuizList, not the level number: with levels {2, 0, 1},
// _currentLevel 1 opens quiz 0.
void GamePresenter::InitLevel(int quizIndex) {
    const GameModel::Setting::Quiz& quiz = gameModel.setting.QuizList[static_cast<std::size_t>(quizIndex)];
    _answer = quiz.Answer;
    _result = false;
    _userAnswer.clear();
    gameView.Init(quiz.Question, quiz.Sound, quiz.Image);
}

void GamePresenter::NextLevel() {
    // Keeps the index inside levels: with three levels and _currentLevel 2, 3 >= 3 returns and the
    // last level stays open.
    if (_currentLevel + 1 >= static_cast<int>(levels.size())) return;
    ++_currentLevel;
    InitLevel(levels[static_cast<std::size_t>(_currentLevel)]);
}

bool GamePresenter::CheckFinished() const {
    return _currentLevel + 1 == _totallevels;
}

void GamePresenter::CardFound(platform::engine::Transform* target, const std::string& name) {
    if (name.find(TRACKABLE_OBJECT_TYPE) == std::string::npos) return;
    // Set before the early returns below, so a card that already has its object still becomes the
    // answer when it is found again.
    _userAnswer = name;
    if (_result) return;
    // One card object per name: a second one would bring a second plane, and its events would
    // judge the card twice.
    if (gameModel.CardObjectList.ContainsKey(name)) return;
    if (!target) return;

    std::shared_ptr<CardObject> card = cardObjectFactory.Create(target);
    gameModel.CardObjectList.Add(name, card);
    CheckImageTargetBounds* plane = card->CreateTrackableObjectPlane(gameModel.setting.TrackableObjectPlane);
    if (!plane) {
        Log::Error("GamePresenter: the card plane template has no bounds check; \"" + name +
                   "\" is not judged");
        return;
    }
    // Both end with the plane's object, which goes with the card.
    const platform::engine::GameObject& planeObject = *plane->GameObject();
    (plane->OnOutOfBounds() | platform::rx::TakeWhileAlive(planeObject))
        .Subscribe([this, name](const TrackedTarget&) { Judge(name); })
        .AddTo(_disposables);
    (plane->OnReturnInBounds() | platform::rx::TakeWhileAlive(planeObject))
        .Subscribe([this](const TrackedTarget&) { InBounds(); })
        .AddTo(_disposables);
}

void GamePresenter::Judge(const std::string& cardName) {
    // An answered level stays answered: judging it again could only turn it wrong and stuck.
    if (_result) return;
    std::shared_ptr<CardObject> card;
    if (gameModel.CardObjectList.TryGetValue(cardName, card) && card) {
        card->ShowTrackedEffect(gameModel.setting.TrackedEffect);
    }
    // The verdict is about the card found last, whichever plane left the frame.
    const bool right = _answer == _userAnswer;
    // Both flags are fixed here and captured by value, so a card found during the two seconds
    // changes _userAnswer but not this verdict.
    const bool last = _currentLevel + 1 == _totallevels;
    // Only the newest judgement may speak: an earlier one would give a stale verdict.
    CancelJudgement();
    _waitForSeconds = platform::async::StartRoutine(asyncProcessor,
                                                    After(kJudgeSeconds, _lifetime.Guard([this, right, last] {
                                                        if (right) {
                                                            // The level is locked only when the verdict is
                                                            // spoken. Until then, bringing the plane back or
                                                            // losing a card can still cancel it.
                                                            _result = true;
                                                            gameView.ShowRightFeedback();
                                                            if (last) {
                                                                StartFinish();
                                                            } else {
                                                                gameView.ShowNextButton();
                                                            }
                                                        } else {
                                                            gameView.ShowWrongFeedback();
                                                            gameView.HideNextButton();
                                                        }
                                                    })));
}

// A plane that returns within the two seconds withdraws the pending verdict. After a wrong verdict
// it clears the feedback, and leaving the frame again starts a new judgement.
void GamePresenter::InBounds() {
    if (_result) return;
    CancelJudgement();
    gameView.HideFeedback();
}

void GamePresenter::CardLost(const std::string& name) {
    if (name.find(TRACKABLE_OBJECT_TYPE) == std::string::npos) return;
    std::shared_ptr<CardObject> card;
    if (gameModel.CardObjectList.TryGetValue(name, card)) {
        // The local shared pointer keeps the card alive through its own clean-up; removing the
        // name afterwards lets CardFound build a new object when the card comes back.
        if (card) card->DestoryAll();
        gameModel.CardObjectList.Remove(name);
    }
    _userAnswer.clear();
    // Once the level is answered right, taking the card away must not remove the feedback.
    if (!_result) {
        CancelJudgement();
        gameView.HideFeedback();
    }
}

// Also called when no wait is running, as in the first ResetGame, where the handle is still empty.
void GamePresenter::CancelJudgement() {
    _waitForSeconds.Stop();
    _waitForSeconds = {};
}

// The wait starts at the verdict, not at the judgement: a plane leaving at 0 s gives the verdict
// at 2 s and the finish view at 5 s. The camera stopped here is started again by the OnResetGame
// subscription.
void GamePresenter::StartFinish() {
    _finish.Stop();
    _finish = platform::async::StartRoutine(asyncProcessor, After(kFinishSeconds, _lifetime.Guard([this] {
                                                finishView.Show();
                                                ArTrack::ArTrackHelper::StopCameraDevice();
                                            })));
}

void GamePresenter::Dispose() {
    DebugerColor::Log(DebugerColor::DISPOSE, *this, "Dispose");
    // The processor outlives the scene: nothing of this quiz may run on in the next one.
    CancelJudgement();
    _finish.Stop();
    _lifetime.End();
    _disposables.Dispose();
    levels.clear();
}

}  // namespace zorp::Scene::Game
