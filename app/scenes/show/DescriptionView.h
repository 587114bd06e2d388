#pragma once

#include "app/scenes/show/ShowModel.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/Object.h"
#include "platform/media/AudioSource.h"
#include "platform/rx/Disposable.h"
#include "platform/rx/Observable.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIView.h"

namespace zorp::Scene::Show::View {

// The description card of the animal found last: localised images and text keyed by the page's
// key, the animal's picture, and the card's own clip while it is open.
class DescriptionView : public platform::engine::Behaviour {
  public:
    platform::rx::Observable<platform::rx::Unit> OnCloseDescriptionView() const {
        return _closeDescriptionView.AsObservable();
    }
    void Show(bool instantAction);
    void Hide(bool instantAction);
    // An id without a key leaves the three term images empty.
    void UpdateView(const ColorableData& data);

    platform::engine::Handle<platform::ui::UIView> element;
    platform::engine::Handle<platform::ui::Button> btnClose;
    platform::engine::Handle<platform::ui::Image> imgTitle;
    platform::engine::Handle<platform::ui::Image> imgAnimal;
    platform::engine::Handle<platform::ui::Image> imgLabel;
    platform::engine::Handle<platform::ui::Image> imgFootprint;
    platform::engine::Handle<platform::ui::Text> txtDescription;

  protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override { _subscriptions.Dispose(); }

  private:
    platform::rx::Subject<platform::rx::Unit> _closeDescriptionView;
    platform::engine::Handle<platform::media::AudioSource> _audio;
    platform::rx::CompositeDisposable _subscriptions;
};

}  // namespace zorp::Scene::Show::View
