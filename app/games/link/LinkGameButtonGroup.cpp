/*
 * Runs one column of link buttons: collects them, passes their clicks on as two streams, deals
 * items to them and judges their links. Awake gathers the buttons, Start subscribes to them, and
 * InitGroup gives them the index and id that the lookups and the answer check rely on. Links are
 * set from outside on the buttons themselves; this code only reads or clears them.
 */
#include "app/games/link/LinkGameButtonGroup.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"

void LinkGameButtonGroup::Awake() {
    buttons.clear();
    // Counts children of every kind, so that IsValid can tell when one of them is not a button.
    children_ = Transform()->ChildCount();
    for (platform::engine::Transform* child : Transform()->Children()) {
        if (auto* button = child->GameObject()->GetComponent<LinkGameButton>()) buttons.push_back(button);
    }
}

void LinkGameButtonGroup::Start() {
    for (LinkGameButton* button : buttons) {
        // Init measures the toggle that the button looks up in its own Awake, so that must have
        // run first.
        button->Init();
        if (platform::ui::Toggle* toggle = button->Toggle()) {
            // A click cannot deselect a button; only the game switches toggles off.
            toggle->OnClickedOff().Subscribe([toggle] { toggle->SetIsOn(true); }).AddTo(subscriptions_);
            toggle->OnClickedOn()
                .Subscribe([this, button] { _itemSelected.OnNext(button); })
                .AddTo(subscriptions_);
        }
        if (platform::ui::Button* voice = button->Button()) {
            // The id is read at the click, not now, so a voice button follows the items dealt
            // later.
            voice->OnClickAsObservable()
                .Subscribe([this, button] { _playVoice.OnNext(button->Id); })
                .AddTo(subscriptions_);
        }
    }
    ResetGroupButtons();
}

void LinkGameButtonGroup::OnDestroy() {
    // The subscriptions hold raw pointers to this group and its buttons, so they must end with it.
    subscriptions_.Dispose();
}

bool LinkGameButtonGroup::IsValid() const {
    return static_cast<int>(buttons.size()) == kButtons && children_ == kButtons;
}

void LinkGameButtonGroup::ResetGroupButtons() {
    for (LinkGameButton* button : buttons) {
        if (platform::ui::Toggle* toggle = button->Toggle()) toggle->SetIsOn(false);
    }
}

bool LinkGameButtonGroup::InitGroup(const std::vector<LinkGameModel::Setting::Item>& items) {
    if (!IsValid()) {
        platform::engine::Log::Error(
            "LinkGameButtonGroup " + GameObject()->Name() + ": " + std::to_string(children_) + " children, " +
            std::to_string(buttons.size()) + " buttons; a group is exactly four buttons");
        return false;
    }
    if (items.size() < buttons.size()) {
        platform::engine::Log::Error("LinkGameButtonGroup " + GameObject()->Name() + ": " +
                                     std::to_string(items.size()) + " items for " +
                                     std::to_string(buttons.size()) + " buttons");
        return false;
    }
    for (LinkGameButton* button : buttons) {
        button->Group = this;
        button->Index = button->Transform()->GetSiblingIndex();
        // Safe from overrun because of the two checks above: four children, all buttons, have
        // sibling indexes 0 to 3, and there are at least four items. Items beyond the fourth are
        // ignored.
        const LinkGameModel::Setting::Item& item = items[static_cast<std::size_t>(button->Index)];
        button->Id = item.Id;
        button->UpdateView(item.Animal, item.Text);
    }
    return true;
}

// Indexes are set by InitGroup; until then each button has 0. An index no button has gives null.
LinkGameButton* LinkGameButtonGroup::GetLinkGameButtonByIndex(int index) const {
    for (LinkGameButton* button : buttons) {
        if (button->Index == index) return button;
    }
    return nullptr;
}

// index picks the side and value is the button's index: (0, 2) unlinks button 2 of this group, (1,
// 2) unlinks the buttons here whose partner is button 2. The partner's own link is not touched.
void LinkGameButtonGroup::ClearLinkedButton(int index, int value) {
    for (LinkGameButton* button : buttons) {
        if (index == 0) {
            if (button->Index == value) button->SetLinkedButton(nullptr);
        } else if (LinkGameButton* linked = button->LinkedButton(); linked && linked->Index == value) {
            button->SetLinkedButton(nullptr);
        }
    }
}

void LinkGameButtonGroup::ClearAll() {
    ResetGroupButtons();
    for (LinkGameButton* button : buttons) button->SetLinkedButton(nullptr);
}

bool LinkGameButtonGroup::CheckAllLinked() const {
    for (LinkGameButton* button : buttons) {
        if (!button->LinkedButton()) return false;
    }
    return true;
}

bool LinkGameButtonGroup::CheckAnswer() const {
    for (LinkGameButton* button : buttons) {
        // Ids are compared, not positions, so button 0 linked to button 3 is right when both carry
        // the same item.
        LinkGameButton* linked = button->LinkedButton();
        if (!linked || button->Id != linked->Id) return false;
    }
    return true;
}
