#pragma once

#include <string>
#include <vector>

#include "app/games/link/LinkGameButton.h"
#include "app/games/link/LinkGameModel.h"
#include "platform/engine/Behaviour.h"
#include "platform/rx/Disposable.h"
#include "platform/rx/Observable.h"

// A column of the link game: the four item buttons that are its direct children.
class LinkGameButtonGroup : public platform::engine::Behaviour {
  public:
    static constexpr int kButtons = 4;

    // The button whose toggle the user switched on.
    platform::rx::Observable<LinkGameButton*> OnItemSelected() const { return _itemSelected.AsObservable(); }
    // The item id of a button whose voice button was clicked.
    platform::rx::Observable<std::string> OnPlayVoice() const { return _playVoice.AsObservable(); }

    void ResetGroupButtons();
    // Gives every button the item at its sibling index; false (with an error line) when the group
    // is not exactly four buttons or there are fewer items than buttons.
    bool InitGroup(const std::vector<LinkGameModel::Setting::Item>& items);
    LinkGameButton* GetLinkGameButtonByIndex(int index) const;
    // index 0: the buttons of that index lose their link; else: the buttons linked to a button of
    // that index do.
    void ClearLinkedButton(int index, int value);
    void ClearAll();
    bool CheckAllLinked() const;
    // Every button linked to the button of its own item; an unlinked button is a wrong answer.
    bool CheckAnswer() const;
    // Exactly four buttons, each the only kind of child.
    bool IsValid() const;

    const std::vector<LinkGameButton*>& Buttons() const { return buttons; }

  protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

  private:
    platform::rx::Subject<LinkGameButton*> _itemSelected;
    platform::rx::Subject<std::string> _playVoice;
    std::vector<LinkGameButton*> buttons;
    int children_ = 0;
    platform::rx::CompositeDisposable subscriptions_;
};
