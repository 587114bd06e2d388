#pragma once

#include <utility>
#include <vector>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Object.h"
#include "platform/engine/Transform.h"
#include "platform/rx/Disposable.h"
#include "platform/rx/Observable.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UIView.h"

namespace zorp::Scene::Record::View {

// The page list: one toggle item per page (in page order under itemContainer, which carries
// their toggle group), each with a "Recorded" mark.
class ItemView : public platform::engine::Behaviour {
  public:
    static constexpr float CenterDuration = 0.2f;

    platform::engine::Handle<platform::ui::UIView> uiView;
    platform::engine::Handle<platform::ui::ScrollRect> scrollRect;
    platform::engine::Handle<platform::engine::Transform> itemContainer;

    // The page of an item the user switched on.
    platform::rx::Observable<int> OnItemSelected() const { return _itemSelected.AsObservable(); }

    void SelectItem(int page);
    // One frame later (once the layout has settled), scrolls the item to the centre.
    void CenterItem(int page, bool instantAction);
    void UpdateRecordedFlag(int page, bool recorded);
    void ToggleInteractable(bool value);
    // Authoring: names, labels and groups the items as the scene data lays them out.
    void InitChildren();

    platform::ui::Toggle* Item(int page) const;

  protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

  private:
    platform::rx::Subject<int> _itemSelected;
    std::vector<std::pair<platform::engine::Handle<platform::ui::Toggle>, int>> _dictionary;
    platform::rx::CompositeDisposable _clicks;
};

}  // namespace zorp::Scene::Record::View
