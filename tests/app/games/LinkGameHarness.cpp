/*
 * Builds a playable link game scene for tests, with a synthetic camera looking at a printed
 * marker. SetUp packages the dataset and settings and installs the project; Open then registers
 * and loads the scene. From there a game starts either through the marker, by way of the dataset
 * loader and its tracking handlers, or directly through OpenGame. The tap and query helpers look
 * their objects up again at each call, so they need a scene that Open has loaded.
 */
#include "tests/app/games/LinkGameHarness.h"

#include <algorithm>
#include <filesystem>
#include <mutex>

#include "app/artrack/ArTrackHelper.h"
#include "app/artrack/DynamicDataSetLoader.h"
#include "app/core/ProjectInstaller.h"
#include "app/core/ProjectSettingsInstaller.h"
#include "app/games/link/LinkGameUi.h"
#include "app/helpers/RandomOrder.h"
#include "platform/ar/ArCamera.h"
#include "platform/ar/ArRuntime.h"
#include "platform/ar/CameraDevice.h"
#include "platform/ar/ObjectTracker.h"
#include "platform/ar/DatasetBuilder.h"
#include "platform/ar/TrackerManager.h"
#include "platform/di/ProjectContext.h"
#include "platform/di/SceneContextComponent.h"
#include "platform/engine/Application.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Screen.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasScaler.h"
#include "tools/make-pages/BookArt.h"

namespace linktest {

using namespace platform;

namespace {

// Loaded once per process and shared by the dataset and the camera sheet, so both use the same
// artwork. Only the marker's page is asked for.
const bookart::Book& MarkerBook() {
    static const bookart::Book book =
        bookart::Book::Load(bookart::Book::DefaultSource(), 480, {LinkGameHarness::kMarker});
    return book;
}

// Built on first use and kept until the process ends, so later tests reuse it and the returned
// reference stays valid. SetUp saves a copy into each test's own folder.
const ar::Dataset& MarkerDataset() {
    static std::once_flag once;
    static std::unique_ptr<ar::Dataset> dataset;
    std::call_once(once, [] {
        const ar::DatasetBuilder builder;
        const auto& t = MarkerBook().Get(LinkGameHarness::kMarker);
        std::vector<ar::TargetReference> refs;
        refs.push_back(builder.Build(t.name, t.print, t.printedSize, t.stableMask));
        dataset = std::make_unique<ar::Dataset>(LinkGameHarness::kDataSet, builder.Options().features,
                                                std::move(refs));
    });
    return *dataset;
}

// The index must exist in the group: callers use the result without checking it.
LinkGameButton* ByIndex(const LinkGameButtonGroup& group, int index) {
    return group.GetLinkGameButtonByIndex(index);
}

}  // namespace

void LinkGameHarness::SetUp() {
    FrameTest::SetUp();
    engine::Screen::SetSize(180, 320);
    const auto assets = DataDir() / "packaged";
    std::filesystem::create_directories(assets / "ArTrack");
    // The dataset, l10n and settings folders all go below this path, which is set before the
    // project installers are added.
    engine::Application::SetStreamingAssetsPath(assets.string());
    ASSERT_TRUE(MarkerDataset().Save((assets / "ArTrack").string()));
    for (const char* folder : {"l10n", "settings"}) {
        std::filesystem::copy(std::filesystem::path(STARORCHARD_SOURCE_DIR) / "assets" / folder,
                              assets / folder, std::filesystem::copy_options::recursive);
    }
    di::ProjectContext::Get().AddInstaller(std::make_unique<zorp::Project::ProjectSettingsInstaller>());
    di::ProjectContext::Get().AddInstaller(std::make_unique<zorp::Project::ProjectInstaller>());
    // The seeds are used in turn and start over at the end: with two seeds, the third call gets
    // the first one again. The list must not be empty, since its size is the divisor.
    zorp::Project::Helper::RandomOrder::SetSeedSource([this] { return seeds[seedCalls++ % seeds.size()]; });
    ar::ArRuntime::Initialize();
}

// The screen size is global, so it is put back for tests that expect the default.
void LinkGameHarness::TearDown() {
    FrameTest::TearDown();
    engine::Screen::SetSize(engine::Screen::kDefaultWidth, engine::Screen::kDefaultHeight);
}

// Gives predictable entries: Items(2) yields i0/I0 and i1/I1, with the two pointer fields left
// null.
std::vector<LinkGameModel::Setting::Item> LinkGameHarness::Items(int count) {
    std::vector<LinkGameModel::Setting::Item> items;
    for (int i = 0; i < count; ++i)
        items.push_back({"i" + std::to_string(i), "I" + std::to_string(i), nullptr, nullptr});
    return items;
}

// Shows the same print and size the dataset was built from, which is what lets the tracker
// recognise it.
ar::SyntheticTarget LinkGameHarness::MarkerSheet() const {
    const auto& t = MarkerBook().Get(kMarker);
    return {t.print, t.printedSize, ar::TargetPose::Facing(2.0, 10, 0, -90)};
}

void LinkGameHarness::Open(std::vector<LinkGameModel::Setting::Item> items, bool marker) {
    auto source =
        std::make_shared<ar::SyntheticCamera>(ar::CameraIntrinsics::FromFieldOfView({480, 360}, 60), 3);
    // The script holds the shared shot and reads it again for each frame, so a test can change
    // what the camera sees after the scene has opened.
    source->SetScript([s = shot](int) { return *s; });
    ar::CameraDevice::SetFrameSource(source);
    // The scene is what is tested here: searches land in the frame that asked for them.
    ar::ObjectTracker::SetInlineSearch(true);
    // Without the marker the scene opens on an empty view, and a test can add the sheet later.
    if (marker) shot->targets = {MarkerSheet()};

    engine::SceneManager::RegisterScene(kScene, [this, items](engine::Scene&) {
        ar::ArCamera::Create();
        auto* loader = engine::GameObject::Create("DynamicDataSetLoader")
                           ->AddComponent<zorp::ArTrack::DynamicDataSetLoader>();
        loader->dataSets = {kDataSet};

        ui::RectTransform* canvas = ui::RectTransform::Create("Show");
        canvas->GameObject()->AddComponent<ui::Canvas>();
        canvas->GameObject()->AddComponent<ui::CanvasScaler>()->SetReferenceResolution(
            {LinkGameUi::kReferenceWidth, LinkGameUi::kReferenceHeight});
        const LinkGameUi::Parts parts = LinkGameUi::Build(canvas);

        auto* context = engine::GameObject::Create("SceneContext")->AddComponent<di::SceneContextComponent>();
        LinkGameModel::Setting setting;
        setting.Items = items;
        LinkGameUi::Install(*context, parts, std::move(setting));

        // The Show scene's route to the game, in short.
        engine::Handle<di::SceneContextComponent> contextHandle(context);
        // The loader's targets are read once it reports that it is initialized, which is why the
        // tracking handlers are subscribed here and not while the scene is being built.
        loader->OnInitialized().Subscribe([this, loader, contextHandle] {
            for (TrackableEventHandler* handler : loader->targets) {
                handler->OnTargetTrackingFound().Subscribe([this,
                                                            contextHandle](const TrackedTarget& target) {
                    // Ignores targets without "game" in their name, anything found while the
                    // tracker is stopped, and events after the context has gone.
                    if (target.Name().find("game") == std::string::npos || !TrackerRunning() ||
                        !contextHandle)
                        return;
                    ++opened;
                    auto& presenter = contextHandle->Context()->GetContainer().Resolve<LinkGamePresenter>();
                    // Stopped before the game starts, so that finding the marker again is turned
                    // away by the tracker test above and does not start a second game.
                    zorp::ArTrack::ArTrackHelper::StopTracker();
                    presenter.GameStart(true);
                    presenter.PlayBGM();
                });
            }
        });
    });
    engine::SceneManager::LoadScene(kScene);
    Step(2);
}

// Makes the same calls in the same order as the marker route, but needs no camera image and leaves
// the opened counter alone. The half second afterwards lets the opening play out.
void LinkGameHarness::OpenGame() {
    zorp::ArTrack::ArTrackHelper::StopTracker();
    Presenter().GameStart(true);
    Presenter().PlayBGM();
    Run(0.5);
}

// Resolved from the scene's own container, so the scene has to be loaded; neither the scene nor
// its context is checked for null.
LinkGamePresenter& LinkGameHarness::Presenter() const {
    auto* scene = engine::SceneManager::GetSceneByName(kScene);
    return di::SceneContextComponent::Find(*scene)->GetContainer().Resolve<LinkGamePresenter>();
}
LinkGameModel& LinkGameHarness::Model() const {
    auto* scene = engine::SceneManager::GetSceneByName(kScene);
    return di::SceneContextComponent::Find(*scene)->GetContainer().Resolve<LinkGameModel>();
}
LinkGameView& LinkGameHarness::View() const {
    return *engine::FindObjectOfType<LinkGameView>();
}
LinkGameFeedback& LinkGameHarness::Feedback() const {
    return *engine::FindObjectOfType<LinkGameFeedback>();
}
LinkGameLineDrawer& LinkGameHarness::Drawer() const {
    return *engine::FindObjectOfType<LinkGameLineDrawer>();
}
// Both groups have the same component type, so they are told apart by object name where the other
// helpers search by type.
LinkGameButtonGroup& LinkGameHarness::Main() const {
    return *engine::GameObject::Find("MainGroup")->GetComponent<LinkGameButtonGroup>();
}
LinkGameButtonGroup& LinkGameHarness::Sub() const {
    return *engine::GameObject::Find("SubGroup")->GetComponent<LinkGameButtonGroup>();
}

// The number is the button's index within its group, the same numbering that Links reports.
void LinkGameHarness::TapMain(int index) {
    ui.Tap(*ByIndex(Main(), index)->Toggle());
}
void LinkGameHarness::TapSub(int index) {
    ui.Tap(*ByIndex(Sub(), index)->Toggle());
}
void LinkGameHarness::TapCheck() {
    ui.Tap(*engine::GameObject::Find("CheckButton")->Transform());
}
void LinkGameHarness::TapFeedbackButton() {
    ui.Tap(*Feedback().button->Transform());
}
void LinkGameHarness::TapClose() {
    ui.Tap(*engine::GameObject::Find("CloseButton")->Transform());
}

bool LinkGameHarness::GameShown() const {
    return !View().element->IsHidden();
}
bool LinkGameHarness::FeedbackShown() const {
    return !Feedback().contents->IsHidden();
}
// Visibility is read from the scale, not from an active flag. The 0.9 limit counts the button as
// shown shortly before it reaches full size.
bool LinkGameHarness::CheckShown() const {
    return engine::GameObject::Find("CheckButton")->Transform()->LocalScale().x > 0.9f;
}

std::vector<std::string> LinkGameHarness::LineNames() const {
    std::vector<std::string> names;
    for (auto* child : Drawer().Transform()->Children()) names.push_back(child->GameObject()->Name());
    // Sorted so that a comparison does not depend on the order in which the lines were drawn.
    std::sort(names.begin(), names.end());
    return names;
}

// One entry per main button, holding the index of the button it is linked to, or -1 for none. If
// main 0 is linked to sub 2 and the rest are free, the result is {2, -1, -1, -1}.
std::vector<int> LinkGameHarness::Links() const {
    std::vector<int> links;
    for (int i = 0; i < 4; ++i) {
        LinkGameButton* linked = ByIndex(Main(), i)->LinkedButton();
        links.push_back(linked ? linked->Index : -1);
    }
    return links;
}

std::vector<std::string> LinkGameHarness::Ids(const LinkGameButtonGroup& group) const {
    std::vector<std::string> ids;
    // Read in index order, so the result shows how the items were dealt out to the four places.
    for (int i = 0; i < 4; ++i) ids.push_back(ByIndex(group, i)->Id);
    return ids;
}

bool LinkGameHarness::AnyToggleOn() const {
    for (const LinkGameButtonGroup* group : {&Main(), &Sub()}) {
        for (auto* button : group->Buttons()) {
            // Buttons without a toggle are skipped; the first one that is on, in either group,
            // settles the answer.
            if (button->Toggle() && button->Toggle()->IsOn()) return true;
        }
    }
    return false;
}

// Also used by the marker callback in Open, where a stopped tracker means a game has already been
// started.
bool LinkGameHarness::TrackerRunning() {
    return ar::TrackerManager::GetObjectTracker().IsActive();
}

}  // namespace linktest
