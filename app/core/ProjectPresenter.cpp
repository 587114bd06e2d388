/*
 * Runs the app-wide reactions for as long as the presenter lives. Initialize connects input,
 * application events and signals, and each subscription goes into Disposables, so disposing those
 * ends them together. The back key and scene-change requests open popups, and the popup handles
 * double as the flags that stop a second one. A scene change passes through NextSceneName: the
 * request stores the name there, and the popup's callback then opens the loading scene.
 */
#include "app/core/ProjectPresenter.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <vector>

#include "app/cloud/CloudService.h"
#include "app/core/AppFocusSignal.h"
#include "app/core/ChangeSceneSignal.h"
#include "app/helpers/PopupHelper.h"
#include "platform/engine/Application.h"
#include "platform/engine/FrameLoop.h"
#include "platform/engine/Input.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Screen.h"
#include "platform/engine/Template.h"
#include "platform/rx/FrameStreams.h"
#include "platform/rx/Operators.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"

namespace zorp::Project {

using Helper::PopupHelper;
using platform::engine::Application;
using platform::engine::Input;
using platform::engine::Log;
using platform::rx::Disposable;

namespace {

const char* TrueFalse(bool value) {
    return value ? "True" : "False";
}

// Wraps a listener id so that disposal removes the listener, which lets application hooks live in
// Disposables next to the stream subscriptions.
Disposable Listening(platform::engine::HookId id) {
    return Disposable([id] { Application::RemoveListener(id); });
}

}  // namespace

std::filesystem::path ProjectPresenter::DebugConsoleSettings::DefaultPath() {
    return std::filesystem::path(Application::StreamingAssetsPath()) / "settings" / "debug-console.json";
}

ProjectPresenter::DebugConsoleSettings ProjectPresenter::DebugConsoleSettings::Load(
    const std::filesystem::path& file) {
    DebugConsoleSettings settings;
    try {
        std::ifstream in(file);
        if (!in) throw std::runtime_error("the file cannot be opened");
        const nlohmann::json json = nlohmann::json::parse(in);
        // A member absent from the file keeps its initial value, while one of the wrong type
        // throws and ends the reading.
        settings.cornerFraction = json.value("cornerFraction", settings.cornerFraction);
        settings.burstPause = json.value("burstPause", settings.burstPause);
        settings.tapsToExceed = json.value("tapsToExceed", settings.tapsToExceed);
    } catch (const std::exception& error) {
        Log::Error("Debug console settings " + file.string() + " not read: " + error.what());
        // Returns a fresh record, not `settings`: an error at the third member would leave the
        // first two already overwritten.
        return DebugConsoleSettings();
    }
    return settings;
}

// A bound settings record wins; the file is read only when the pointer is null. The reset hook
// hangs on a static, so it is registered once however many presenters are built.
ProjectPresenter::ProjectPresenter(platform::di::SignalBus& signal, Model::ProjectModel& projectModel,
                                   Model::UserModel& userModel, Model::PageModel& pageModel,
                                   const DebugConsoleSettings* debugConsoleSettings)
    : BasePresenter(signal),
      _projectModel(projectModel),
      _userModel(userModel),
      _pageModel(pageModel),
      _debugSettings(debugConsoleSettings ? *debugConsoleSettings : DebugConsoleSettings::Load()) {
    // The name lasts the run; a loop reset (a new test) starts without one.
    static const platform::engine::HookId forget =
        platform::engine::FrameLoop::Get().OnReset([] { NextSceneName.clear(); });
    (void)forget;
}

void ProjectPresenter::Initialize() {
    SetupDebugConsole();
    SubscribeApplicationEvents();
    (platform::rx::EveryUpdate() |
     platform::rx::Where([] { return Input::GetKeyDown(platform::engine::KeyCode::Escape); }))
        .Subscribe([this] { OnBackKey(); })
        .AddTo(Disposables);
    Signal
        .Subscribe<Signal::ChangeSceneSignal>(
            [this](const Signal::ChangeSceneSignal& signal) { OnChangeScene(signal.SceneName); })
        .AddTo(Disposables);
    // Subscribed before Init, so the summary is not missed even if the pages finish loading inside
    // that call.
    _pageModel.OnInitialized().Subscribe([this] { LogSummary(); }).AddTo(Disposables);
    _pageModel.Init();
}

void ProjectPresenter::SetupDebugConsole() {
    if (!_projectModel.UseDebugConsole()) return;
    platform::engine::GameObject* console = _projectModel.GetDebugConsoleTemplate().Instantiate();
    if (!console) return;
    platform::engine::Object::DontDestroyOnLoad(console);
    _debugConsole = console;
    platform::engine::Handle<platform::ui::Canvas> canvas =
        console->GetComponentInChildren<platform::ui::Canvas>(true);
    // Starts hidden. Only the canvas is switched off; the console object itself stays in place.
    if (canvas) canvas->SetEnabled(false);

    const platform::engine::Rect safe = platform::engine::Screen::SafeArea();
    // The corner starts at the safe area's origin. For a safe area at (0, 40) measuring 1000 by
    // 2000 and a fraction of 0.15, it spans x 0 to 150 and y 40 to 340. It is worked out once and
    // does not follow a later change of the safe area.
    _debugCorner = platform::engine::Rect(safe.x, safe.y, safe.width * _debugSettings.cornerFraction,
                                          safe.height * _debugSettings.cornerFraction);
    const platform::engine::Rect corner = _debugCorner;
    // A negative setting counts as 0; cast to an unsigned size as it is, it would become a huge
    // number that no burst could exceed.
    const std::size_t needed = static_cast<std::size_t>(std::max(0, _debugSettings.tapsToExceed));
    (platform::rx::EveryUpdate() | platform::rx::Where([corner] {
         return Input::GetMouseButtonDown(0) && corner.Contains(Input::MousePosition());
     }) |
     platform::rx::BufferUntilQuiet(_debugSettings.burstPause, true))
        .Subscribe([canvas, needed](const std::vector<platform::rx::Unit>& taps) {
            // A burst arrives as one list after the taps have paused. With tapsToExceed at 4, four
            // taps do nothing and five toggle the canvas.
            if (taps.size() <= needed) return;
            if (platform::ui::Canvas* target = canvas.Get()) target->SetEnabled(!target->Enabled());
        })
        .AddTo(Disposables);
}

void ProjectPresenter::SubscribeApplicationEvents() {
    Listening(Application::AddFocusListener([this](bool hasFocus) {
        OnApplicationFocus(hasFocus);
    })).AddTo(Disposables);
    Listening(Application::AddPauseListener([](bool paused) {
        Log::Info(std::string("ApplicationPauseHandler, isPause: ") + TrueFalse(paused));
    })).AddTo(Disposables);
    // Once: the listener goes with the first quit.
    auto quit = std::make_shared<platform::engine::HookId>(0);
    *quit = Application::AddQuitListener([quit] {
        Log::Info("ApplicationQuitHandler");
        // The id is shared through a pointer because it exists only after AddQuitListener has
        // returned, when the lambda has already been made.
        Application::RemoveListener(*quit);
    });
    // Removes the listener as well when the presenter is disposed before any quit.
    Listening(*quit).AddTo(Disposables);
}

void ProjectPresenter::OnApplicationFocus(bool hasFocus) {
    Log::Info(std::string("ApplicationFocusHandler, hasFocus: ") + TrueFalse(hasFocus));
    Signal.TryFire(Signal::AppFocusSignal{hasFocus});
    if (!hasFocus) return;
    if (!platform::ui::EventSystem::Current().CurrentSelectedGameObject()) return;
    // Whether something is selected is checked now, but the clearing comes 0.1 seconds later and
    // drops whatever is selected by then.
    platform::rx::Timer(kClearSelectionDelaySeconds)
        .Subscribe([] { platform::ui::EventSystem::Current().SetSelectedGameObject(nullptr); })
        .AddTo(Disposables);
}

void ProjectPresenter::OnBackKey() {
    // The key does nothing while a quit popup is up or a scene change is under way.
    if (_quitPopup || _transitionPopup) return;
    _quitPopup = PopupHelper::ShowQuitPopup(Guard([this] { Quit(); }), Guard([this] {
                                                if (platform::ui::UIPopup* popup = _quitPopup.Get())
                                                    popup->Hide();
                                            }));
}

void ProjectPresenter::OnChangeScene(const std::string& sceneName) {
    // Stored before the check below, so a request for "B" while "A" is pending opens no second
    // popup but still replaces the target.
    NextSceneName = sceneName;
    // A change under way loads whatever name is latest when the loading scene starts.
    if (_transitionPopup) return;
    _transitionPopup =
        PopupHelper::ShowTransitionPopup({}, Guard([this] {
                                             if (platform::ui::UIPopup* popup = _transitionPopup.Get()) {
                                                 popup->Hide();
                                             }
                                             // Opens only the loading scene; the target itself
                                             // waits in NextSceneName.
                                             platform::engine::SceneManager::LoadScene(kLoadingScene);
                                         }),
                                         {}, {});
}

// The presenter's constructor needs a UserModel, whose own constructor stores the language and
// product number, so both have been set by the time they are logged.
void ProjectPresenter::LogSummary() {
    Log::Info("程式名稱:" + Application::ProductName());
    Log::Info("程式版本:" + Application::Version());
    Log::Info("產品編號:" + _userModel.ProductNumber());
    Log::Info("預設語系:" + _userModel.DefaultLanguage());
    Log::Info("預設網域:" + project::service::CloudService::CurrentDomain().ToString());
    Log::Info(std::string("是否開啟兒童鎖:") + TrueFalse(_userModel.ActiveLock()));
}

void ProjectPresenter::Quit() {
    Application::Quit();
}

}  // namespace zorp::Project
