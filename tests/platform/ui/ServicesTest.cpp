/*
 * Exercises the services around the UI: sound playback records, animated progress, scene loading
 * with held activation, scheduled calls and immediate-mode buttons. Time moves only when a test
 * runs Frames or Seconds, at 60 frames a second, so schedules can be checked to the frame. Sounds,
 * scenes and scheduled calls are reached through static functions, while progressors, loaders and
 * panels are components the tests attach to objects. Values reported along the way are collected
 * in lists to check their order as well as the final state.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Input.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Time.h"
#include "platform/ui/Gui.h"
#include "platform/ui/GuiBehaviour.h"
#include "platform/ui/Invoker.h"
#include "platform/ui/Progressor.h"
#include "platform/ui/SceneLoader.h"
#include "platform/ui/SoundManager.h"
#include "platform/ui/Text.h"
#include "tests/platform/ui/UiFixture.h"

namespace uitest {
namespace {

class ServicesTest : public UiTest {};

TEST_F(ServicesTest, TheSoundManagerRecordsWhatPlaysUntilItStops) {
    // With a length of 0 the music has no end of its own and plays until it is stopped; the other
    // sound ends after half a second.
    ui::SoundManager::AddSound("Music", "HomeMusic", 0.0f);
    ui::SoundManager::AddSound("Effects", "Ding", 0.5f);
    auto music = ui::SoundManager::Play("Music", "HomeMusic");
    auto ding = ui::SoundManager::Play("Effects", "Ding");
    // An unknown sound still yields a controller, so callers need no null check; it just never
    // plays.
    auto missing = ui::SoundManager::Play("Music", "Nope");
    EXPECT_TRUE(music->IsPlaying());
    EXPECT_FALSE(missing->IsPlaying());
    EXPECT_FALSE(missing->Known());
    EXPECT_TRUE(log.Contains("no sound 'Nope' in the database 'Music'"));
    EXPECT_EQ(ui::SoundManager::Playing().size(), 2u);

    Seconds(0.6);  // a sound with a length ends by itself
    EXPECT_FALSE(ding->IsPlaying());
    EXPECT_TRUE(music->IsPlaying());
    music->Stop();
    // Stopping a second time, or stopping a sound that never played, changes nothing.
    music->Stop();
    missing->Stop();
    EXPECT_TRUE(ui::SoundManager::Playing().empty());
    // The history lists requests in order: the failed one is included, and stopping removes none.
    EXPECT_EQ(ui::SoundManager::History(),
              (std::vector<std::string>{"Music/HomeMusic", "Effects/Ding", "Music/Nope"}));
}

// A long run without a mixer (headless) plays thousands of sounds: the ended ones are let go and
// the history keeps only the latest plays.
TEST_F(ServicesTest, TheSoundManagerHoldsNothingOfEndedSoundsInALongRun) {
    constexpr int kPlays = 600;
    // Weak pointers, so that the test itself keeps no sound alive and a live one can only be held
    // elsewhere.
    std::vector<std::weak_ptr<ui::SoundController>> played;
    for (int i = 0; i < kPlays; ++i) {
        const std::string name = "Effect" + std::to_string(i);
        ui::SoundManager::AddSound("Effects", name, 0.5f);
        auto sound = ui::SoundManager::Play("Effects", name);
        ASSERT_TRUE(sound->IsPlaying());
        sound->Stop();
        played.push_back(sound);
    }
    // Kept playing, so exactly one sound is active at the end and the history closes with a name
    // it has seen before.
    auto last = ui::SoundManager::Play("Effects", "Effect0");
    const auto held = std::count_if(played.begin(), played.end(), [](const auto& w) { return !w.expired(); });
    EXPECT_EQ(held, 0) << "ended sounds are still held";
    const auto& history = ui::SoundManager::History();
    ASSERT_EQ(history.size(), 256u);
    EXPECT_EQ(history.back(), "Effects/Effect0");
    // There were 601 plays and 256 are kept, so the first 345, numbered 0 to 344, are gone and the
    // oldest left is Effect345.
    EXPECT_EQ(history.front(), "Effects/Effect" + std::to_string(kPlays - 255));
    EXPECT_EQ(ui::SoundManager::Playing().size(), 1u);
}

TEST_F(ServicesTest, AProgressorMovesToItsTargetAtOnceOrOverItsDuration) {
    ui::Canvas* canvas = MakeCanvas();
    auto* bar = Make("Bar", canvas->Transform(), {500, 500}, {400, 40});
    bar->SetType(ui::Image::Type::Filled);
    auto* label = Make<ui::Text>("Percent", canvas->Transform(), {500, 600}, {100, 40});
    auto* progressor = engine::GameObject::Create("Progressor")->AddComponent<ui::Progressor>();
    progressor->SetFillTarget(bar);
    progressor->SetTextTarget(label);
    std::vector<float> seen;
    progressor->OnValueChanged().Subscribe([&](const float& v) { seen.push_back(v); });

    // The second argument makes the value jump at once, without an animation.
    progressor->SetValue(0.25f, true);
    EXPECT_FLOAT_EQ(bar->FillAmount(), 0.25f);
    EXPECT_EQ(label->GetText(), "25%");
    progressor->SetAnimationDuration(0.5f);
    progressor->SetValue(0.75f);
    Seconds(0.25);
    // Half of the 0.5 seconds is over, so the value is midway between 0.25 and 0.75. A steady move
    // covers about 0.017 a frame, so the tolerance allows for being one frame off.
    EXPECT_NEAR(progressor->Value(), 0.5f, 0.02f);
    Seconds(0.3);
    EXPECT_FLOAT_EQ(progressor->Value(), 0.75f);
    EXPECT_EQ(label->GetText(), "75%");
    // Values above 1 are cut to 1.
    progressor->SetValue(2.0f, true);
    EXPECT_FLOAT_EQ(progressor->Value(), 1.0f);
    // Subscribing reports nothing by itself: the first value seen is the first one set.
    EXPECT_FLOAT_EQ(seen.front(), 0.25f);
    EXPECT_FLOAT_EQ(seen.back(), 1.0f);
    // The animation never steps back or overshoots its target.
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
}

TEST_F(ServicesTest, TheSceneLoaderReportsProgressAndHoldsActivationWhenAsked) {
    engine::SceneManager::RegisterScene("Loading", [](engine::Scene&) {
        // The loader lives in the scene it will replace, so the test has to look it up once that
        // scene is loaded.
        auto* loader = engine::GameObject::Create("Loader")->AddComponent<ui::SceneLoader>();
        loader->SetProgressor(loader->GameObject()->AddComponent<ui::Progressor>());
    });
    engine::SceneManager::RegisterScene("Target",
                                        [](engine::Scene&) { engine::GameObject::Create("TargetRoot"); });
    engine::SceneManager::LoadScene("Loading");
    Frames(1);
    auto* loader = engine::FindObjectOfType<ui::SceneLoader>();
    ASSERT_NE(loader, nullptr);
    std::vector<float> progress;
    loader->OnProgressChanged().Subscribe([&](const float& p) { progress.push_back(p); });
    // Set before loading starts, so the target cannot take over before the held state has been
    // checked.
    loader->SetAllowSceneActivation(false);
    loader->LoadSceneAsync("Target");
    Frames(10);
    EXPECT_FLOAT_EQ(progress.back(), 0.9f);  // held at 0.9
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    // At least two reports, so the progress did not arrive in a single jump.
    EXPECT_GE(progress.size(), 2u);
    EXPECT_EQ(engine::GameObject::Find("TargetRoot"), nullptr);
    // The attached progressor is sent to the same 0.9, whatever its own animation shows at this
    // point.
    EXPECT_FLOAT_EQ(loader->GetProgressor()->TargetValue(), 0.9f);

    // Activation may be allowed after the fact and then completes the load. The loader is
    // destroyed with its scene, so its pointer must not be used once the frames have run.
    loader->SetAllowSceneActivation(true);
    Frames(2);
    EXPECT_NE(engine::GameObject::Find("TargetRoot"), nullptr);
    EXPECT_EQ(engine::GameObject::Find("Loader"), nullptr);  // replaced by the loaded scene
}

// Notes the frame number of each call, so tests can check when calls came and not just how many.
class Ticker : public engine::Behaviour {
  public:
    std::vector<std::int64_t> frames;
    void Tick() { frames.push_back(engine::Time::FrameCount()); }
};

TEST_F(ServicesTest, RepeatingCallsKeepTheirScheduleAndEndWithTheirComponent) {
    auto* ticker = engine::GameObject::Create("Ticker")->AddComponent<Ticker>();
    const std::int64_t start = engine::Time::FrameCount();
    // 0.1 s at 60 frames a second: the first call 6 frames on, then every 6 frames.
    ui::Invoker::InvokeRepeating(
        *ticker, "Tick", [ticker] { ticker->Tick(); }, 0.1f, 0.1f);
    EXPECT_TRUE(ui::Invoker::IsInvoking(*ticker, "Tick"));
    Frames(18);
    ASSERT_EQ(ticker->frames.size(), 3u);
    EXPECT_EQ(ticker->frames[0] - start, 6);
    EXPECT_EQ(ticker->frames[1] - ticker->frames[0], 6);
    EXPECT_EQ(ticker->frames[2] - ticker->frames[1], 6);

    ui::Invoker::CancelInvoke(*ticker, "Tick");
    EXPECT_FALSE(ui::Invoker::IsInvoking(*ticker, "Tick"));
    // Twelve frames would have brought two more calls.
    Frames(12);
    EXPECT_EQ(ticker->frames.size(), 3u);

    ui::Invoker::InvokeRepeating(
        *ticker, "Tick", [ticker] { ticker->Tick(); }, 0.0f, 0.0f);  // every frame
    Frames(3);
    // Three calls from before the cancel and one for each of the three frames since.
    EXPECT_EQ(ticker->frames.size(), 6u);
    // The calls end with their component: one that counts outside it stops with it too.
    int counted = 0;
    // Counts in a local variable, which can still be read after the component is gone; the
    // ticker's own list cannot.
    ui::Invoker::InvokeRepeating(
        *ticker, "Count", [&counted] { ++counted; }, 0.0f, 0.0f);
    Frames(2);
    EXPECT_EQ(counted, 2);
    engine::Object::Destroy(ticker->GameObject());
    Frames(3);
    EXPECT_EQ(counted, 2) << "a call of a destroyed component ran";
}

TEST_F(ServicesTest, AOneShotCallRunsOnce) {
    auto* ticker = engine::GameObject::Create("Ticker")->AddComponent<Ticker>();
    ui::Invoker::Invoke(
        *ticker, "Tick", [ticker] { ticker->Tick(); }, 0.05f);
    // The delay of 0.05 seconds is over after about three frames, so ten leave ample room for an
    // unwanted second call.
    Frames(10);
    EXPECT_EQ(ticker->frames.size(), 1u);
    // A finished one-shot call is no longer listed as pending.
    EXPECT_FALSE(ui::Invoker::IsInvoking(*ticker, "Tick"));
}

// An immediate-mode panel: its widgets exist only through the calls made in each pass, and the
// button's return value reports a press in that same pass.
class Panel : public ui::GuiBehaviour {
  public:
    int presses = 0;
    bool showSecond = false;

  protected:
    void OnGui() override {
        if (ui::Gui::Button({10, 10, 200, 50}, "Press")) ++presses;
        if (showSecond) ui::Gui::Label({10, 70, 200, 50}, "Second");
    }
};

TEST_F(ServicesTest, ImmediateButtonsAnswerInThePassOfTheRelease) {
    auto* panel = engine::GameObject::Create("Panel")->AddComponent<Panel>();
    Frames(1);
    ASSERT_NE(ui::Gui::Find("Press"), nullptr);
    // Only what the last pass drew can be found, and the label is still switched off.
    EXPECT_EQ(ui::Gui::Find("Second"), nullptr);
    EXPECT_TRUE(user.TapGuiButton("Press"));
    EXPECT_EQ(panel->presses, 1);
    // A press needs both halves of the click on the button, so the two mixed attempts leave the
    // count at 1.
    user.Press(glm::vec2{100, 35});
    engine::Input::SimulateMouseMove({500, 500});
    user.Release();  // released elsewhere: no press
    user.Press(glm::vec2{500, 500});
    engine::Input::SimulateMouseMove({100, 35});
    user.Release();  // pressed elsewhere: no press
    EXPECT_EQ(panel->presses, 1);
    panel->showSecond = true;
    panel->SetEnabled(false);
    Frames(1);
    // A disabled panel draws nothing, not even the label just switched on, so there is no button
    // left to tap.
    EXPECT_TRUE(ui::Gui::LastPass().empty());
    EXPECT_FALSE(user.TapGuiButton("Press"));
}

}  // namespace
}  // namespace uitest
