#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>

#include "app/artrack/DynamicDataSetLoader.h"
#include "app/core/AsyncProcessor.h"
#include "app/core/DateTime.h"
#include "app/games/link/LinkGamePresenter.h"
#include "app/scenes/show/ColorableObject.h"
#include "app/scenes/show/CountdownView.h"
#include "app/scenes/show/DescriptionView.h"
#include "app/scenes/show/PicturePreviewView.h"
#include "app/scenes/show/ScreenshotView.h"
#include "app/scenes/show/ShowModel.h"
#include "app/scenes/show/ShowView.h"
#include "platform/async/Routine.h"
#include "platform/di/Container.h"
#include "platform/di/IDisposable.h"
#include "platform/di/IInitializable.h"
#include "platform/di/Inject.h"
#include "platform/di/SignalBus.h"
#include "platform/engine/Lifetime.h"
#include "platform/engine/Texture2D.h"
#include "platform/rx/Disposable.h"
#include "platform/tween/Tween.h"

namespace zorp::Scene::Show {

// Runs the Show scene: waits for the datasets, starts tracking 2 s later, routes found and lost
// targets by name (cards are ignored, the link marker opens the link game, colour pages get a page
// object), and drives the description card, the look-at switch, the screenshot mode and the exit.
class ShowPresenter : public platform::di::IInitializable, public platform::di::IDisposable {
  public:
    static constexpr const char* TRACKABLE_OBJECT_CONTAINER_NAME = "TrackableObjectContainer";
    static constexpr const char* MOVEABLE_OBJECT_CONTAINER_NAME = "MoveableObjectContainer";
    static constexpr const char* TRACKABLE_OBJECT_TYPE = "color";
    static constexpr float kStartDelaySeconds = 2.0f;
    static constexpr float kToastSeconds = 2.0f;
    static constexpr float kPictureLifeSeconds = 2.0f;
    static constexpr const char* kSaveFailedTerm = "show/toast/save-failed";

    using Inject = platform::di::Ctor<ArTrack::DynamicDataSetLoader&>;
    explicit ShowPresenter(ArTrack::DynamicDataSetLoader& dataSetLoader);
    ~ShowPresenter() override;
    void InjectFields(platform::di::Container& container);

    void Initialize() override;
    void Dispose() override;

    void OnTargetTrackingFound(const TrackedTarget& target, const std::string& trackableName);
    void OnTargetTrackingLost(const TrackedTarget& target, const std::string& trackableName);
    void ShowMatchGame();

    // "pic-yyyy-MM-dd-HH-mm-ss" of that local time.
    static std::string PictureName(const Core::DateTime& time);

    ColorableObject* CurrentColorableObject() const { return _currentColorableObject.get(); }
    const std::shared_ptr<platform::engine::Texture2D>& Picture() const { return _picture; }

  private:
    void Init();
    void OnDatasetLoaded();
    void StartTracking();
    platform::async::Routine TakeScreenshot();
    void OnGallerySaved(const std::string& result, bool success);
    void FreePictureLater(std::shared_ptr<platform::engine::Texture2D> picture);
    // The latest page whose animal lives, else the latest page, else none.
    void FallBackCurrent();
    void LiftAnimal();
    // The lifted animal goes: its page's entry goes too, and a page still in view starts again.
    void DropLifted();

    ArTrack::DynamicDataSetLoader& _dataSetLoader;
    platform::di::SignalBus* _signal = nullptr;
    platform::rx::CompositeDisposable _disposables;
    View::ShowView* showView = nullptr;
    View::DescriptionView* descriptionView = nullptr;
    View::ScreenshotView* screenshotView = nullptr;
    View::CountdownView* countdownView = nullptr;
    scene::show::view::PicturePreviewView* picturePreviewView = nullptr;
    Show::ShowModel* showModel = nullptr;
    ColorableObject::Factory* colorableObjectFactory = nullptr;
    Project::AsyncProcessor* asyncProcessor = nullptr;
    LinkGamePresenter* linkGame = nullptr;

    platform::engine::Handle<platform::engine::GameObject> _moveableObjectContainer;
    std::shared_ptr<ColorableObject> _currentColorableObject;
    std::shared_ptr<platform::engine::Texture2D> _picture;
    bool takeScreenshot = false;

    // Found targets by name, so a page still in view can start again.
    std::map<std::string, TrackedTarget> _targets;
    std::string _liftedId;
    std::set<std::string> _unknownTargets;
    platform::tween::Tween _startDelay;
    platform::async::RoutineHandle _screenshotRoutine;
    platform::engine::Lifetime _lifetime;
};

}  // namespace zorp::Scene::Show
