/*
 * Prepares and drives the quiz scene for its tests. SetUp lays out an assets folder with terms,
 * settings and a data set of four cards, and registers the installers, popups and scenes; Open
 * then starts a scripted camera, loads the scene and listens for scene changes. After that a test
 * either shows cards to the camera, or opens with the tracker stopped and sets a target's pose and
 * status through Find and Lose. The card art and the data set are built once and shared, while the
 * folder they are saved to belongs to the single test.
 */
#include "tests/app/scenes/game/QuizFixture.h"

#include <filesystem>
#include <mutex>

#include "app/core/ChangeSceneSignal.h"
#include "app/core/ProjectInstaller.h"
#include "app/core/ProjectSettingsInstaller.h"
#include "app/helpers/RandomOrder.h"
#include "app/helpers/popups/PopupTemplates.h"
#include "app/scenes/game/GameSceneData.h"
#include "app/scenes/loading/LoadingSceneData.h"
#include "platform/ar/ArCamera.h"
#include "platform/ar/ArRuntime.h"
#include "platform/ar/CameraDevice.h"
#include "platform/ar/ObjectTracker.h"
#include "platform/ar/DatasetBuilder.h"
#include "platform/ar/ImageTargetBehaviour.h"
#include "platform/ar/TrackerManager.h"
#include "platform/di/ProjectContext.h"
#include "platform/di/SceneContextComponent.h"
#include "platform/engine/Application.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Screen.h"
#include "platform/l10n/LocalizationManager.h"
#include "tools/make-pages/BookArt.h"

namespace quiztest {

using namespace platform;
using zorp::Scene::Game::GameModel;

namespace {

// Loaded on first use and kept until the process ends, so references to its cards stay valid. Just
// the four cards named here can be asked for.
const bookart::Book& Cards() {
    static const bookart::Book book = bookart::Book::Load(
        bookart::Book::DefaultSource(), 480,
        {QuizFixture::kApple, QuizFixture::kBall, QuizFixture::kCar, QuizFixture::kMarker});
    return book;
}

// Built a single time from the same prints that Inside and Across show to the camera, so what is
// tracked and what is seen match.
const ar::Dataset& CardDataset() {
    static std::once_flag once;
    static std::unique_ptr<ar::Dataset> dataset;
    std::call_once(once, [] {
        const ar::DatasetBuilder builder;
        std::vector<ar::TargetReference> refs;
        for (const char* name :
             {QuizFixture::kApple, QuizFixture::kBall, QuizFixture::kCar, QuizFixture::kMarker}) {
            const auto& t = Cards().Get(name);
            refs.push_back(builder.Build(t.name, t.print, t.printedSize, t.stableMask));
        }
        dataset =
            std::make_unique<ar::Dataset>(QuizFixture::kDataSet, builder.Options().features, std::move(refs));
    });
    return *dataset;
}

// Camera-side placements of a card: near the middle of the frame, and half out of it sideways.
const ar::TargetPose kInsidePose = ar::TargetPose::Facing(2.2, 0, 0, -90, {0.25, 0.0});
const ar::TargetPose kAcrossPose = ar::TargetPose::Facing(2.2, 0, 0, -90, {0.8, 0.0});
// Across the frame's top edge, clear of a card inside it.
const ar::TargetPose kAcrossTopPose = ar::TargetPose::Facing(2.2, 0, 0, -90, {-0.77, 0.0});

}  // namespace

void QuizFixture::SetUp() {
    FrameTest::SetUp();
    engine::Screen::SetSize(180, 320);
    const auto assets = DataDir() / "packaged";
    // Creates the packaged folder as well, which the copies and the saved data set below go into.
    std::filesystem::create_directories(assets / "ArTrack");
    // The terms and settings as packaged; the games' pictures and clips are left out on purpose.
    for (const char* folder : {"l10n", "settings"}) {
        std::filesystem::copy(std::filesystem::path(STARORCHARD_SOURCE_DIR) / "assets" / folder,
                              assets / folder, std::filesystem::copy_options::recursive);
    }
    engine::Application::SetStreamingAssetsPath(assets.string());
    ASSERT_TRUE(CardDataset().Save((assets / "ArTrack").string()));
    // Fixes the language, so the texts do not depend on the machine running the tests.
    l10n::LocalizationManager::SetDeviceLanguageProvider([] { return std::string("zh-CN"); });

    di::ProjectContext::Get().AddInstaller(std::make_unique<zorp::Project::ProjectSettingsInstaller>());
    di::ProjectContext::Get().AddInstaller(std::make_unique<zorp::Project::ProjectInstaller>());
    zorp::Project::Helper::PopupTemplates::RegisterAll();
    zorp::Scene::Loading::LoadingSceneData::Register();
    // Home stands for the next scene: an AR scene with a camera of its own.
    engine::SceneManager::RegisterScene("Home", [](engine::Scene&) { ar::ArCamera::Create(); });
    // Seeds are handed out in turn and start over at the end: with three seeds the fourth call
    // gets the first again. The list must not be empty, as its size is the divisor.
    zorp::Project::Helper::RandomOrder::SetSeedSource([this] { return seeds[seedCalls++ % seeds.size()]; });
    ar::ArRuntime::Initialize();
}

void QuizFixture::TearDown() {
    FrameTest::TearDown();
    // The screen size is global and would carry over into the next test.
    engine::Screen::SetSize(engine::Screen::kDefaultWidth, engine::Screen::kDefaultHeight);
}

// The question term is what follows the first hyphen: card01-apple gives game/question/apple.
// Without a hyphen, npos + 1 wraps to 0 and the whole answer is used.
GameModel::Setting::Quiz QuizFixture::Quiz(const std::string& answer) {
    GameModel::Setting::Quiz quiz;
    quiz.Question = "game/question/" + answer.substr(answer.find('-') + 1);
    quiz.Answer = answer;
    return quiz;
}

void QuizFixture::Open(std::vector<GameModel::Setting::Quiz> quizzes, bool camera) {
    // The camera runs either way: its intrinsics make the AR camera's projection.
    auto source =
        std::make_shared<ar::SyntheticCamera>(ar::CameraIntrinsics::FromFieldOfView({480, 360}, 60), 5);
    // The shot is read anew for each frame, so a test can change what the camera sees while the
    // scene runs.
    source->SetScript([shot = shot_](int) { return *shot; });
    ar::CameraDevice::SetFrameSource(source);
    // The scene is what is tested here: searches land in the frame that asked for them.
    ar::ObjectTracker::SetInlineSearch(true);
    GameModel::Setting setting;
    setting.QuizList = std::move(quizzes);
    // The builder holds its own copy of the settings, so it does not depend on this function's
    // locals when the scene is built.
    engine::SceneManager::RegisterScene(
        zorp::Scene::Game::GameSceneData::kSceneName,
        [setting](engine::Scene&) mutable { zorp::Scene::Game::GameSceneData::Build(setting, {kDataSet}); });
    engine::SceneManager::LoadScene(zorp::Scene::Game::GameSceneData::kSceneName);
    Step(2);
    // A stopped tracker leaves the targets' status and pose to the test.
    if (!camera) ar::TrackerManager::GetObjectTracker().Stop();
    // Subscribed after the scene has opened, so sceneChanges holds what the test itself brings
    // about.
    di::ProjectContext::Get()
        .GetContainer()
        .Resolve<di::SignalBus>()
        .Subscribe<zorp::Project::Signal::ChangeSceneSignal>(
            [this](const zorp::Project::Signal::ChangeSceneSignal& s) {
                sceneChanges.push_back(s.SceneName);
            });
}

// Uses the same pose as Find with inside set, so a card seen by the camera and one placed by hand
// stand in the same spot.
ar::SyntheticTarget QuizFixture::Inside(const std::string& card) const {
    const auto& t = Cards().Get(card);
    return {t.print, t.printedSize, kInsidePose};
}

ar::SyntheticTarget QuizFixture::Across(const std::string& card) const {
    const auto& t = Cards().Get(card);
    return {t.print, t.printedSize, kAcrossPose};
}

ar::SyntheticTarget QuizFixture::AcrossTop(const std::string& card) const {
    const auto& t = Cards().Get(card);
    return {t.print, t.printedSize, kAcrossTopPose};
}

// Searches by the name of the tracked card, not of the object, and returns null when no target has
// it.
engine::GameObject* QuizFixture::TargetObject(const std::string& name) {
    for (auto* target : engine::FindObjectsOfType<ar::ImageTargetBehaviour>(true)) {
        if (target->TrackableName() == name) return target->GameObject();
    }
    return nullptr;
}

void QuizFixture::Find(const std::string& name, bool inside) {
    auto* object = TargetObject(name);
    ASSERT_NE(object, nullptr) << name;
    auto* target = object->GetComponent<ar::ImageTargetBehaviour>();
    // The pose comes before the status, so whoever reacts to the change already finds the target
    // in place.
    target->ApplyPose(inside ? kInsidePose : kAcrossPose);
    target->ChangeStatus(ar::TrackingStatus::Detected);
}

// Changes the status alone; the pose set by Find is not touched.
void QuizFixture::Lose(const std::string& name) {
    auto* object = TargetObject(name);
    ASSERT_NE(object, nullptr) << name;
    object->GetComponent<ar::ImageTargetBehaviour>()->ChangeStatus(ar::TrackingStatus::NoPose);
}

// Goes through the scene's own container, so the game scene has to be loaded when this is called.
zorp::Scene::Game::GamePresenter& QuizFixture::Presenter() const {
    auto* scene = engine::SceneManager::GetSceneByName(zorp::Scene::Game::GameSceneData::kSceneName);
    return di::SceneContextComponent::Find(*scene)
        ->GetContainer()
        .Resolve<zorp::Scene::Game::GamePresenter>();
}

zorp::Scene::Game::View::GameView& QuizFixture::View() const {
    return *engine::FindObjectOfType<zorp::Scene::Game::View::GameView>();
}

zorp::Scene::Game::View::FinishView& QuizFixture::Finish() const {
    return *engine::FindObjectOfType<zorp::Scene::Game::View::FinishView>();
}

// An object counts as shown once its x scale is above 0.9, so one still growing, say at 0.5, does
// not. An unknown name gives false.
bool QuizFixture::Shown(const std::string& objectName) {
    auto* object = engine::GameObject::Find(objectName);
    return object && object->Transform()->LocalScale().x > 0.9f;
}

// Looks the camera up on each call, so it also answers after a scene change; with no camera it is
// false.
bool QuizFixture::CameraOn() {
    auto* camera = engine::FindObjectOfType<ar::ArCamera>(true);
    return camera && camera->Enabled();
}

// Counts planes by the bounds check they carry. An unknown target also gives 0, so a test
// expecting 0 should be sure of the name.
int QuizFixture::PlanesUnder(const std::string& name) const {
    auto* object = TargetObject(name);
    return object ? static_cast<int>(object->GetComponentsInChildren<CheckImageTargetBounds>(true).size())
                  : 0;
}

int QuizFixture::EffectsUnder(const std::string& name) const {
    auto* object = TargetObject(name);
    if (!object) return 0;
    int count = 0;
    // Adds 1 for each direct child of that name; deeper ones are not counted.
    for (auto* t : object->Transform()->Children()) count += t->GameObject()->Name() == "TrackedEffect";
    return count;
}

}  // namespace quiztest
