/*
 * Declares the presenter that links RecordView, RecordModel and the signal bus. The view and model
 * come through the constructor and the bus through InjectFields; Initialize then subscribes to all
 * three, and Dispose ends what it set up.
 */
#pragma once

#include "app/scenes/record/RecordModel.h"
#include "app/scenes/record/RecordView.h"
#include "platform/di/IDisposable.h"
#include "platform/di/IInitializable.h"
#include "platform/di/Inject.h"
#include "platform/di/SignalBus.h"
#include "platform/engine/Lifetime.h"
#include "platform/rx/Disposable.h"

namespace platform::di {
class Container;
}

namespace zorp::Scene::Record {

// The start and home buttons and the scene's dialogs; initialises the model.
class RecordPresenter : public platform::di::IInitializable, public platform::di::IDisposable {
  public:
    static constexpr const char* CoverRecordTerm = "popup/message/cover-record";
    static constexpr const char* ReadyRecordTerm = "popup/message/ready-record-30";
    static constexpr const char* TimeUpTerm = "popup/message/time-up";
    static constexpr const char* RecordFirstTerm = "popup/message/record-first";
    static constexpr const char* AskExitTerm = "popup/message/ask-exit";
    static constexpr const char* NoMicrophoneTerm = "popup/message/no-microphone";

    using Inject = platform::di::Ctor<RecordView&, Model::RecordModel&>;
    RecordPresenter(RecordView& view, Model::RecordModel& model);
    void InjectFields(platform::di::Container& container);

    void Initialize() override;
    void Dispose() override;

  private:
    void Leave();
    void SetButtonsInteractable(bool value);

    // Null until InjectFields runs, and not owned.
    platform::di::SignalBus* _signal = nullptr;
    // Holds the bus, button and model subscriptions made in Initialize.
    platform::rx::CompositeDisposable _disposables;
    // Fetched again with Get() inside the callbacks and checked for null there.
    platform::engine::Handle<RecordView> _view;
    Model::RecordModel& _model;
    // Guards the callbacks handed to popups, which _disposables does not cover.
    platform::engine::Lifetime _lifetime;
};

}  // namespace zorp::Scene::Record
