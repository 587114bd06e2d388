/*
 * Runs the upload list: it passes saved pictures and the book name to the models, has the view
 * build its rows, and leads an upload from click to result. That path goes from UploadClicked
 * through a question popup and ShowPopupUpload to UploadPopupHandler, which listens to the cloud
 * model while awaiting its Upload. Leaving the list or opening a capture goes out as a signal.
 * Popup callbacks and the coroutine can outlast this presenter, so they are tied to _lifetime,
 * which Dispose ends.
 */
#include "app/scenes/cloud/UploadPresenter.h"

#include <cmath>
#include <exception>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "app/helpers/PopupHelper.h"
#include "app/scenes/cloud/CloudSignals.h"
#include "app/scenes/cloud/UploadPopup.h"
#include "platform/engine/Application.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/rx/Operators.h"

namespace zorp::Scene::Cloud::presenter {

namespace engine = platform::engine;
using Common::UploadPopup;
using Project::Helper::PopupHelper;
using namespace signal;

namespace {

constexpr const char* kInputBookNameTerm = "popup/cloud/input-book-name";
constexpr const char* kAskUploadTerm = "popup/cloud/ask-upload";

}  // namespace

UploadPresenter::UploadPresenter(platform::di::SignalBus& signal, view::UploadView& view,
                                 Project::Model::PageModel& pageModel, Project::Model::UserModel& userModel,
                                 Project::Model::CloudModel& cloudModel)
    : _signalBus(signal),
      _view(&view),
      _pageModel(pageModel),
      _userModel(userModel),
      _cloudModel(cloudModel) {}

void UploadPresenter::Initialize() {
    _signalBus
        .Subscribe<SubmitCaptureSignal>([this](const SubmitCaptureSignal& submit) {
            // The model goes first: if it rejects the index with out_of_range, the row is left
            // unchanged and the list keeps matching the model.
            try {
                _pageModel.SetPicture(submit.Index, submit.Picture);
            } catch (const std::out_of_range& error) {
                engine::Log::Error(std::string("UploadPresenter: ") + error.what());
                return;
            }
            if (view::UploadView* view = _view.Get()) view->SetPicture(submit.Index, submit.Picture);
        })
        .AddTo(_disposables);

    view::UploadView* view = _view.Get();
    if (!view) return;
    if (view->bookInput) view->bookInput->SetTextWithoutNotify(_userModel.BookName());
    if (view->bookInput) {
        view->bookInput->OnEndEditAsObservable()
            .Subscribe([this](const std::string& text) { _userModel.SetBookName(text); })
            .AddTo(_disposables);
    }
    if (view->cancelButton) {
        view->cancelButton->OnClick()
            .Subscribe([this] {
                // Stopped before the signal, so a recording does not play on after the list is
                // left.
                StopPlayRecord();
                _signalBus.Fire(CancelUploadSignal{});
            })
            .AddTo(_disposables);
    }
    if (view->uploadButton) {
        view->uploadButton->OnClick().Subscribe([this] { UploadClicked(); }).AddTo(_disposables);
    }
    view->OnCapture()
        .Subscribe([this](const view::UploadView::Capture& capture) {
            StopPlayRecord();
            _signalBus.Fire(OpenCaptureSignal{capture.first, capture.second});
        })
        .AddTo(_disposables);
    // Subscribed before the Init call at the end, so an event raised during that call is not
    // missed.
    _pageModel.OnInitialized()
        .Subscribe([this] {
            // The view is fetched again because it may be gone by the time the event arrives.
            if (view::UploadView* current = _view.Get()) current->Init(_pageModel.GetPages());
        })
        .AddTo(_disposables);
    if (view->bookInput) view->bookInput->SetTextWithoutNotify(_userModel.BookName());
    _pageModel.Init();
}

void UploadPresenter::Dispose() {
    // Ending the lifetime disarms what _disposables does not hold: the callbacks given to popups
    // and the token kept by a running upload.
    _lifetime.End();
    _disposables.Dispose();
}

void UploadPresenter::Show(bool instantAction) {
    if (view::UploadView* view = _view.Get(); view && view->uiView) view->uiView->Show(instantAction);
}

void UploadPresenter::Hide(bool instantAction) {
    if (view::UploadView* view = _view.Get(); view && view->uiView) view->uiView->Hide(instantAction);
}

void UploadPresenter::StopPlayRecord() {
    if (view::UploadView* view = _view.Get()) view->StopPlayRecord();
}

void UploadPresenter::UploadClicked() {
    StopPlayRecord();
    view::UploadView* view = _view.Get();
    // A missing view or field counts as an empty name and leads to the request for a name, not to
    // an upload.
    const std::string name = view && view->bookInput ? view->bookInput->GetText() : std::string();
    if (name.empty()) {
        PopupHelper::ShowCloudDialogOnePopup(kInputBookNameTerm, {});
        return;
    }
    // The field may still be in editing: the work is published under what it shows.
    if (name != _userModel.BookName()) _userModel.SetBookName(name);
    // The upload starts only from this answer; the guard drops it if the presenter was disposed
    // while the question was open.
    PopupHelper::ShowCloudDialogTwoPopup(kAskUploadTerm, _lifetime.Guard([this] { ShowPopupUpload(); }), {});
}

void UploadPresenter::ShowPopupUpload() {
    // Nobody awaits the forgotten task, so UploadPopupHandler has to deal with the exceptions of
    // the upload itself.
    PopupHelper::ShowUploadPopup(_lifetime.Guard([this] { UploadPopupHandler().Forget(); }), {}, {}, {});
}

platform::async::Task<void> UploadPresenter::UploadPopupHandler() {
    // Copied into the coroutine before it first suspends, so it can still be tested after the wait
    // if the presenter is gone.
    const engine::AliveToken alive = _lifetime.Token();
    UploadPopup::SetTitleToUpload();
    UploadPopup::SetMessageToProgress();
    UploadPopup::UpdateProgress(0);

    // The popup's subscriptions end with the popup's object.
    engine::GameObject* popup = UploadPopup::GetInstanceGameObject();
    // Listeners left over from an earlier upload would act on the newest popup and open the page
    // once more each, so they stop with their own popup.
    const engine::AliveToken popupAlive = popup ? popup->Token() : engine::AliveToken();
    (_cloudModel.OnProgress() | platform::rx::TakeWhileAlive(popupAlive))
        .Subscribe(std::function<void(const float&)>(_lifetime.Guard([](const float& progress) {
            // Cuts off the fraction: 99.9 is shown as 99, and 100 appears only once it is reached.
            UploadPopup::UpdateProgress(static_cast<int>(std::trunc(progress)));
        })))
        .AddTo(_disposables);
    (_cloudModel.OnUploadSuccess() | platform::rx::TakeWhileAlive(popupAlive))
        .Subscribe(std::function<void(const std::string&)>(_lifetime.Guard([](const std::string& url) {
            // An address that is not a web page still counts as success, but gets its own title
            // and is not opened.
            if (!engine::Application::IsWebUrl(url)) {
                engine::Log::Warning("UploadPresenter: the work was published without a web page to open: '" +
                                     url + "'");
                UploadPopup::SetTitleToSuccessWithoutPage();
                return;
            }
            UploadPopup::SetTitleToSuccess();
            engine::Application::OpenURL(url);
        })))
        .AddTo(_disposables);
    (_cloudModel.OnUploadFailure() | platform::rx::TakeWhileAlive(popupAlive))
        .Subscribe(std::function<void(const std::string&)>(
            _lifetime.Guard([](const std::string&) { UploadPopup::SetTitleToFailure(); })))
        .AddTo(_disposables);

    // Becomes false only when Upload throws. A failure reported through OnUploadFailure leaves it
    // true, as the listener above sets that title.
    bool gathered = true;
    try {
        // Awaited after the listeners are in place, so progress and results raised during the call
        // reach the popup.
        co_await _cloudModel.Upload();
    } catch (const std::exception& error) {
        gathered = false;
        engine::Log::Error(std::string("UploadPresenter: the page files could not be gathered: ") +
                           error.what());
    } catch (...) {
        // Catches what does not derive from std::exception, so the popup still gets its failure
        // title and closing message.
        gathered = false;
        engine::Log::Error("UploadPresenter: the page files could not be gathered");
    }
    // Once the presenter is disposed, the popup is left as it is.
    if (!alive) co_return;
    if (!gathered) UploadPopup::SetTitleToFailure();
    // Reached after success and failure alike. Closing by a click anywhere is enabled only here,
    // once the upload has ended.
    UploadPopup::SetMessageToContinue();
    UploadPopup::SetHideOnClickAnywhere();
}

}  // namespace zorp::Scene::Cloud::presenter
