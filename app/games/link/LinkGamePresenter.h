#pragma once

#include <vector>

#include "app/games/link/LinkGameButtonGroup.h"
#include "app/games/link/LinkGameFeedback.h"
#include "app/games/link/LinkGameLineDrawer.h"
#include "app/games/link/LinkGameModel.h"
#include "app/games/link/LinkGameView.h"
#include "platform/di/Container.h"
#include "platform/di/IDisposable.h"
#include "platform/di/IInitializable.h"
#include "platform/rx/Disposable.h"
#include "platform/rx/Observable.h"

// The link game over the Show scene: two columns of the same four items in different orders;
// one button picked in each is linked by a line; with all four linked the check judges them.
// The Show scene opens it (tracker stopped, GameStart(true), PlayBGM); its close button hides
// it, stops the music and starts the tracker again.
class LinkGamePresenter : public platform::di::IInitializable, public platform::di::IDisposable {
  public:
    static constexpr int MAX_ITEM = 4;
    static constexpr const char* kMainGroupId = "cloud";
    static constexpr const char* kSubGroupId = "animal";

    void InjectFields(platform::di::Container& container);

    void Initialize() override;
    void Dispose() override;

    // Starts a game; with `shuffle` four new items are dealt first. False (with an error line)
    // when the settings or groups cannot make a game; nothing is shown then.
    bool GameStart(bool shuffle);
    void PlayBGM();

    // The items of the current deal in the main and the sub column's order.
    const std::vector<LinkGameModel::Setting::Item>& MainItems() const { return mainItems_; }
    const std::vector<LinkGameModel::Setting::Item>& SubItems() const { return subItems_; }
    bool Playing() const { return static_cast<bool>(linkedStream); }

  private:
    void GameStream();
    void ShuffleItem();
    void GameOver();
    void Link(const std::string& pair);
    void EndGameStreams();
    bool CanPlay() const;

    LinkGameModel* linkGameModel = nullptr;
    LinkGameView* linkGameView = nullptr;
    LinkGameFeedback* feedback = nullptr;
    LinkGameLineDrawer* linkGameLineDrawer = nullptr;
    LinkGameButtonGroup* mainGroup = nullptr;
    LinkGameButtonGroup* subGroup = nullptr;

    platform::rx::CompositeDisposable _disposable;
    bool hasCheckButton = false;
    platform::rx::Disposable linkedStream;
    platform::rx::Disposable lineDataStream;
    platform::rx::Subject<int> mainSelected;
    platform::rx::Subject<int> subSelected;
    std::vector<LinkGameModel::Setting::Item> mainItems_;
    std::vector<LinkGameModel::Setting::Item> subItems_;
};
