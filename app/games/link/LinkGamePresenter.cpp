/*
 * Runs the matching game by turning picks in two button columns into links and having the finished
 * set judged. A pick goes through a subject into a zipped "main-sub" pair, the pair goes through
 * the model's LineData, and Link then updates the buttons and the drawn lines. Two lifetimes
 * matter: the subscriptions made in Initialize last until Dispose, while linkedStream and
 * lineDataStream belong to one game and are replaced by GameStart. A non-empty linkedStream is
 * also what marks a game as running. InjectFields must come before Initialize, which uses the
 * resolved pointers unchecked.
 */
#include "app/games/link/LinkGamePresenter.h"

#include <set>
#include <string>

#include "app/artrack/ArTrackHelper.h"
#include "app/core/DebugerColor.h"
#include "app/helpers/RandomOrder.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Log.h"
#include "platform/media/AudioSource.h"
#include "platform/rx/Operators.h"

using zorp::Project::Helper::RandomOrder;

void LinkGamePresenter::InjectFields(platform::di::Container& container) {
    linkGameModel = &container.Resolve<LinkGameModel>();
    linkGameView = &container.Resolve<LinkGameView>();
    feedback = &container.Resolve<LinkGameFeedback>();
    linkGameLineDrawer = &container.Resolve<LinkGameLineDrawer>();
    mainGroup = &container.Resolve<LinkGameButtonGroup>(kMainGroupId);
    subGroup = &container.Resolve<LinkGameButtonGroup>(kSubGroupId);
}

void LinkGamePresenter::Initialize() {
    DebugerColor::Log(DebugerColor::INITIALIZE, *this, "Initialize");
    linkGameLineDrawer->Init(linkGameModel->setting.LinePrefab);
    linkGameView->OnOpen().Subscribe([this] { linkGameView->HideCheckButton(); }).AddTo(_disposable);
    linkGameView->OnClose().Subscribe([] {}).AddTo(_disposable);
    GameStream();
}

void LinkGamePresenter::GameStream() {
    DebugerColor::Log(DebugerColor::NORMAL, *this, "GameStream");
    mainGroup->OnPlayVoice()
        .Subscribe([this](const std::string& id) {
            // An id without a matching item, or an item without a clip, plays nothing. The clip
            // sounds at the main camera, or at the world origin when there is none.
            for (const auto& item : linkGameModel->setting.Items) {
                if (item.Id != id) continue;
                if (item.Sound) {
                    platform::engine::Camera* camera = platform::engine::Camera::Main();
                    platform::media::AudioSource::PlayClipAtPoint(
                        item.Sound, camera ? camera->Transform()->Position() : glm::vec3(0.0f));
                }
                return;
            }
        })
        .AddTo(_disposable);
    // Clearing the group before switching the picked button on leaves one visible pick per column.
    // The subject is captured by reference, so it has to be a member that outlives the
    // subscription, not a local.
    auto select = [](LinkGameButtonGroup* group, platform::rx::Subject<int>& selected) {
        return [group, &selected](LinkGameButton* button) {
            group->ResetGroupButtons();
            if (button->Toggle()) button->Toggle()->SetIsOn(true);
            selected.OnNext(button->Index);
        };
    };
    mainGroup->OnItemSelected().Subscribe(select(mainGroup, mainSelected)).AddTo(_disposable);
    subGroup->OnItemSelected().Subscribe(select(subGroup, subSelected)).AddTo(_disposable);
    linkGameView->OnCloseLinkGameView()
        .Subscribe([this] {
            // A wrong result's restart would reopen the closed game by itself.
            feedback->CancelRestart();
            feedback->Hide(true);
            linkGameView->StopBGM();
            linkGameView->Hide(false);
            zorp::ArTrack::ArTrackHelper::StartTracker();
            EndGameStreams();
        })
        .AddTo(_disposable);
    linkGameView->OnCheckAnswer().Subscribe([this] { GameOver(); }).AddTo(_disposable);
    feedback->OnResetLinkGame().Subscribe([this](bool shuffle) { GameStart(shuffle); }).AddTo(_disposable);
}

// Ids must be unique over the whole item list, not just the four dealt, because equal ids count as
// a match and the deal may draw any of them. Having at least MAX_ITEM items also keeps the
// indexing in ShuffleItem in range.
bool LinkGamePresenter::CanPlay() const {
    const auto& items = linkGameModel->setting.Items;
    if (items.size() < static_cast<std::size_t>(MAX_ITEM)) {
        platform::engine::Log::Error("LinkGamePresenter: " + std::to_string(items.size()) +
                                     " items; a game needs " + std::to_string(MAX_ITEM));
        return false;
    }
    std::set<std::string> ids;
    for (const auto& item : items) {
        if (!ids.insert(item.Id).second) {
            platform::engine::Log::Error("LinkGamePresenter: the item id \"" + item.Id + "\" is used twice");
            return false;
        }
    }
    if (!mainGroup->IsValid() || !subGroup->IsValid()) {
        platform::engine::Log::Error("LinkGamePresenter: each column must be exactly four buttons");
        return false;
    }
    return true;
}

bool LinkGamePresenter::GameStart(bool shuffle) {
    // A refusal comes before anything is changed, so a game already running is left as it was.
    if (!CanPlay()) return false;
    // The previous game's pairing and links end here, so a pair is handled once.
    EndGameStreams();
    feedback->CancelRestart();
    // A pair needs a new pick from both columns, and the latest one counts: main 0, then main 2,
    // then sub 1 gives "2-1".
    linkedStream = platform::rx::ZipLatest(mainSelected, subSelected, [](int main, int sub) {
                       return std::to_string(main) + "-" + std::to_string(sub);
                   }).Subscribe([this](const std::string& pair) {
        linkGameModel->LineData.SetValue(pair);
        mainGroup->ResetGroupButtons();
        subGroup->ResetGroupButtons();
        // Going back to empty makes the same pair a change of value when it is picked again; the
        // filter below keeps the empty text away from Link.
        linkGameModel->LineData.SetValue(std::string());
    });
    linkedStream.AddTo(_disposable);
    lineDataStream =
        (linkGameModel->LineData.AsObservable() | platform::rx::Where([](const std::string& text) {
             return !text.empty();
         })).Subscribe([this](const std::string& pair) { Link(pair); });
    lineDataStream.AddTo(_disposable);

    linkGameModel->LineData.SetValue(std::string());
    hasCheckButton = false;
    linkGameLineDrawer->ClearAll();
    mainGroup->ClearAll();
    subGroup->ClearAll();
    // Without shuffle the previous deal stays in both columns, as for a retry; the first game has
    // no deal yet, so it shuffles regardless.
    if (shuffle || mainItems_.empty()) ShuffleItem();
    linkGameView->Show(false);
    return true;
}

// Resetting the handles after disposing them matters: Playing and GameOver test linkedStream for
// being empty.
void LinkGamePresenter::EndGameStreams() {
    linkedStream.Dispose();
    lineDataStream.Dispose();
    linkedStream = {};
    lineDataStream = {};
}

// A button holds one link at most, so old links on either side go first. With "0-1" and "2-3" in
// place, the pair "0-3" removes the first at i = 0 and the second at i = 1, then draws its own
// line.
void LinkGamePresenter::Link(const std::string& pair) {
    DebugerColor::Log(DebugerColor::NORMAL, *this, pair);
    const auto dash = pair.find('-');
    const std::string parts[2] = {pair.substr(0, dash), pair.substr(dash + 1)};
    for (int i = 0; i < 2; ++i) {
        linkGameLineDrawer->Clear(i, parts[i]);
        mainGroup->ClearLinkedButton(i, std::stoi(parts[i]));
    }
    LinkGameButton* main = mainGroup->GetLinkGameButtonByIndex(std::stoi(parts[0]));
    LinkGameButton* sub = subGroup->GetLinkGameButtonByIndex(std::stoi(parts[1]));
    if (!main || !sub) return;
    main->SetLinkedButton(sub);
    linkGameLineDrawer->DrawLine(pair, {main->LinePoint.x, main->LinePoint.y},
                                 {sub->LinePoint.x, sub->LinePoint.y});
    // Relinking can lower the number of links, as when one new pair replaces two, so the check
    // button may have to go again. The flag spares the hide call while the button has not yet been
    // shown in this game.
    if (mainGroup->CheckAllLinked()) {
        linkGameView->ShowCheckButton();
        hasCheckButton = true;
    } else if (hasCheckButton) {
        linkGameView->HideCheckButton();
    }
}

// Takes the first four entries of a random order of all items, then orders those four separately
// for each column. Both columns thus hold the same ids, and each main button has exactly one
// match.
void LinkGamePresenter::ShuffleItem() {
    const auto& all = linkGameModel->setting.Items;
    RandomOrder::Generator generator(RandomOrder::NextSeed());
    const std::vector<int> order = RandomOrder::Indices(static_cast<int>(all.size()), generator);
    std::vector<LinkGameModel::Setting::Item> items;
    for (int i = 0; i < MAX_ITEM; ++i) {
        items.push_back(all[static_cast<std::size_t>(order[static_cast<std::size_t>(i)])]);
        DebugerColor::Log(DebugerColor::NORMAL, *this, items.back().Id);
    }
    mainItems_ = RandomOrder::Reordered(items, generator);
    mainGroup->InitGroup(mainItems_);
    subItems_ = RandomOrder::Reordered(mainItems_, generator);
    subGroup->InitGroup(subItems_);
}

void LinkGamePresenter::GameOver() {
    // Only a game with four links is judged; a late tap of a shrinking check button is not one.
    if (!linkedStream || !mainGroup->CheckAllLinked()) return;
    const bool result = mainGroup->CheckAnswer();
    feedback->SetResultView(result);
    feedback->Show(false);
    linkGameView->HideCheckButton();
    // Ending the streams stops further linking while the result is up and makes a second check
    // return at the guard above.
    EndGameStreams();
}

void LinkGamePresenter::PlayBGM() {
    linkGameView->PlayBGM();
}

void LinkGamePresenter::Dispose() {
    DebugerColor::Log(DebugerColor::DISPOSE, *this, "Dispose");
    _disposable.Dispose();
}
