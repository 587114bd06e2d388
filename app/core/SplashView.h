#pragma once

#include "app/artrack/ObbExtractor.h"
#include "app/core/PermissionRequester.h"
#include "platform/async/Routine.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/Object.h"
#include "platform/rx/Disposable.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/UIPopup.h"
#include "platform/ui/UIView.h"

namespace zorp::project {

// The first scene's view. It prepares the device (the datasets on Android, the three permissions
// with the "Permission" popup while one is missing), then loads "Start" behind itself, fades out
// and unloads its own scene.
class SplashView : public platform::engine::Behaviour {
  public:
    static constexpr const char* kNextScene = "Start";
    static constexpr double kWaitSeconds = 1.0;
    static constexpr float kFadeSeconds = 0.4f;

    platform::engine::Handle<ArTrack::ObbExtractor> obbExtractor;
    platform::engine::Handle<Project::PermissionRequester> permissionRequester;
    platform::engine::Handle<platform::ui::UIView> view;
    platform::engine::Handle<platform::ui::CanvasGroup> content;

    platform::ui::UIPopup* Popup() const { return _popup.Get(); }
    int DisplayProgress() const { return _displayProgress; }

  protected:
    void Start() override;
    void OnDestroy() override;
    void OnApplicationFocus(bool hasFocus) override;

  private:
    platform::async::Routine StartSequence();
    platform::async::Routine CheckAgainOnFocus();
    platform::async::Routine LoadScene();
    void OnPermissions(bool missing);
    void CheckPermissions();

    platform::engine::Handle<platform::ui::UIPopup> _popup;
    int _displayProgress = 0;
    int _toProgress = 0;
    bool _isOpenSettings = false;
    bool _loading = false;
    platform::rx::Disposable _permissions;
};

}  // namespace zorp::project
