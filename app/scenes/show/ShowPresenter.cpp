/*
 * Runs the Show scene by turning tracking events and view events into page objects, view changes
 * and tracker starts and stops. A found colour target becomes an entry in the model's page list
 * and the current page; a lost one is removed. A screenshot moves through the views' own events:
 * open, lift the animal off its page, hide, capture at the end of the frame, preview, then save or
 * discard. InjectFields must run before Initialize, whose subscriptions live in _disposables until
 * Dispose, and callbacks that may come late are guarded by _lifetime.
 */
#include "app/scenes/show/ShowPresenter.h"

#include <cstdio>

#include "app/artrack/ArTrackHelper.h"
#include "app/core/ChangeSceneSignal.h"
#include "app/core/DateTime.h"
#include "app/core/DebugerColor.h"
#include "app/core/GlobalData.h"
#include "app/helpers/PopupHelper.h"
#include "app/helpers/TextureExtensions.h"
#include "platform/async/Waits.h"
#include "platform/engine/Application.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/RenderTexture.h"
#include "platform/engine/Screen.h"
#include "platform/engine/Transform.h"
#include "platform/media/ImageConversion.h"
#include "platform/services/Gallery.h"
#include "platform/services/Gesture.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/Localize.h"

namespace zorp::Scene::Show {

using ArTrack::ArTrackHelper;
using platform::engine::GameObject;
using platform::engine::Log;

ShowPresenter::ShowPresenter(ArTrack::DynamicDataSetLoader& dataSetLoader) : _dataSetLoader(dataSetLoader) {
    // Parent for a lifted animal during the screenshot mode, so that it no longer hangs below its
    // tracked page.
    _moveableObjectContainer = GameObject::Create(MOVEABLE_OBJECT_CONTAINER_NAME);
}

ShowPresenter::~ShowPresenter() {
    // Covers a presenter destroyed without Dispose: guarded callbacks still pending must not reach
    // it.
    _lifetime.End();
}

void ShowPresenter::InjectFields(platform::di::Container& container) {
    _signal = &container.Resolve<platform::di::SignalBus>();
    showView = &container.Resolve<View::ShowView>();
    descriptionView = &container.Resolve<View::DescriptionView>();
    screenshotView = &container.Resolve<View::ScreenshotView>();
    countdownView = &container.Resolve<View::CountdownView>();
    picturePreviewView = &container.Resolve<scene::show::view::PicturePreviewView>();
    showModel = &container.Resolve<Show::ShowModel>();
    colorableObjectFactory = &container.Resolve<ColorableObject::Factory>();
    asyncProcessor = &container.Resolve<Project::AsyncProcessor>();
    linkGame = &container.Resolve<LinkGamePresenter>();
}

void ShowPresenter::Initialize() {
    DebugerColor::Log(DebugerColor::INITIALIZE, *this, "Initialize");
    // The view handlers are in place before the data set is ready; the tracking handlers follow
    // only from OnDatasetLoaded.
    Init();
    _dataSetLoader.OnInitialized()
        .Subscribe(([this] {
            Log::Info("DynamicDataSetLoader.Initialized");
            OnDatasetLoaded();
        }))
        .AddTo(_disposables);
}

void ShowPresenter::Dispose() {
    DebugerColor::Log(DebugerColor::DISPOSE, *this, "Dispose");
    // Nothing of this scene runs afterwards: the delayed start, a screenshot in progress and a late
    // gallery answer all see the lifetime ended.
    _lifetime.End();
    _startDelay.Kill();
    _screenshotRoutine.Stop();
    _disposables.Dispose();
    // TakeScreenshot clears this flag until the preview is answered. Leaving the scene with the
    // preview open would otherwise keep it false.
    GlobalData::CanExit = true;
}

void ShowPresenter::Init() {
    showView->OnLoadScene()
        .Subscribe(
            ([this](const std::string& scene) { _signal->Fire(Project::Signal::ChangeSceneSignal{scene}); }))
        .AddTo(_disposables);
    showView->OnLookAtCamera()
        .Subscribe(([this] { showModel->IsLookAtCamera.SetValue(!showModel->IsLookAtCamera.Value()); }))
        .AddTo(_disposables);

    // The screenshot mode.
    showView->OnOpenScreenshotView()
        .Subscribe(([this] {
            if (!_currentColorableObject || !_currentColorableObject->IsAlive()) {
                Log::Info("Show: no living animal for the screenshot mode");
                return;
            }
            // The lift itself waits for OnShowComplete. The tracker still runs until then, so the
            // page can be lost meanwhile and LiftAnimal checks it again.
            screenshotView->Show(false);
            showView->Hide(false);
        }))
        .AddTo(_disposables);
    screenshotView->OnShowComplete().Subscribe(([this] { LiftAnimal(); })).AddTo(_disposables);
    screenshotView->OnCloseScreenshotView()
        .Subscribe(([this] {
            // Closing and taking a picture both end in OnHideComplete, and this flag is how that
            // handler tells them apart.
            takeScreenshot = false;
            // Removes the page and its lifted animal but leaves _liftedId set, because
            // OnHideComplete needs it to bring the page back.
            DropLifted();
            screenshotView->Hide(false);
        }))
        .AddTo(_disposables);
    screenshotView->OnTakeScreenshot()
        .Subscribe(([this] {
            takeScreenshot = true;
            screenshotView->Hide(false);
        }))
        .AddTo(_disposables);
    screenshotView->OnHideComplete()
        .Subscribe(([this] {
            // On the picture path the main view stays hidden and the tracker stays off until one
            // of the preview buttons is pressed.
            if (takeScreenshot) {
                _screenshotRoutine = platform::async::StartRoutine(*asyncProcessor, TakeScreenshot());
                return;
            }
            showView->Show(false);
            ArTrackHelper::StartTracker();
            if (!_liftedId.empty()) {
                // The page that was lifted comes alive again when it is still in view.
                const std::string id = std::exchange(_liftedId, {});
                // DropLifted took the page off the list, so the normal found path builds a new
                // one. _targets keeps targets that were lost since, which is why the current
                // status has to be asked.
                if (auto it = _targets.find(id);
                    it != _targets.end() && it->second.Behaviour() &&
                    platform::ar::IsFound(it->second.Behaviour()->CurrentStatus()))
                    OnTargetTrackingFound(it->second, id);
            }
        }))
        .AddTo(_disposables);

    if (picturePreviewView->noButton) {
        picturePreviewView->noButton->OnClickAsObservable()
            .Subscribe(([this] {
                FreePictureLater(_picture);
                if (picturePreviewView->uiView) picturePreviewView->uiView->Hide(false);
                showView->Show(false);
                ArTrackHelper::StartTracker();
                GlobalData::CanExit = true;
            }))
            .AddTo(_disposables);
    }
    if (picturePreviewView->yesButton) {
        picturePreviewView->yesButton->OnClickAsObservable()
            .Subscribe(([this] {
                const std::string name = PictureName(Core::DateTime::Now());
                std::vector<std::uint8_t> png;
                if (_picture) png = platform::media::ImageConversion::EncodeToPNG(*_picture);
                // Each answer frees the picture it saved, not whatever is newest when it comes.
                auto picture = _picture;
                // The guard drops an answer that comes after Dispose. The main view and the
                // tracker resume at once below, without waiting for the gallery.
                platform::services::Gallery::SaveImage(
                    png, platform::engine::Application::ProductName(), name,
                    _lifetime.Guard([this, picture](const platform::services::GallerySaveResult& result) {
                        OnGallerySaved(result.message, result.success);
                        FreePictureLater(picture);
                    }));
                if (picturePreviewView->uiView) picturePreviewView->uiView->Hide(false);
                showView->Show(false);
                ArTrackHelper::StartTracker();
                GlobalData::CanExit = true;
            }))
            .AddTo(_disposables);
    }
}

// Zero padding makes the names sort in time order, month 3 being written as 03. Two pictures taken
// within the same second get the same name.
std::string ShowPresenter::PictureName(const Core::DateTime& time) {
    char text[64];
    std::snprintf(text, sizeof text, "pic-%04d-%02d-%02d-%02d-%02d-%02d", time.Year(), time.Month(),
                  time.Day(), time.Hour(), time.Minute(), time.Second());
    return text;
}

void ShowPresenter::OnGallerySaved(const std::string& result, bool success) {
    Log::Info(result);
    // The toast is shown for success and failure alike; only its text differs.
    auto toast = Project::Helper::PopupHelper::ShowToastPopup(kToastSeconds);
    if (!success && toast) {
        // The toast's own words say the picture was saved: a failure gets its own.
        if (auto* text = toast->GetComponentInChildren<platform::ui::Localize>(true))
            text->SetTerm(kSaveFailedTerm);
    }
}

// Drops the presenter's reference to a picture after kPictureLifeSeconds. The delayed call holds
// only a weak pointer, so it does not prolong the picture's life itself.
void ShowPresenter::FreePictureLater(std::shared_ptr<platform::engine::Texture2D> picture) {
    if (!picture) return;
    platform::tween::Tweens::DelayedCall(
        kPictureLifeSeconds,
        _lifetime.Guard([this, weak = std::weak_ptr<platform::engine::Texture2D>(picture)] {
            auto held = weak.lock();
            // If picture B was taken while the timer of picture A was running, _picture is B here
            // and must stay; B gets its own timer when it is answered.
            if (held && held == _picture) _picture.reset();
        }),
        platform::tween::UpdateType::Scaled);
}

void ShowPresenter::OnDatasetLoaded() {
    // Tracking stays off until the start delay has passed and StartTracking turns it on.
    ArTrackHelper::StopTracker();
    descriptionView->OnCloseDescriptionView()
        .Subscribe(([this] {
            descriptionView->Hide(false);
            ArTrackHelper::StartTracker();
            // Pages that waited while tracking was off need a new full countdown.
            for (const auto& [name, page] : showModel->ColorableObjectList) page->Rearm();
        }))
        .AddTo(_disposables);
    showView->OnOpenDescriptionView()
        .Subscribe(([this] {
            ArTrackHelper::StopTracker();
            descriptionView->Show(false);
        }))
        .AddTo(_disposables);
    showModel->ColorableObjectList.ObserveRemove()
        .Subscribe(([this](const auto&) {
            // Relies on the removed page no longer being counted when this fires. The buttons go
            // off only with the last page.
            if (showModel->ColorableObjectList.Count() != 0) return;
            showView->SetLookAtCameraButton(false);
            showView->SetOpenScreenshotViewButton(false);
        }))
        .AddTo(_disposables);
    countdownView->OnCountdownComplete()
        .Subscribe(([this] {
            // The last page may have been lost during the countdown, and then there is nothing for
            // the buttons to act on.
            if (showModel->ColorableObjectList.Count() == 0) return;
            showView->SetLookAtCameraButton(true);
            showView->SetOpenScreenshotViewButton(true);
        }))
        .AddTo(_disposables);
    // Kept in a member so that Dispose can kill it; the guard covers a call that still gets
    // through.
    _startDelay = platform::tween::Tweens::DelayedCall(
        kStartDelaySeconds, _lifetime.Guard([this] { StartTracking(); }), platform::tween::UpdateType::Real);
}

// Meant to run once per loaded data set: each run adds another pair of subscriptions to every
// handler.
void ShowPresenter::StartTracking() {
    ArTrackHelper::StartTracker();
    for (TrackableEventHandler* handler : _dataSetLoader.targets) {
        if (!handler) continue;
        handler->OnTargetTrackingFound()
            .Subscribe(
                ([this](const TrackedTarget& target) { OnTargetTrackingFound(target, target.Name()); }))
            .AddTo(_disposables);
        handler->OnTargetTrackingLost()
            .Subscribe(([this](const TrackedTarget& target) { OnTargetTrackingLost(target, target.Name()); }))
            .AddTo(_disposables);
    }
}

void ShowPresenter::OnTargetTrackingFound(const TrackedTarget& target, const std::string& trackableName) {
    // The order of the name tests matters: a name containing "card" is ignored even if it also
    // contains "game" or the colour type.
    if (trackableName.find("card") != std::string::npos) return;
    if (trackableName.find("game") != std::string::npos) {
        // The game stops the tracker while open: a marker still in view must not reopen it the
        // moment it closes, so only a running tracker opens it.
        if (ArTrackHelper::IsTrackerRunning()) ShowMatchGame();
        return;
    }
    if (trackableName.find(TRACKABLE_OBJECT_TYPE) == std::string::npos) return;
    // Stored before the duplicate check, so the newest target data is at hand when a lifted page
    // has to be rebuilt.
    _targets[trackableName] = target;
    // Found fires again on detected, tracked and extended tracking: one page object per page.
    if (showModel->ColorableObjectList.ContainsKey(trackableName)) return;
    const auto& list = showModel->setting.ColorableDataList;
    const auto data =
        std::find_if(list.begin(), list.end(), [&](const ColorableData& d) { return d.Id == trackableName; });
    if (data == list.end()) {
        // Found comes again and again for a page in view: say it once.
        if (_unknownTargets.insert(trackableName).second)
            Log::Warning("Show: no page data for the colour target '" + trackableName + "'; ignored");
        return;
    }
    // Nothing has been added to the page list yet, so a later found event for this target tries
    // again.
    if (!target.Transform()) return;
    // The views follow the page found last, even while other pages are still in view.
    showView->SetNameImage(data->Name);
    showView->SetDescriptionButtonImage(data->Button);
    descriptionView->UpdateView(*data);
    // The region capture and the texture bounds are created before Init, and the page joins the
    // list only after Init, so observers of the list get a finished page.
    std::shared_ptr<ColorableObject> page = colorableObjectFactory->Create(target, *data);
    page->CreateRegionCapture(showModel->setting.RegionCapturePrefab);
    const glm::vec2 size = target.PrintedSize();
    page->CreateTextureBounds(showModel->setting.TextureBounds, size.x, size.y);
    page->Init();
    showModel->ColorableObjectList.Add(trackableName, page);
    _currentColorableObject = page;
}

void ShowPresenter::OnTargetTrackingLost(const TrackedTarget&, const std::string& trackableName) {
    // This local reference keeps the page object alive after it leaves the list, for the
    // comparison with the current page.
    std::shared_ptr<ColorableObject> page;
    if (showModel->ColorableObjectList.TryGetValue(trackableName, page)) {
        page->DestoryAll();
        showModel->ColorableObjectList.Remove(trackableName);
        // Comes after Remove, or the fallback could pick the very page that was lost.
        if (page == _currentColorableObject) FallBackCurrent();
    }
    // Runs for any lost target, including a card or a game marker that never had a page.
    countdownView->Hide(false);
    showView->HideAnimalUI(true);
}

// Picks the last living page in the list's iteration order, or else the last page of any kind.
// With A and B alive and C not, in that order, B is chosen; with none alive, C; with an empty list
// the current page becomes null.
void ShowPresenter::FallBackCurrent() {
    std::shared_ptr<ColorableObject> living, latest;
    for (const auto& [name, page] : showModel->ColorableObjectList) {
        latest = page;
        if (page->IsAlive()) living = page;
    }
    _currentColorableObject = living ? living : latest;
}

void ShowPresenter::ShowMatchGame() {
    // Stopped before the game starts, so that the running test in OnTargetTrackingFound turns away
    // further game markers. On success the tracker is still off when this returns.
    ArTrackHelper::StopTracker();
    if (!linkGame->GameStart(true)) {
        // No game to show (its error is logged): keep tracking the pages.
        ArTrackHelper::StartTracker();
        return;
    }
    linkGame->PlayBGM();
}

void ShowPresenter::LiftAnimal() {
    if (!_currentColorableObject || !_currentColorableObject->IsAlive()) {
        // Nothing living to lift: the mode closes again.
        takeScreenshot = false;
        // With the flag cleared, OnHideComplete takes the closing path, which shows the main view
        // and restarts the tracker.
        screenshotView->Hide(false);
        return;
    }
    GameObject* model = _currentColorableObject->GetObjectEntity();
    // BuildAnimal leaves this gesture off. While lifted, the animal can be moved, turned and
    // scaled but no longer answers taps.
    if (auto* gesture = model->GetComponent<platform::services::TransformGesture>())
        gesture->SetEnabled(true);
    if (auto* tap = model->GetComponent<platform::services::TapGesture>()) tap->SetEnabled(false);
    if (_moveableObjectContainer) model->Transform()->SetParent(_moveableObjectContainer->Transform(), true);
    // Remembered because DropLifted finds the page by this id, and OnHideComplete rebuilds it from
    // there.
    _liftedId = _currentColorableObject->Data().Id;
    ArTrackHelper::StopTracker();
}

void ShowPresenter::DropLifted() {
    if (_moveableObjectContainer) {
        auto* container = _moveableObjectContainer->Transform();
        // The children are collected first, so that destroying them cannot shift the indexes of
        // the loop.
        std::vector<GameObject*> children;
        for (int i = 0; i < container->ChildCount(); ++i)
            children.push_back(container->GetChild(i)->GameObject());
        for (GameObject* child : children) platform::engine::Object::Destroy(child);
    }
    if (_liftedId.empty()) return;
    std::shared_ptr<ColorableObject> page;
    // The page may already be gone from the list through a lost event, and then only the container
    // needed emptying.
    if (showModel->ColorableObjectList.TryGetValue(_liftedId, page)) {
        page->DestoryAll();
        showModel->ColorableObjectList.Remove(_liftedId);
        if (page == _currentColorableObject) FallBackCurrent();
    }
}

platform::async::Routine ShowPresenter::TakeScreenshot() {
    // The token is a local of the coroutine, so it can be tested after the wait without touching
    // `this`, which may be gone by then.
    const platform::engine::AliveToken alive = _lifetime.Token();
    // The routine starts once the screenshot view is hidden, and waiting for the end of the frame
    // lets the picture hold a fully drawn frame without that view's buttons.
    co_await platform::async::EndOfFrame();
    if (!alive) co_return;
    const int width = platform::engine::Screen::Width();
    const int height = platform::engine::Screen::Height();
    auto picture = std::make_shared<platform::engine::Texture2D>(
        width, height, platform::engine::TextureFormat::RGB24, false);
    // ReadPixels takes its pixels from the active target, so the previous one is put aside here
    // and restored straight after the read.
    auto active = platform::engine::RenderTexture::Active();
    platform::engine::RenderTexture::SetActive(nullptr);  // the screen
    picture->ReadPixels(
        platform::engine::Rect(0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height)), 0, 0);
    platform::engine::RenderTexture::SetActive(std::move(active));
    picture->Apply();
    // Only after the pixels are read, or the animal would be missing from the picture.
    DropLifted();
    auto sprite = Project::Helper::TextureExtensions::ToSprite(picture);
    // Stays false until a preview button is pressed or the scene is disposed.
    GlobalData::CanExit = false;
    // Replaces any earlier picture. A release timer still running for that one compares pointers
    // and leaves this one alone.
    _picture = picture;
    if (picturePreviewView->pictureImage) picturePreviewView->pictureImage->SetSprite(sprite);
    if (picturePreviewView->uiView) picturePreviewView->uiView->Show(false);
}

}  // namespace zorp::Scene::Show
