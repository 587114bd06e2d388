/*
 * Runs the Story scene in a built project, with recorded takes on disk and decoration choices in
 * the preferences, and follows a reader through its pages. A page change shows the new page at
 * once and, after a wait of 0.4 s, its model and its take; the buttons stay disabled until then.
 * The tests identify the page by three independent signs: the page label, the active model and the
 * length of the playing clip. Takes and preferences have to be written before the scene is loaded,
 * and Settle() has to follow a page change before its outcome is checked.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/core/ChangeSceneSignal.h"
#include "app/helpers/FileHelper.h"
#include "app/scenes/read/ReadModelController.h"
#include "app/scenes/read/ReadPageController.h"
#include "app/scenes/read/ReadPageView.h"
#include "app/scenes/read/ReadStartView.h"
#include "app/scenes/read/StorySceneData.h"
#include "platform/engine/Preferences.h"
#include "platform/engine/Time.h"
#include "platform/ui/LocalizationParamsManager.h"
#include "platform/ui/testing/UiTester.h"
#include "tests/app/flow/FlowTestSupport.h"
#include "tests/app/helpers/HelperTestSupport.h"
#include "tests/app/helpers/PageModelTestSupport.h"

namespace {

namespace engine = platform::engine;
namespace fs = std::filesystem;
namespace ui = platform::ui;
using platform::ui::MoveDirection;
using zorp::Project::Helper::FileHelper;
using zorp::Scene::Read::ReadStartView;
using zorp::Scene::Read::Page::ReadModelController;
using zorp::Scene::Read::Page::ReadPageController;
using zorp::Scene::Read::Page::ReadPageView;

// Each page's take has its own length, so the one playing tells its page.
double TakeSeconds(int page) {
    // Lengths run from 0.6 s for page 1 to 1.8 s for page 13, always 0.1 s apart. Playing() relies
    // on that distance.
    return 0.5 + 0.1 * page;
}

class ReadSceneTest : public flowtest::ProjectFlowTest {
  protected:
    void SetUp() override {
        ProjectFlowTest::SetUp();
        // The tests leave for "Home" but need nothing in it, so an empty scene serves as the
        // destination.
        RegisterEmpty("Home");
        zorp::Scene::Read::StorySceneData::Register();
    }
    void TearDown() override {
        // The subscription's callback writes into this fixture, so it is ended before the project
        // is torn down.
        subscriptions.Dispose();
        ProjectFlowTest::TearDown();
    }

    static void SaveTakes(int from, int to) {
        for (int page = from; page <= to; ++page)
            FileHelper::SaveRecordClip(page, helpertest::VoiceClip(TakeSeconds(page)));
        // Waits until background work is done, so that a test can remove or overwrite a take
        // without a late write bringing it back.
        platform::async::ThreadPool::Get().WaitIdle();
    }
    static fs::path TakeFile(int page) { return fs::path(FileHelper::GetRecordClipFullPath(page)); }

    void Open() {
        BuildProject();
        // Listens before the story is loaded, so that no scene request from the scene is missed.
        Resolve<platform::di::SignalBus>()
            .Subscribe<zorp::Project::Signal::ChangeSceneSignal>(
                [this](const zorp::Project::Signal::ChangeSceneSignal& s) {
                    sceneRequests.push_back(s.SceneName);
                })
            .AddTo(subscriptions);
        FinishWork();
        engine::SceneManager::LoadScene("Story");
        Frames(2);
    }
    // Taps the start (or the ask content's read) button.
    void StartReading() {
        ReadStartView& start = *engine::FindObjectOfType<ReadStartView>();
        // Takes whichever content is active, so that tests with missing takes start reading
        // through the same call.
        engine::GameObject* content =
            start.startContent->ActiveSelf() ? start.startContent.Get() : start.askContent.Get();
        ui.Tap(*content->GetComponentInChildren<ui::Button>());
    }
    // Polls once before each frame and gives up when `seconds` of scaled game time have passed.
    // The result must be checked, since running out of time is only reported by false.
    bool RunFor(const std::function<bool()>& done, double seconds) {
        const double end = engine::Time::Scaled() + seconds;
        while (!done()) {
            if (engine::Time::Scaled() > end) return false;
            // Lets background work finish within the frame, so the outcome does not depend on how
            // fast the machine is.
            platform::async::ThreadPool::Get().WaitIdle();
            Frames(1);
        }
        return true;
    }
    // Lets a page change finish: the wait, the load, the take starting.
    void Settle() {
        // This goes 0.05 s beyond the 0.4 s wait. Much more would let page 1's take of 0.6 s end
        // before a test asks what is playing.
        Seconds(0.45);
        FinishWork();
    }

    static ReadPageView& Pages() { return *engine::FindObjectOfType<ReadPageView>(); }
    static ReadPageController& Controls() { return *engine::FindObjectOfType<ReadPageController>(); }
    // Pages count from 1 and the container from 0. A page outside the range makes at() throw,
    // including page 0, which wraps round to a huge index.
    static ui::UIView* Page(int page) { return Pages().Pages().at(static_cast<std::size_t>(page - 1)).Get(); }
    static platform::media::AudioSource& Voice() { return *Pages()._voicePlayer.Get(); }
    // The page whose take is playing, 0 for none.
    static int Playing() {
        if (!Voice().IsPlaying() || !Voice().Clip()) return 0;
        for (int page = 1; page <= 13; ++page) {
            // The tolerance is less than half the 0.1 s between two lengths, so at most one page
            // fits: page 3 at 0.8 s accepts lengths between 0.76 and 0.84.
            if (std::abs(Voice().Clip()->Length() - TakeSeconds(page)) < 0.04) return page;
        }
        // A clip is playing but has no page's length. This differs from 0 so that a wrong clip is
        // not taken for silence.
        return -1;
    }
    // Gives the page of the one active model, -1 when none is active and 0 when there are several.
    static int ShownModel() {
        engine::Transform* models = engine::FindObjectOfType<ReadModelController>()->modelContainer.Get();
        int shown = -1;
        for (int i = 0; i < models->ChildCount(); ++i) {
            // The first active child sets its number and a second one sets 0. As 0 is not -1,
            // later ones cannot turn it back into a page.
            if (models->GetChild(i)->GameObject()->ActiveSelf()) shown = shown == -1 ? i + 1 : 0;
        }
        return shown;
    }
    static bool ButtonsEnabled() {
        return Controls().previousButton->Interactable() && Controls().nextButton->Interactable();
    }
    void GotoPage(int page) {
        // Goes forward only. The controller is looked for first because Current() dereferences it,
        // and the loop has to stop if the scene is gone.
        while (engine::FindObjectOfType<ReadPageController>() && Current() < page) {
            Controls().NextPage();
            // The page change has to finish before the next one is asked for.
            Settle();
        }
    }
    static int Current() {
        auto* params = Controls().pageText->GetComponent<ui::LocalizationParamsManager>();
        // Reads the number given to the page label, so it tells what the reader sees; 0 means that
        // no number has been set yet.
        const std::string* value = params->GetParameterValue("CurrentPage");
        return value ? std::stoi(*value) : 0;
    }

    // The member has the same name as the namespace alias. Both can be used, because a name before
    // :: is looked up among namespaces and types only.
    ui::testing::UiTester ui;
    std::vector<std::string> sceneRequests;
    platform::rx::CompositeDisposable subscriptions;
};

TEST_F(ReadSceneTest, EveryPageRecordedShowsTheStartContentAndOneMissingTheAskContent) {
    SaveTakes(1, 13);
    Open();
    ReadStartView& start = *engine::FindObjectOfType<ReadStartView>();
    EXPECT_TRUE(start.startContent->ActiveSelf());
    EXPECT_FALSE(start.askContent->ActiveSelf());
    EXPECT_EQ(ShownModel(), -1);
    EXPECT_EQ(Playing(), 0);
    for (int page = 1; page <= 13; ++page)
        EXPECT_FALSE(Page(page)->IsVisible()) << "nothing shows before reading starts";

    engine::SceneManager::LoadScene("Home");
    Frames(2);
    // Removed between two visits: the choice between start and ask content is made when the scene
    // loads, and one missing take out of 13 is enough to change it.
    fs::remove(TakeFile(5));
    engine::SceneManager::LoadScene("Story");
    Frames(2);
    // The first view went away with its scene, so the new one has to be found.
    ReadStartView& again = *engine::FindObjectOfType<ReadStartView>();
    EXPECT_FALSE(again.startContent->ActiveSelf());
    EXPECT_TRUE(again.askContent->ActiveSelf());
}

TEST_F(ReadSceneTest, StartShowsPageOneAtOnceAndPlaysItsTakeAfterFourTenths) {
    SaveTakes(1, 13);
    Open();
    StartReading();
    EXPECT_TRUE(Page(1)->IsVisible());
    EXPECT_FALSE(Controls().previousButton->GameObject()->ActiveSelf());
    EXPECT_TRUE(Controls().nextButton->GameObject()->ActiveSelf());
    EXPECT_EQ(Controls().pageText->GetText(), "1 / 13");
    EXPECT_FALSE(ButtonsEnabled());
    // Still within the 0.4 s wait, so neither model nor take may have appeared.
    Seconds(0.3);
    EXPECT_EQ(ShownModel(), -1);
    EXPECT_EQ(Playing(), 0);
    Settle();
    EXPECT_EQ(ShownModel(), 1);
    EXPECT_EQ(Playing(), 1);
    EXPECT_TRUE(ButtonsEnabled());
}

TEST_F(ReadSceneTest, AfterAPageChangeTheModelIsThePagesAnimalInItsStoredSkinOrInPrint) {
    using zorp::Scene::Show::ShowContent;
    SaveTakes(1, 13);
    // Only page 2 gets a skin, which leaves page 3 as the printed case below.
    pagemodeltest::StoreSkin(2);
    Open();
    StartReading();
    Settle();
    ui.Tap(*Controls().nextButton.Get());
    Settle();
    ASSERT_EQ(ShownModel(), 2);
    engine::Transform& models = *engine::FindObjectOfType<ReadModelController>()->modelContainer.Get();
    const auto skinned = pagemodeltest::Look(models, 2);
    // The ids count from 0, so index 1 belongs to page 2.
    EXPECT_EQ(skinned.id, ShowContent::PageIds().at(1));
    EXPECT_TRUE(skinned.wearsSkin);
    EXPECT_GT(skinned.picture.skin, 500) << "the animal is in the page's picture, in the skin's colour";

    // Without a stored skin the animal still shows, in the printed page.
    Seconds(1.0);
    ui.Tap(*Controls().nextButton.Get());
    Settle();
    ASSERT_EQ(ShownModel(), 3);
    const auto printed = pagemodeltest::Look(models, 3);
    EXPECT_EQ(printed.id, ShowContent::PageIds().at(2));
    EXPECT_FALSE(printed.wearsSkin);
    EXPECT_GT(printed.picture.drawn, 500);
    // Together with the line above this says that the animal is drawn, but with nothing in the
    // skin's colour.
    EXPECT_EQ(printed.picture.skin, 0);
}

TEST_F(ReadSceneTest, NextPreviousAndResetSlideTheRightWayAndPlayThePageShown) {
    SaveTakes(1, 13);
    Open();
    StartReading();
    Settle();
    GotoPage(12);
    ASSERT_EQ(Current(), 12);
    ui.Tap(*Controls().nextButton.Get());
    // Going forward, the new page enters from the right while the old one leaves to the left;
    // going back mirrors both.
    EXPECT_EQ(Page(13)->ShowBehavior().animation.direction, MoveDirection::Right);
    EXPECT_EQ(Page(12)->HideBehavior().animation.direction, MoveDirection::Left);
    EXPECT_TRUE(Page(13)->IsShowing());
    EXPECT_FALSE(Controls().nextButton->GameObject()->ActiveSelf());
    EXPECT_EQ(Controls().pageText->GetText(), "13 / 13");
    // A tap during the wait does nothing.
    ui.Tap(*Controls().previousButton.Get());
    EXPECT_EQ(Current(), 13);
    Settle();
    EXPECT_EQ(Playing(), 13);
    ui.Tap(*Controls().previousButton.Get());
    EXPECT_EQ(Page(12)->ShowBehavior().animation.direction, MoveDirection::Left);
    EXPECT_EQ(Page(13)->HideBehavior().animation.direction, MoveDirection::Right);
    Settle();
    EXPECT_EQ(Playing(), 12);

    ui.Tap(*engine::GameObject::Find("ResetButton")->GetComponent<ui::Button>());
    EXPECT_TRUE(Page(1)->IsVisible()) << "reset shows page 1 at once";
    EXPECT_TRUE(Page(12)->IsHidden());
    // Reset silences page 12's take at once and does not let it play on through the wait for page
    // 1.
    EXPECT_EQ(Playing(), 0);
    Settle();
    EXPECT_EQ(Playing(), 1);
    EXPECT_EQ(ShownModel(), 1);
}

TEST_F(ReadSceneTest, AMissingTruncatedOrEmptyTakeStaysSilentAndGivesTheButtonsBack) {
    // Pages 5 to 13 have no take, so this visit starts from the ask content.
    SaveTakes(1, 4);
    {
        std::ifstream in(TakeFile(3), std::ios::binary);
        // The extra parentheses round the first iterator keep this from being parsed as a function
        // declaration.
        std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        in.close();
        // Keeps only the first 40 bytes. The whole take was read and the input closed beforehand,
        // because opening with trunc empties the file.
        std::ofstream(TakeFile(3), std::ios::binary | std::ios::trunc).write(bytes.data(), 40);
    }
    // Opening with trunc and closing again leaves a file that exists but has no bytes.
    std::ofstream(TakeFile(4), std::ios::binary | std::ios::trunc).close();
    fs::remove(TakeFile(2));
    Open();
    StartReading();
    Settle();
    ASSERT_EQ(Playing(), 1);
    for (int page : {2, 3, 4}) {
        ui.Tap(*Controls().nextButton.Get());
        Settle();
        EXPECT_EQ(Current(), page);
        // Page and model move on as usual; a take that cannot be played costs only the sound.
        EXPECT_EQ(ShownModel(), page);
        EXPECT_EQ(Playing(), 0) << page;
        EXPECT_TRUE(ButtonsEnabled()) << page;
    }
}

TEST_F(ReadSceneTest, AResetDuringALoadPlaysOnlyThePageShownAndNoButtonComesBackEarly) {
    SaveTakes(1, 13);
    Open();
    StartReading();
    Settle();
    ui.Tap(*Controls().nextButton.Get());  // to page 2
    // Half of the 0.4 s wait, so the reset arrives while the change to page 2 is still pending.
    Seconds(0.2);
    ui.Tap(*engine::GameObject::Find("ResetButton")->GetComponent<ui::Button>());
    // The first change's wait ends 0.2 s in; it must neither play page 2 nor free the buttons.
    for (int frame = 0; frame < 18; ++frame) {
        // Finishing background work on each frame gives an outdated load the chance to show
        // itself. The frames have to run past the end of the first wait but stop before the
        // reset's own wait is over, when the buttons rightly come back.
        platform::async::ThreadPool::Get().WaitIdle();
        Frames(1);
        EXPECT_NE(Playing(), 2);
        EXPECT_NE(ShownModel(), 2);
        EXPECT_FALSE(ButtonsEnabled());
    }
    Settle();
    EXPECT_EQ(Playing(), 1);
    EXPECT_EQ(ShownModel(), 1);
    EXPECT_TRUE(ButtonsEnabled());
    // By now page 1's take of 0.6 s has ended, and page 2's must not follow it.
    Seconds(2.0);
    EXPECT_NE(Playing(), 2);
}

TEST_F(ReadSceneTest, LeavingDuringTheWaitIsSafe) {
    SaveTakes(1, 13);
    Open();
    StartReading();
    Seconds(0.3);  // the start view has faded; the model and the take are still to come
    ui.Tap(*engine::GameObject::Find("HomeButton")->GetComponent<ui::Button>());
    Frames(1);
    // Compares the whole list, so one tap must give exactly one request.
    EXPECT_EQ(sceneRequests, std::vector<std::string>{"Home"});
    ASSERT_TRUE(RunFor([] { return engine::SceneManager::GetSceneByName("Story") == nullptr; }, 10.0));
    // Runs well past the 0.4 s wait after the scene has gone, so a callback left over from it
    // would have fired by now.
    Seconds(1.0);
    FinishWork();
    EXPECT_TRUE(log.Contains("Received the 'BackToHome' game event."));
}

TEST_F(ReadSceneTest, DecorationsShowTheStoredChoicesAndAreStoredAgainOnLeaving) {
    using platform::engine::Preferences;
    // Choices are stored as an index from 0, so the value 2 shows "Background 3".
    Preferences::SetString("Page01Background", R"({"defaultValue":0,"currentValue":2})");
    Preferences::SetString(
        "Page01Icon",
        R"({"flower":false,"grass":false,"butterfly":false,"cloud":false,"rainbow":true,"fence":false})");
    // Page 2 has three titles, so 9 is out of range: a warning is logged, "Title 1" is shown and 0
    // is stored on leaving.
    Preferences::SetString("Page02Title", R"({"defaultValue":0,"currentValue":9})");
    Open();
    // Searches the page's direct children only and gives null if none has the name. The lambda
    // `shown` dereferences its argument, so the name has to exist.
    auto part = [](int page, const char* name) {
        engine::Transform* view = Page(page)->Transform();
        for (int i = 0; i < view->ChildCount(); ++i) {
            if (view->GetChild(i)->GameObject()->Name() == name) return view->GetChild(i);
        }
        // The cast gives this return the same type as the one above, which a lambda without a
        // stated return type requires.
        return static_cast<engine::Transform*>(nullptr);
    };
    auto shown = [](engine::Transform* container) {
        std::vector<std::string> names;
        for (int i = 0; i < container->ChildCount(); ++i) {
            if (container->GetChild(i)->GameObject()->ActiveSelf())
                names.push_back(container->GetChild(i)->GameObject()->Name());
        }
        return names;
    };
    EXPECT_EQ(shown(part(1, "Backgrounds")), std::vector<std::string>{"Background 3"});
    EXPECT_EQ(shown(part(1, "Icons")), std::vector<std::string>{"rainbow"});
    EXPECT_EQ(shown(part(2, "Titles")), std::vector<std::string>{"Title 1"});
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "chooses variant 9 of 3"));
    // Opening the scene stores nothing for a page without a choice; the key appears only once the
    // scene is left.
    EXPECT_FALSE(Preferences::HasKey("Page05Icon"));
    engine::SceneManager::LoadScene("Home");
    Frames(2);
    EXPECT_TRUE(Preferences::HasKey("Page05Icon"));
    EXPECT_EQ(Preferences::GetString("Page02Title"), R"({"defaultValue":0,"currentValue":0})");
}

}  // namespace
