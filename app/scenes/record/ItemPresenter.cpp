/*
 * Connects the page list to the record model in both directions. Model changes move the selection,
 * the "Recorded" marks and the lock on the list, while a selected item becomes a GotoPage request.
 * InjectFields must run before Initialize, which uses the signal bus, and Dispose ends the
 * subscriptions. The callbacks reach the view through a handle, so they do nothing once it is
 * gone.
 */
#include "app/scenes/record/ItemPresenter.h"

#include "app/scenes/record/RecordSignals.h"
#include "platform/di/Container.h"
#include "platform/rx/Operators.h"

namespace zorp::Scene::Record::Presenter {

using namespace Signal;
using View::ItemView;

ItemPresenter::ItemPresenter(ItemView& view, Model::RecordModel& model) : _view(&view), _model(model) {}

void ItemPresenter::InjectFields(platform::di::Container& container) {
    _signal = &container.Resolve<platform::di::SignalBus>();
}

void ItemPresenter::Initialize() {
    const platform::engine::Handle<ItemView> view = _view;
    _signal
        ->Subscribe<ClickStartSignal>([this, view] {
            ItemView* own = view.Get();
            if (!own) return;
            // Fills in the marks for recordings that already exist; later changes arrive one page
            // at a time through ObserveReplace below.
            for (const auto& [page, clip] : _model.Records)
                own->UpdateRecordedFlag(page, Model::RecordModel::IsLive(clip));
            if (own->uiView) own->uiView->Show();
        })
        .AddTo(_disposables);
    _model.Records.ObserveReplace()
        .Subscribe([view](const platform::rx::DictionaryReplaceEvent<
                          int, std::shared_ptr<platform::media::AudioClip>>& event) {
            if (ItemView* own = view.Get())
                own->UpdateRecordedFlag(event.key, Model::RecordModel::IsLive(event.newValue));
        })
        .AddTo(_disposables);
    (_model.CurrentPage.AsObservable() | platform::rx::Skip(1))
        .Subscribe([view](const int& page) {
            if (ItemView* own = view.Get()) {
                // Skip(1) drops the value delivered on subscribing, so the list selects and
                // scrolls only on later page changes.
                own->SelectItem(page);
                own->CenterItem(page, false);
            }
        })
        .AddTo(_disposables);
    // Both flags share this handler and it ignores its argument, reading both values afresh: the
    // end of a recording must not unlock the list while playback still runs.
    auto lock = [this, view](const bool&) {
        if (ItemView* own = view.Get())
            own->ToggleInteractable(!_model.Recording.Value() && !_model.Playing.Value());
    };
    _model.Recording.Subscribe(lock).AddTo(_disposables);
    _model.Playing.Subscribe(lock).AddTo(_disposables);
    view->OnItemSelected().Subscribe([this](const int& page) { _model.GotoPage(page); }).AddTo(_disposables);
}

void ItemPresenter::Dispose() {
    _disposables.Dispose();
}

}  // namespace zorp::Scene::Record::Presenter
