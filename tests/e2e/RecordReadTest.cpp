/*
 * Drives the running app through the Record and Story scenes and checks that what a user makes in
 * one turns up in the other. A test opens a scene with OpenFromHome, taps real controls, and lets
 * RunUntil or Seconds move the app on until the effect can be seen. One test follows a voice take
 * from the microphone through the MP3 file to playback in Story; the other follows decoration
 * choices through a restart. Between scenes a test goes back by the home button and its dialog,
 * because OpenFromHome starts either from Home or from a fresh launch.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/core/ChangeSceneSignal.h"
#include "app/core/PageModel.h"
#include "app/helpers/FileHelper.h"
#include "app/scenes/read/ReadPageView.h"
#include "app/scenes/read/ReadStartView.h"
#include "app/scenes/record/ControllerView.h"
#include "app/scenes/record/PageView.h"
#include "app/scenes/record/RecordView.h"
#include "platform/di/ProjectContext.h"
#include "platform/di/SignalBus.h"
#include "platform/media/Microphone.h"
#include "platform/media/Mp3Decoder.h"
#include "platform/ui/Toggle.h"
#include "tests/app/helpers/HelperTestSupport.h"
#include "tests/e2e/AppFixture.h"

namespace {

namespace engine = platform::engine;
namespace ui = platform::ui;
using zorp::Scene::Read::ReadStartView;
using zorp::Scene::Read::Page::ReadPageView;
using zorp::Scene::Record::RecordView;
using zorp::Scene::Record::View::ControllerView;
using zorp::Scene::Record::View::PageView;

class RecordReadTest : public e2e::AppFixture {
  protected:
    // Boots to Home, then opens `scene` as the home menu does, by its name.
    void OpenFromHome(const std::string& scene) {
        // After a launch the start-up is played through first: Start, the hint, then Home. A later
        // call in the same run finds Home loaded and skips this. Called from another scene it
        // would wait for Start, so a test returns to Home beforehand.
        if (!IsLoaded("Home")) {
            ASSERT_TRUE(RunUntil([] { return IsLoaded("Start"); }));
            DismissArHint();
            ASSERT_TRUE(RunUntil([] { return IsLoaded("Home"); }));
        }
        // The last change is over once its transition popup has gone.
        ASSERT_TRUE(RunUntil([] {
            // One popup with this name is enough to keep waiting; the condition holds when none is
            // found, which includes having no popups.
            for (auto* popup : engine::FindObjectsOfType<ui::UIPopup>(true)) {
                if (popup->PopupName() == "Transition") return false;
            }
            return true;
        }));
        // The scene name travels as a signal on the project's own bus, so the change runs through
        // the app's handling of it and needs no menu button.
        platform::di::ProjectContext::Get().GetContainer().Resolve<platform::di::SignalBus>().Fire(
            zorp::Project::Signal::ChangeSceneSignal{scene});
        // The new scene can be there while Loading still is, so both are checked. The name is
        // captured by value, and the extra half second lets the scene run a little before its
        // controls are tapped.
        ASSERT_TRUE(RunUntil([scene] { return IsLoaded(scene) && !IsLoaded("Loading"); }));
        Seconds(0.5);
    }
    void Tap(const ui::Selectable& control) { ui.Tap(control); }
    void Answer(const std::string& popup, int button) {
        // Waits up to five seconds for the popup. A failed assertion returns from this function,
        // so the lookup below is not reached with a null popup.
        ASSERT_TRUE(RunUntil([popup] { return ShownPopup(popup) != nullptr; }, 5.0)) << popup;
        // The button is a zero-based index into the popup's list, and at() throws when the popup
        // has fewer buttons.
        ui.Tap(*ShownPopup(popup)->Buttons().at(static_cast<std::size_t>(button)).Get());
    }
    // Looks at direct children only and returns the first with this name. A null parent gives
    // null, as does a name that is not there; the callers use the result at once, so the names
    // have to match the scene's objects.
    static engine::GameObject* Find(engine::Transform* parent, const std::string& name) {
        for (int i = 0; parent && i < parent->ChildCount(); ++i) {
            if (parent->GetChild(i)->GameObject()->Name() == name) return parent->GetChild(i)->GameObject();
        }
        return nullptr;
    }
    // Pages count from 1 here, as in the file name page-1.mp3, so page 2 is index 1. Page 0 would
    // turn into a huge index, at which at() throws.
    static engine::Transform* RecordPagePart(int page, const std::string& name) {
        auto* pager = engine::FindObjectOfType<PageView>();
        return Find(pager->Pages().at(static_cast<std::size_t>(page - 1))->Transform(), name)->Transform();
    }
    // Counts pages the same way but takes them from ReadPageView, so it needs the Story scene to
    // be open.
    static engine::Transform* StoryPagePart(int page, const std::string& name) {
        auto* pages = engine::FindObjectOfType<ReadPageView>();
        return Find(pages->Pages().at(static_cast<std::size_t>(page - 1))->Transform(), name)->Transform();
    }
    // Gives the names of the active children in child order. Comparing the result with a list of
    // one name therefore also proves that no other child is on.
    static std::vector<std::string> Shown(engine::Transform* container) {
        std::vector<std::string> names;
        for (int i = 0; i < container->ChildCount(); ++i) {
            if (container->GetChild(i)->GameObject()->ActiveSelf())
                names.push_back(container->GetChild(i)->GameObject()->Name());
        }
        return names;
    }
};

TEST_F(RecordReadTest, ATakeFromTheMicrophoneIsSavedAsMp3AndReadBackInTheStory) {
    // Set before the recording starts, so the take has a known content. The checks below compare
    // it with VoiceClip, so both have to be the same voice.
    platform::media::Microphone::SetTestSource(
        [](std::int64_t frame, int channel) { return helpertest::Voice(frame, channel); });
    OpenFromHome("Record");
    Tap(*engine::FindObjectOfType<RecordView>()->startButton.Get());
    Seconds(0.5);
    auto& controls = *engine::FindObjectOfType<ControllerView>();
    // This tap does not switch recording on by itself: a dialog comes first, and the toggle is
    // awaited as on only after its first button is tapped.
    Tap(*controls.recordToggle.Get());
    Answer("DialogRecordTwo", 0);
    ASSERT_TRUE(RunUntil([&controls] { return controls.recordToggle->IsOn(); }, 5.0));
    // This is the length of the take. The check on the decoded clip expects 5.0 seconds within
    // 0.1, so the two numbers change together.
    Seconds(5.0);
    Tap(*controls.recordToggle.Get());
    // The second tap ends the take. The file is waited for instead of expected at once.
    ASSERT_TRUE(RunUntil(
        [] {
            return std::filesystem::exists(zorp::Project::Helper::FileHelper::DataFolder() / "Record" /
                                           "page-1.mp3");
        },
        5.0));

    // The file holds what the microphone heard.
    const auto path = zorp::Project::Helper::FileHelper::DataFolder() / "Record" / "page-1.mp3";
    std::ifstream in(path, std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                          std::istreambuf_iterator<char>());
    auto decoded = platform::media::Mp3Decoder::Decode(bytes, "page-1");
    ASSERT_NE(decoded, nullptr);
    EXPECT_NEAR(decoded->Length(), 5.0, 0.1);
    // The reference is made a tenth of a second longer than the take, about 5.1 seconds for 5.0,
    // so it covers the whole decoded clip.
    const auto heard = helpertest::VoiceClip(decoded->Length() + 0.1);
    // MP3 is lossy, so the samples cannot be compared for equality; a correlation above 0.9 shows
    // that it is the same sound.
    EXPECT_GT(helpertest::Correlation(*heard, *decoded), 0.9);

    // Home asks first, since the other pages have no take.
    Tap(*engine::FindObjectOfType<RecordView>()->homeButton.Get());
    Answer("DialogRecordTwo", 0);
    ASSERT_TRUE(RunUntil([] { return IsLoaded("Home") && !IsLoaded("Loading"); }));

    OpenFromHome("Story");
    auto& start = *engine::FindObjectOfType<ReadStartView>();
    EXPECT_TRUE(start.askContent->ActiveSelf());
    // Tapping the button found in the ask panel is what leads to the playback awaited below.
    Tap(*start.askContent->GetComponentInChildren<ui::Button>());
    Seconds(0.45);
    auto& pages = *engine::FindObjectOfType<ReadPageView>();
    // The clip is looked at only once the player is running. Its length and sound are then held
    // against the decoded file and the same reference, which ties Story's playback to the take
    // made in Record.
    ASSERT_TRUE(RunUntil([&pages] { return pages._voicePlayer->IsPlaying(); }, 2.0));
    const auto& played = pages._voicePlayer->Clip();
    ASSERT_NE(played, nullptr);
    EXPECT_NEAR(played->Length(), decoded->Length(), 0.05);
    EXPECT_GT(helpertest::Correlation(*heard, *played), 0.9);
    EXPECT_FALSE(log.Contains(engine::LogLevel::Error, ""));
}

TEST_F(RecordReadTest, DecorationChoicesOutlastARestartInRecordAndStory) {
    OpenFromHome("Record");
    Tap(*engine::FindObjectOfType<RecordView>()->startButton.Get());
    Seconds(0.5);
    Tap(*engine::FindObjectOfType<PageView>()->nextButton.Get());
    Seconds(1.0);
    // Page 2: the third background, rainbow on, fence off.
    Tap(*Find(RecordPagePart(2, "BackgroundChoices"), "Background 3")->GetComponent<ui::Toggle>());
    // A tap flips a toggle, so this and the next line rely on rainbow starting off and fence
    // starting on. A change of those defaults would turn the expectations below around.
    Tap(*Find(RecordPagePart(2, "IconChoices"), "rainbow")->GetComponent<ui::Toggle>());
    Tap(*Find(RecordPagePart(2, "IconChoices"), "fence")->GetComponent<ui::Toggle>());
    Tap(*engine::FindObjectOfType<RecordView>()->homeButton.Get());
    Answer("DialogRecordTwo", 0);
    ASSERT_TRUE(RunUntil([] { return IsLoaded("Home") && !IsLoaded("Loading"); }));

    // The restart makes the checks depend on what was stored, not on what the closed run still
    // held in memory.
    Quit();
    Launch();
    OpenFromHome("Record");
    // Checked before the start button is tapped, so the stored choices have to be applied as soon
    // as the scene opens. Both the pictures and the toggles that choose them are looked at, since
    // either could be restored without the other.
    EXPECT_EQ(Shown(RecordPagePart(2, "Backgrounds")), std::vector<std::string>{"Background 3"});
    EXPECT_TRUE(
        Find(RecordPagePart(2, "BackgroundChoices"), "Background 3")->GetComponent<ui::Toggle>()->IsOn());
    EXPECT_TRUE(Find(RecordPagePart(2, "Icons"), "rainbow")->ActiveSelf());
    EXPECT_FALSE(Find(RecordPagePart(2, "Icons"), "fence")->ActiveSelf());
    EXPECT_TRUE(Find(RecordPagePart(2, "IconChoices"), "rainbow")->GetComponent<ui::Toggle>()->IsOn());
    Tap(*engine::FindObjectOfType<RecordView>()->startButton.Get());
    Seconds(0.5);
    Tap(*engine::FindObjectOfType<RecordView>()->homeButton.Get());
    Answer("DialogRecordTwo", 0);
    ASSERT_TRUE(RunUntil([] { return IsLoaded("Home") && !IsLoaded("Loading"); }));

    OpenFromHome("Story");
    // Story has page objects of its own, so this shows that the choices made in Record reach a
    // second view.
    EXPECT_EQ(Shown(StoryPagePart(2, "Backgrounds")), std::vector<std::string>{"Background 3"});
    EXPECT_TRUE(Find(StoryPagePart(2, "Icons"), "rainbow")->ActiveSelf());
    EXPECT_FALSE(Find(StoryPagePart(2, "Icons"), "fence")->ActiveSelf());
}

}  // namespace
