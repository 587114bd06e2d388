#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "app/core/BasePresenter.h"
#include "app/core/PageModel.h"
#include "app/core/ProjectModel.h"
#include "app/core/UserModel.h"
#include "platform/di/Inject.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Object.h"
#include "platform/engine/Rect.h"
#include "platform/ui/UIPopup.h"

namespace zorp::Project {

// The presenter of the whole run: it turns every scene-change request into a change through the
// "Transition" popup and the "Loading" scene, answers the back key with the "Quit" popup, logs
// focus, pause and quit, clears a stuck UI selection after the app regains focus, offers a hidden
// debug console, and loads the saved page works at start with a summary of the app's settings.
class ProjectPresenter : public Core::BasePresenter {
  public:
    // The hidden gesture of the debug console: more than `tapsToExceed` taps in the corner of the
    // safe area (this fraction of its width and height), each within `burstPause` seconds of the
    // one before.
    struct DebugConsoleSettings {
        float cornerFraction = 0.15f;
        double burstPause = 0.5;
        int tapsToExceed = 4;

        static std::filesystem::path DefaultPath();
        // The values of the file; the initial ones (with an error line) when it cannot be read.
        static DebugConsoleSettings Load(const std::filesystem::path& file = DefaultPath());
    };

    static constexpr double kClearSelectionDelaySeconds = 0.1;
    static constexpr const char* kLoadingScene = "Loading";

    // The scene of the latest change request; empty before the first.
    static inline std::string NextSceneName;

    // Without bound DebugConsoleSettings the settings asset's are used.
    using Inject = platform::di::Ctor<platform::di::SignalBus&, Model::ProjectModel&, Model::UserModel&,
                                      Model::PageModel&, const DebugConsoleSettings*>;
    ProjectPresenter(platform::di::SignalBus& signal, Model::ProjectModel& projectModel,
                     Model::UserModel& userModel, Model::PageModel& pageModel,
                     const DebugConsoleSettings* debugConsoleSettings = nullptr);

    void Initialize() override;
    void Quit();

    // What it has open, for the scene data and tests.
    platform::ui::UIPopup* TransitionPopup() const { return _transitionPopup.Get(); }
    platform::ui::UIPopup* QuitPopup() const { return _quitPopup.Get(); }
    platform::engine::GameObject* DebugConsole() const { return _debugConsole.Get(); }
    const platform::engine::Rect& DebugConsoleCorner() const { return _debugCorner; }

  private:
    void SetupDebugConsole();
    void SubscribeApplicationEvents();
    void OnApplicationFocus(bool hasFocus);
    void OnBackKey();
    void OnChangeScene(const std::string& sceneName);
    void LogSummary();

    Model::ProjectModel& _projectModel;
    Model::UserModel& _userModel;
    Model::PageModel& _pageModel;
    DebugConsoleSettings _debugSettings;
    platform::engine::Handle<platform::ui::UIPopup> _quitPopup;
    platform::engine::Handle<platform::ui::UIPopup> _transitionPopup;
    platform::engine::Handle<platform::engine::GameObject> _debugConsole;
    platform::engine::Rect _debugCorner;
};

}  // namespace zorp::Project
