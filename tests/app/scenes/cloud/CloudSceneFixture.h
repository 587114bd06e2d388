/*
 * Brings up the app's cloud scene for a test and lets the test act on it as a user would. SetUp
 * builds the project context on top of the cloud server fixture, logs an account in and registers
 * the scenes; Open then loads the scene, and the helpers look up its views, tap their elements and
 * step frames until a condition holds. Pictures, recordings and page flags that the rows should
 * show are put in place before Open, since the rows are built there. Opened URLs and requested
 * scene changes are collected in two vectors, so a test can check them afterwards.
 */
#pragma once

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/core/ChangeSceneSignal.h"
#include "app/core/ProjectInstaller.h"
#include "app/core/ProjectSettingsInstaller.h"
#include "app/core/UserModel.h"
#include "app/helpers/FileHelper.h"
#include "app/helpers/popups/PopupTemplates.h"
#include "app/scenes/cloud/CaptureView.h"
#include "app/scenes/cloud/CloudSceneData.h"
#include "app/scenes/cloud/CloudView.h"
#include "app/scenes/cloud/DetailView.h"
#include "app/scenes/cloud/UploadView.h"
#include "app/scenes/loading/LoadingSceneData.h"
#include "platform/async/ThreadPool.h"
#include "platform/di/ProjectContext.h"
#include "platform/di/SignalBus.h"
#include "platform/engine/Application.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Preferences.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Screen.h"
#include "platform/l10n/LocalizationManager.h"
#include "platform/ui/Button.h"
#include "platform/ui/Localize.h"
#include "platform/ui/UIPopup.h"
#include "platform/ui/testing/UiTester.h"
#include "tests/app/cloud/CloudFixture.h"
#include "tests/app/helpers/HelperTestSupport.h"

namespace cloudscenetest {

namespace fs = std::filesystem;
namespace engine = platform::engine;
namespace ui = platform::ui;
using zorp::Project::Model::UserModel;
using zorp::Scene::Cloud::CloudSceneData;
using zorp::Scene::Cloud::CloudView;
using zorp::Scene::Cloud::view::CaptureView;
using zorp::Scene::Cloud::view::DetailView;
using zorp::Scene::Cloud::view::PageItem;
using zorp::Scene::Cloud::view::UploadView;

// The app's project context with a logged-in account against the loopback cloud server, the
// popups, and the "Cloud" scene, driven frame by frame through its views.
class CloudSceneTest : public cloudtest::CloudTest {
  protected:
    // SetUp gives this name to the user model, so it is what the book field shows when the scene
    // opens.
    static constexpr const char* kBook = "Mia's Orchard";
    static constexpr int kScreenWidth = 540;
    static constexpr int kScreenHeight = 960;

    void SetUp() override {
        CloudTest::SetUp();
        engine::Screen::SetSize(kScreenWidth, kScreenHeight);  // a small phone keeps the drawing quick
        // The device language and the stored preference agree on zh-CN before the context is
        // built; tests that compare label text rely on the Chinese wording.
        platform::l10n::LocalizationManager::SetDeviceLanguageProvider([] { return std::string("zh-CN"); });
        engine::Preferences::SetString(UserModel::DEFAULT_LANGUAGE_KEY, "zh-CN");
        zorp::Project::Helper::PopupTemplates::RegisterAll();
        zorp::Scene::Loading::LoadingSceneData::Register();
        CloudSceneData::Register();
        engine::SceneManager::RegisterScene("Home",
                                            [](engine::Scene&) { engine::GameObject::Create("HomeRoot"); });
        // Records the URL and reports success instead of opening it. The function captures this
        // fixture, so TearDown replaces it with an empty one.
        engine::Application::SetUrlOpener([this](const std::string& url) {
            opened.push_back(url);
            return true;
        });
        auto& project = platform::di::ProjectContext::Get();
        project.AddInstaller(std::make_unique<zorp::Project::ProjectSettingsInstaller>());
        project.AddInstaller(std::make_unique<zorp::Project::ProjectInstaller>());
        project.Build();
        User().SetUserAccount(cloudtest::kAccount);
        User().SetUserPassword(cloudtest::kPassword);
        User().SetBookName(kBook);
        // Only the requested scene's name is kept, in the order of the requests, so a test can
        // tell one request from two.
        Resolve<platform::di::SignalBus>().Subscribe<zorp::Project::Signal::ChangeSceneSignal>(
            [this](const zorp::Project::Signal::ChangeSceneSignal& change) {
                sceneChanges.push_back(change.SceneName);
            });
        // The condition never holds, so exactly 5 frames pass; the false result is expected and
        // ignored.
        Settle([] { return false; }, 5);  // the start-up page load
        // WriteFile does not create folders, so both must exist before a test stores anything in
        // them.
        fs::create_directories(DataDir() / "Picture");
        fs::create_directories(DataDir() / "Record");
    }

    void TearDown() override {
        // Work still on the pool is finished first, so that no job runs on while the state below
        // it is taken down.
        platform::async::ThreadPool::Get().WaitIdle();
        engine::Application::SetUrlOpener({});
        CloudTest::TearDown();
    }

    template <class T>
    static T& Resolve() {
        // Works only once SetUp has built the context; the object stays owned by the container.
        return platform::di::ProjectContext::Get().GetContainer().Resolve<T>();
    }
    static UserModel& User() { return Resolve<UserModel>(); }

    // Steps frames, joining the thread pool's work first, until `done` holds.
    bool Settle(const std::function<bool()>& done, int maxFrames = kMaxFrames) {
        // The condition is checked before each frame, so one that already holds costs no frame.
        // With maxFrames 5 it is checked up to six times, the last time after the fifth frame.
        for (int i = 0; i < maxFrames; ++i) {
            if (done()) return true;
            platform::async::ThreadPool::Get().WaitIdle();
            Frames(1);
        }
        return done();
    }

    // Opens the scene and waits until its rows are built from the reloaded pages.
    void Open() {
        engine::SceneManager::LoadScene(CloudSceneData::SceneName);
        // The assertion leaves only this function when it fails; the test body that called Open
        // goes on.
        ASSERT_TRUE(Settle([] {
            // The view may not exist yet in the first frames, so it is looked up again on each
            // check and tested for null.
            auto* view = engine::FindObjectOfType<UploadView>();
            return view && view->Items().size() == 13;
        })) << "the rows are built once the pages are reloaded";
        Frames(2);
    }
    // Lets the view animations finish.
    void Animate() {
        // A fixed run of 22 frames, as the condition never holds.
        Settle([] { return false; }, 22);
    }

    // These look the view up on each call and dereference it unchecked, so the scene must be open.
    static UploadView& Upload() { return *engine::FindObjectOfType<UploadView>(); }
    static CaptureView& Capture() { return *engine::FindObjectOfType<CaptureView>(); }
    static CloudView& Main() { return *engine::FindObjectOfType<CloudView>(); }
    static DetailView& Detail() { return *engine::FindObjectOfType<DetailView>(); }
    // Pages count from 1 and the rows from 0: Row(1) is Items()[0] and Row(13) is Items()[12].
    // Page 0 is not valid, as the index would wrap round.
    static PageItem& Row(int page) { return *Upload().Items()[static_cast<std::size_t>(page - 1)]; }

    void Tap(const engine::Component& element) { user.Tap(element); }
    void OpenUploadList() {
        Tap(*Detail().editButton);
        Animate();
    }

    // A 4:3 picture of one colour, stored as the page's picture.
    static void StorePicture(int page, engine::Color color) {
        engine::Texture2D picture(64, 48, engine::TextureFormat::RGB24, false);
        std::vector<engine::Color> pixels(64 * 48, color);
        picture.SetPixels(pixels);
        zorp::Project::Helper::FileHelper::SavePicture(page, picture);
    }
    void StoreRecording(int page, double seconds = 1.0) {
        // Page 2 is stored as Record/page-2.mp3.
        zorp::Project::Helper::FileHelper::SaveRecording(
            helpertest::VoiceClip(seconds), DataDir() / "Record" / ("page-" + std::to_string(page) + ".mp3"));
        platform::async::ThreadPool::Get().WaitIdle();  // the encoding runs on a worker
    }
    void WriteFile(const std::string& relative, const std::string& content) {
        // Binary mode keeps the bytes as given, and an existing file is replaced.
        std::ofstream out(DataDir() / relative, std::ios::binary);
        out << content;
    }

  public:
    // Public, so code outside the fixture class that holds a reference to it can write files too.
    void WriteFileIn(const std::string& relative, const std::string& content) {
        WriteFile(relative, content);
    }
    void RemoveFolder(const std::string& name) { fs::remove_all(DataDir() / name); }

  protected:
    // The "Upload" popups that exist now.
    static std::vector<ui::UIPopup*> Popups(const std::string& name) {
        // Matches whatever exact name is passed, not just "Upload", and keeps the order in which
        // the search finds them.
        std::vector<ui::UIPopup*> found;
        for (auto* popup : engine::FindObjectsOfType<ui::UIPopup>(true)) {
            if (popup->PopupName() == name) found.push_back(popup);
        }
        return found;
    }
    static ui::UIPopup* Popup(const std::string& name) {
        auto found = Popups(name);
        // The last one found is taken as the newest; null means none exists, which tests use to
        // check that a popup is gone.
        return found.empty() ? nullptr : found.back();
    }
    static std::string LabelTerm(ui::UIPopup& popup, std::size_t label) {
        // A missing label, an empty slot and a label without the component all give "(none)", so a
        // comparison fails with a readable value instead of a crash.
        if (label >= popup.Labels().size() || !popup.Labels()[label]) return "(none)";
        auto* localize = popup.Labels()[label]->GetComponent<ui::Localize>();
        return localize ? localize->Term() : "(none)";
    }
    // Gives the text on display, which changes with the language, where LabelTerm gives the key
    // behind it.
    static std::string LabelText(ui::UIPopup& popup, std::size_t label) {
        if (label >= popup.Labels().size() || !popup.Labels()[label]) return "(none)";
        auto* text = popup.Labels()[label]->GetComponent<ui::Text>();
        return text ? text->GetText() : "(none)";
    }
    // Taps the first (confirm) or second button of the newest popup of that name.
    void TapPopupButton(const std::string& name, std::size_t button) {
        ui::UIPopup* popup = Popup(name);
        ASSERT_NE(popup, nullptr) << name;
        // Buttons count from 0: with two buttons, index 1 passes and 2 fails here before it is
        // used.
        ASSERT_GT(popup->Buttons().size(), button);
        Tap(*popup->Buttons()[button].Get());
    }

    ui::testing::UiTester user;
    std::vector<std::string> opened;
    std::vector<std::string> sceneChanges;
};

}  // namespace cloudscenetest
