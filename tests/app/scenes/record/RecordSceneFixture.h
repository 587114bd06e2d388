#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/core/ChangeSceneSignal.h"
#include "app/core/PageModel.h"
#include "app/helpers/FileHelper.h"
#include "app/helpers/RecordHelper.h"
#include "app/scenes/record/ControllerView.h"
#include "app/scenes/record/ItemView.h"
#include "app/scenes/record/PageView.h"
#include "app/scenes/record/RecordModel.h"
#include "app/scenes/record/RecordSceneData.h"
#include "app/scenes/record/RecordView.h"
#include "platform/di/SceneContext.h"
#include "platform/di/SceneContextComponent.h"
#include "platform/engine/Preferences.h"
#include "platform/engine/Time.h"
#include "platform/media/Microphone.h"
#include "platform/ui/Localize.h"
#include "platform/ui/testing/UiTester.h"
#include "tests/app/flow/FlowTestSupport.h"
#include "tests/app/helpers/HelperTestSupport.h"

namespace recordtest {

namespace engine = platform::engine;
namespace ui = platform::ui;
using zorp::Scene::Record::RecordView;
using zorp::Scene::Record::Model::RecordModel;
using zorp::Scene::Record::View::ControllerView;
using zorp::Scene::Record::View::ItemView;
using zorp::Scene::Record::View::PageView;

// The Record scene opened on the app's project context, the microphone playing a voice-like test
// signal; driven through its views with the UI tester.
class RecordSceneTest : public flowtest::ProjectFlowTest {
  protected:
    void SetUp() override {
        ProjectFlowTest::SetUp();
        platform::media::Microphone::SetTestSource(
            [](std::int64_t frame, int channel) { return helpertest::Voice(frame, channel); });
        RegisterEmpty("Home");
        zorp::Scene::Record::RecordSceneData::Register();
    }
    void TearDown() override {
        subscriptions.Dispose();
        ProjectFlowTest::TearDown();
    }

    // Opens the scene after the start-up page load; `start` taps its start button.
    // The project context, built once per test.
    void Project() {
        if (built_) return;
        BuildProject();
        built_ = true;
        Resolve<platform::di::SignalBus>()
            .Subscribe<zorp::Project::Signal::ChangeSceneSignal>(
                [this](const zorp::Project::Signal::ChangeSceneSignal& s) {
                    sceneRequests.push_back(s.SceneName);
                })
            .AddTo(subscriptions);
    }
    void Open(bool start = true) {
        Project();
        FinishWork();
        engine::SceneManager::LoadScene("Record");
        Frames(2);
        if (start) {
            ui.Tap(*View().startButton.Get());
            Seconds(0.5);
        }
    }
    void Close() {
        engine::SceneManager::LoadScene("Home");
        Frames(2);
    }

    // Frames until `done` holds, for at most `seconds`; whether it held.
    bool RunFor(const std::function<bool()>& done, double seconds) {
        const double end = engine::Time::Scaled() + seconds;
        while (!done()) {
            if (engine::Time::Scaled() > end) return false;
            platform::async::ThreadPool::Get().WaitIdle();
            Frames(1);
        }
        return true;
    }

    static RecordView& View() { return *engine::FindObjectOfType<RecordView>(); }
    static ControllerView& Controls() { return *engine::FindObjectOfType<ControllerView>(); }
    static PageView& Pager() { return *engine::FindObjectOfType<PageView>(); }
    static ItemView& List() { return *engine::FindObjectOfType<ItemView>(); }
    static RecordModel& Model() {
        auto* scene = engine::SceneManager::GetSceneByName("Record");
        return platform::di::SceneContextComponent::Find(*scene)->GetContainer().Resolve<RecordModel>();
    }
    static zorp::Project::Model::PageModel& Pages() { return Resolve<zorp::Project::Model::PageModel>(); }

    // A popup of that name that is up (shown or showing), or null.
    static ui::UIPopup* Popup(const std::string& name) {
        for (auto* popup : engine::FindObjectsOfType<ui::UIPopup>(true)) {
            if (popup->PopupName() == name && !popup->IsHidden() && !popup->IsHiding()) return popup;
        }
        return nullptr;
    }
    // Whether any popup of that name exists, in whatever state.
    static bool Exists(const std::string& name) {
        for (auto* popup : engine::FindObjectsOfType<ui::UIPopup>(true)) {
            if (popup->PopupName() == name) return true;
        }
        return false;
    }
    static std::string MessageOf(ui::UIPopup& popup) {
        engine::GameObject* label = popup.Labels().empty() ? nullptr : popup.Labels().front().Get();
        auto* localize = label ? label->GetComponent<ui::Localize>() : nullptr;
        return localize ? localize->Term() : std::string();
    }
    // Taps button `index` of the popup of that name once it has shown.
    void Answer(const std::string& name, int index) {
        Seconds(0.5);
        ui::UIPopup* popup = Popup(name);
        ASSERT_NE(popup, nullptr) << name;
        ui.Tap(*popup->Buttons().at(static_cast<std::size_t>(index)).Get());
    }
    // From a tap on record to a running recording: the ready (or cover) dialog, the 3-2-1.
    void StartTake() {
        ui.Tap(*Controls().recordToggle.Get());
        Answer("DialogRecordTwo", 0);
        // The count, then the popup's hide.
        ASSERT_TRUE(RunFor([] { return Model().Recording.Value(); }, 5.0));
    }
    // A take of about `seconds`, stopped by a tap; waits for its file.
    void RecordTake(double seconds) {
        StartTake();
        Seconds(seconds);
        ui.Tap(*Controls().recordToggle.Get());
        FinishWork();
    }
    static std::filesystem::path RecordFile(int page) {
        return std::filesystem::path(zorp::Project::Helper::FileHelper::DataFolder()) / "Record" /
               ("page-" + std::to_string(page) + ".mp3");
    }
    static bool Marked(int page) {
        ui::Toggle* item = List().Item(page);
        for (int i = 0; item && i < item->Transform()->ChildCount(); ++i) {
            engine::GameObject* child = item->Transform()->GetChild(i)->GameObject();
            if (child->Name() == "Recorded") return child->ActiveInHierarchy();
        }
        return false;
    }
    static bool CanTap(const ui::Selectable& control) {
        return control.IsInteractable() && platform::ui::CanvasGroup::InheritedBlocksRaycasts(control);
    }
    static int ShownModel() {
        engine::Transform* models = Pager().modelContainer.Get();
        int shown = -1;
        for (int i = 0; i < models->ChildCount(); ++i) {
            if (models->GetChild(i)->GameObject()->ActiveSelf()) shown = shown == -1 ? i + 1 : 0;
        }
        return shown;  // -1: none, 0: more than one
    }

    ui::testing::UiTester ui;
    std::vector<std::string> sceneRequests;
    platform::rx::CompositeDisposable subscriptions;

  private:
    bool built_ = false;
};

}  // namespace recordtest
