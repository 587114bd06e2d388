/*
 * Drives the record scene through taps and simulated time, then compares what the views show with
 * the scene's model, the project-wide page records and the mp3 files. A take passes through a
 * dialog, a 3-2-1 count and the hiding of the count's popup before recording starts; a stop hands
 * the clip to the model and the page and writes the file. Tests that look at a file call
 * FinishWork first, because saving may still be under way after the tap. Many tests also check
 * that the controls locked for a take or playback can be tapped again, including after a failed
 * start.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>

#include "app/core/LockModel.h"
#include "app/helpers/PopupHelper.h"
#include "app/scenes/record/RecordPresenter.h"
#include "platform/engine/Time.h"
#include "platform/media/Mp3Decoder.h"
#include "tests/app/helpers/PageModelTestSupport.h"
#include "tests/app/scenes/record/RecordSceneFixture.h"

namespace recordtest {
namespace {

using zorp::Project::Helper::RecordHelper;
using zorp::Scene::Record::RecordPresenter;

// Reads the file in binary mode, so no byte is translated on the way. A file that cannot be opened
// yields an empty buffer, which is still passed to the decoder; callers check the result for null.
std::shared_ptr<platform::media::AudioClip> DecodeFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                          std::istreambuf_iterator<char>());
    return platform::media::Mp3Decoder::Decode(bytes, "page");
}

// The count shows and hides its digits by scaling them, so the scale tells which one is visible.
// The result -1 sets a missing image apart from one shrunk to 0.
float ScaleOf(ui::UIPopup& popup, const char* digit) {
    for (auto* image : popup.GameObject()->GetComponentsInChildren<ui::Image>(true)) {
        if (image->GameObject()->Name() == digit) return image->Transform()->LocalScale().x;
    }
    return -1.0f;
}

TEST_F(RecordSceneTest, TheStartButtonShowsTheControlsPagerAndListWithTheMarksOfRecordedPages) {
    Project();
    // Stored before the scene opens, so the mark on page 4 has to come from the project's records
    // and not from a take made in the scene.
    Pages().SetRecord(4, helpertest::VoiceClip(1.0));
    Open(false);
    EXPECT_TRUE(View().startButton->IsInteractable());
    EXPECT_TRUE(View().homeButton->IsInteractable());
    EXPECT_TRUE(Controls().uiView->IsHidden());
    EXPECT_EQ(Model().TotalPages.Value(), 13);
    EXPECT_TRUE(log.Contains("RecordModel.Init() => TotalPages: 13"));
    ui.Tap(*View().startButton.Get());
    Seconds(0.5);
    EXPECT_TRUE(View().startView->IsHidden());
    EXPECT_TRUE(Controls().uiView->IsVisible());
    EXPECT_TRUE(Pager().uiView->IsVisible());
    EXPECT_TRUE(List().uiView->IsVisible());
    for (int page = 1; page <= 13; ++page) EXPECT_EQ(Marked(page), page == 4) << page;
    EXPECT_FLOAT_EQ(Controls().timeDisplay->Alpha(), 0.0f);
}

TEST_F(RecordSceneTest, AfterAPageChangeTheModelIsThePagesAnimalInItsStoredSkinOrInPrint) {
    using zorp::Scene::Show::ShowContent;
    Project();
    // The skin is stored before the scene opens, while page 3 is left without one for the second
    // half of the test.
    pagemodeltest::StoreSkin(2);
    Open();
    Model().GotoPage(2);
    Seconds(1.0);
    ASSERT_EQ(ShownModel(), 2);
    const auto skinned = pagemodeltest::Look(*Pager().modelContainer.Get(), 2);
    // The ids count from 0, so page 2 is entry 1.
    EXPECT_EQ(skinned.id, ShowContent::PageIds().at(1));
    EXPECT_TRUE(skinned.wearsSkin);
    EXPECT_GT(skinned.picture.skin, 500) << "the animal is in the page's picture, in the skin's colour";

    // Without a stored skin the animal still shows, in the printed page.
    Model().GotoPage(3);
    Seconds(1.0);
    ASSERT_EQ(ShownModel(), 3);
    const auto printed = pagemodeltest::Look(*Pager().modelContainer.Get(), 3);
    EXPECT_EQ(printed.id, ShowContent::PageIds().at(2));
    EXPECT_FALSE(printed.wearsSkin);
    // Both checks are needed: something is drawn, and none of it is in the skin's colour.
    EXPECT_GT(printed.picture.drawn, 500);
    EXPECT_EQ(printed.picture.skin, 0);
}

TEST_F(RecordSceneTest, ATakeStoppedAtFiveSecondsIsSavedAttachedAndMarked) {
    Open();
    ui.Tap(*Controls().recordToggle.Get());
    Seconds(0.5);
    ui::UIPopup* ready = Popup("DialogRecordTwo");
    ASSERT_NE(ready, nullptr);
    EXPECT_EQ(MessageOf(*ready), RecordPresenter::ReadyRecordTerm);
    // The tap opened only the dialog, so the toggle must not look switched on while no take is
    // running.
    EXPECT_FALSE(Controls().recordToggle->IsOn());
    ui.Tap(*ready->Buttons()[0].Get());
    Frames(1);

    // The 3-2-1: each digit shows in its own second, and recording waits for the popup to hide.
    ui::UIPopup* count = Popup("Countdown");
    ASSERT_NE(count, nullptr);
    struct Moment {
        double at;
        bool three, two, one;
    };
    // Each time lies inside one digit's second, counted from when the popup was found.
    const Moment moments[] = {
        {0.6, true, false, false}, {1.7, false, true, false}, {2.7, false, false, true}};
    double now = 0.0;
    for (const Moment& m : moments) {
        // The times are absolute, so only the difference is waited: 0.6 s, then 1.1 s, then 1.0 s.
        Seconds(m.at - now);
        now = m.at;
        EXPECT_EQ(ScaleOf(*count, "Num3") > 0.01f, m.three) << m.at;
        EXPECT_EQ(ScaleOf(*count, "Num2") > 0.01f, m.two) << m.at;
        EXPECT_EQ(ScaleOf(*count, "Num1") > 0.01f, m.one) << m.at;
        EXPECT_FALSE(Model().Recording.Value()) << m.at;
    }
    ASSERT_TRUE(RunFor([] { return Model().Recording.Value(); }, 2.0));
    EXPECT_FALSE(Exists("Countdown")) << "the recording starts once the popup has finished hiding";
    EXPECT_TRUE(RecordHelper::IsRecording());
    EXPECT_FLOAT_EQ(Controls().timeDisplay->Alpha(), 1.0f);
    Seconds(2.05);
    // Two whole seconds of the 30 have passed; the extra 0.05 s keeps the check off the tick
    // itself.
    EXPECT_EQ(Model().Countdown.Value(), 28);
    // Locked while recording: play, home, pager and list.
    EXPECT_FALSE(CanTap(*Controls().playToggle.Get()));
    EXPECT_FALSE(CanTap(*View().homeButton.Get()));
    EXPECT_FALSE(CanTap(*Pager().nextButton.Get()));
    EXPECT_FALSE(CanTap(*List().Item(3)));

    // Completes 2.05 + 2.95 = 5 s, the length expected of the clip below.
    Seconds(2.95);
    ui.Tap(*Controls().recordToggle.Get());
    FinishWork();
    EXPECT_FALSE(Model().Recording.Value());
    auto clip = Model().Records[1];
    ASSERT_TRUE(RecordModel::IsLive(clip));
    EXPECT_NEAR(clip->Length(), 5.0, 0.1);
    // The page must hold the very clip the model holds, not just one of equal length.
    EXPECT_EQ(Pages().GetRecord(1), clip);
    EXPECT_TRUE(Marked(1));
    EXPECT_TRUE(CanTap(*View().homeButton.Get()));
    EXPECT_TRUE(CanTap(*Controls().playToggle.Get()));
    auto decoded = DecodeFile(RecordFile(1));
    ASSERT_NE(decoded, nullptr);
    EXPECT_NEAR(decoded->Length(), clip->Length(), 0.05);
    // Mp3 is lossy, so the samples are compared by correlation and not for equality.
    EXPECT_GT(helpertest::Correlation(*clip, *decoded), 0.9);

    // The next take starts from 30 again.
    StartTake();
    // A counter that went on from the first take would stand at about 25 here.
    EXPECT_EQ(Model().Countdown.Value(), 30);
}

TEST_F(RecordSceneTest, TimeUpStopsAtThirtySecondsSavesThenAsks) {
    Open();
    StartTake();
    std::vector<std::string> labels;
    for (int second = 0; second < 30; ++second) {
        // Read before each second passes, so the first label belongs to second 0 and reads 30, and
        // the last to second 29 and reads 1.
        labels.push_back(Controls().timeDisplay->GetComponentInChildren<ui::Text>()->GetText());
        Seconds(1.0);
    }
    Frames(1);
    EXPECT_EQ(labels.front(), "30");
    EXPECT_EQ(labels.back(), "1");
    // Nobody tapped: the take ended by itself, and the toggle went back with it.
    EXPECT_FALSE(Model().Recording.Value());
    EXPECT_FALSE(Controls().recordToggle->IsOn());
    ui::UIPopup* timeUp = Popup("DialogRecordOne");
    ASSERT_NE(timeUp, nullptr);
    EXPECT_EQ(MessageOf(*timeUp), RecordPresenter::TimeUpTerm);
    ASSERT_TRUE(RecordModel::IsLive(Model().Records[1]));
    EXPECT_NEAR(Model().Records[1]->Length(), 30.0, 0.05);
    EXPECT_TRUE(Marked(1));
}

TEST_F(RecordSceneTest, ACoveredTakeReplacesTheOldOneAndItsFileOnlyWhenItIsSaved) {
    Open();
    RecordTake(2.0);
    const auto first = Model().Records[1];
    // Taken once RecordTake has waited for the file, so the size is that of the finished first
    // take.
    const auto firstSize = std::filesystem::file_size(RecordFile(1));

    ui.Tap(*Controls().recordToggle.Get());
    Seconds(0.5);
    ASSERT_NE(Popup("DialogRecordTwo"), nullptr);
    EXPECT_EQ(MessageOf(*Popup("DialogRecordTwo")), RecordPresenter::CoverRecordTerm);
    ui.Tap(*Popup("DialogRecordTwo")->Buttons()[1].Get());  // cancel: nothing starts
    // Longer than the three-second count and the popup's hiding, so a take started despite the
    // cancel would show by now.
    Seconds(4.5);
    EXPECT_FALSE(Model().Recording.Value());
    EXPECT_EQ(Model().Records[1], first);

    ui.Tap(*Controls().recordToggle.Get());
    Answer("DialogRecordTwo", 0);
    ASSERT_TRUE(RunFor([] { return Model().Recording.Value(); }, 5.0));
    Seconds(4.0);
    // Checked 4 s into the new take: recording alone must not touch the saved file, or a take
    // given up halfway would cost the old one.
    EXPECT_EQ(std::filesystem::file_size(RecordFile(1)), firstSize)
        << "the old take stays until the new is saved";
    ui.Tap(*Controls().recordToggle.Get());
    FinishWork();
    EXPECT_NE(Model().Records[1], first);
    EXPECT_EQ(Pages().GetRecord(1), Model().Records[1]);
    auto decoded = DecodeFile(RecordFile(1));
    ASSERT_NE(decoded, nullptr);
    // Tells the new take of 4 s from the old one of 2 s, so the file really was replaced.
    EXPECT_NEAR(decoded->Length(), 4.0, 0.2);
}

TEST_F(RecordSceneTest, PlayAsksForATakeFirstOrPlaysItWithTheControlsLocked) {
    Open();
    ui.Tap(*Controls().playToggle.Get());
    Seconds(0.5);
    ASSERT_NE(Popup("DialogRecordOne"), nullptr);
    EXPECT_EQ(MessageOf(*Popup("DialogRecordOne")), RecordPresenter::RecordFirstTerm);
    EXPECT_FALSE(Model().Playing.Value());
    // Closes the dialog before the take begins; the half second after it lets the popup finish
    // hiding.
    Answer("DialogRecordOne", 0);
    Seconds(0.5);

    RecordTake(2.0);
    ui.Tap(*Controls().playToggle.Get());
    Frames(1);
    EXPECT_TRUE(Model().Playing.Value());
    EXPECT_TRUE(Controls().playToggle->IsOn());
    EXPECT_TRUE(Controls().AudioSource()->IsPlaying());
    EXPECT_EQ(Controls().AudioSource()->Clip(), Model().Records[1]);
    EXPECT_FALSE(CanTap(*Controls().recordToggle.Get()));
    EXPECT_FALSE(CanTap(*View().homeButton.Get()));
    EXPECT_FALSE(CanTap(*Pager().previousButton.Get()));
    EXPECT_FALSE(CanTap(*List().Item(2)));
    // Waits just past the end of the clip, so that playback ends by itself and unlocks the
    // controls without a tap.
    Seconds(Model().Records[1]->Length() + 0.1);
    EXPECT_FALSE(Model().Playing.Value());
    EXPECT_TRUE(CanTap(*Controls().recordToggle.Get()));
    EXPECT_TRUE(CanTap(*View().homeButton.Get()));

    // A tap during playback ends it.
    ui.Tap(*Controls().playToggle.Get());
    // Well short of the 2 s clip, so it is the second tap that ends playback and not the end of
    // the clip.
    Seconds(0.5);
    ui.Tap(*Controls().playToggle.Get());
    Frames(1);
    EXPECT_FALSE(Model().Playing.Value());
    EXPECT_FALSE(Controls().AudioSource()->IsPlaying());
}

TEST_F(RecordSceneTest, WithoutAMicrophoneADialogSaysSoAndNothingStarts) {
    // An empty device list stands for a machine without a microphone.
    platform::media::Microphone::SetTestDevices({});
    Open();
    ui.Tap(*Controls().recordToggle.Get());
    Seconds(0.5);
    ui::UIPopup* dialog = Popup("DialogRecordOne");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(MessageOf(*dialog), RecordPresenter::NoMicrophoneTerm);
    EXPECT_EQ(Popup("DialogRecordTwo"), nullptr);
    EXPECT_FALSE(Model().Recording.Value());
    EXPECT_TRUE(CanTap(*View().homeButton.Get()));

    // The microphone goes away between the dialog and the end of the count.
    platform::media::Microphone::SetTestSource(
        [](std::int64_t frame, int channel) { return helpertest::Voice(frame, channel); });
    Answer("DialogRecordOne", 0);
    Seconds(0.5);
    ui.Tap(*Controls().recordToggle.Get());
    Answer("DialogRecordTwo", 0);
    Seconds(1.0);
    // About a second into the count: the check made at the tap has passed, so the start itself has
    // to notice the missing device.
    platform::media::Microphone::SetTestDevices({});
    Seconds(3.5);
    EXPECT_FALSE(Model().Recording.Value());
    EXPECT_NE(Popup("DialogRecordOne"), nullptr);
    // The failed start must also release the controls, or the user could neither leave nor try
    // again.
    EXPECT_TRUE(CanTap(*View().homeButton.Get()));
    EXPECT_TRUE(CanTap(*Controls().recordToggle.Get()));
    EXPECT_TRUE(CanTap(*Pager().nextButton.Get()));
}

TEST_F(RecordSceneTest, AStopBeforeAnythingWasHeardEndsTheTakeAndKeepsTheOldOne) {
    Open();
    RecordTake(1.0);
    const auto old = Model().Records[1];
    StartTake();  // returns in the frame the take starts: the microphone has heard nothing yet
    // Confirms the premise that no sample has been captured, so the stop has nothing to save.
    ASSERT_EQ(platform::media::Microphone::GetPosition(""), 0);
    // Called on the model directly, in the same frame, because letting frames pass would give the
    // microphone something to hear.
    Model().StopRecord();
    EXPECT_FALSE(Model().Recording.Value());
    EXPECT_FALSE(RecordHelper::IsRecording());
    EXPECT_EQ(Model().Records[1], old);
    EXPECT_EQ(Pages().GetRecord(1), old);
    EXPECT_TRUE(CanTap(*View().homeButton.Get()));
    EXPECT_TRUE(CanTap(*Controls().playToggle.Get()));
    // An empty stop must leave the recorder usable, so a normal take follows and has to replace
    // the old clip.
    RecordTake(1.0);
    EXPECT_NE(Model().Records[1], old);
}

TEST_F(RecordSceneTest, AStallThatFillsTheBufferStillHandsOverTheTake) {
    Open();
    RecordTake(1.0);
    const auto oldSize = std::filesystem::file_size(RecordFile(1));
    StartTake();
    Seconds(1.0);
    // One frame of 40 s after 1 s of recording overruns the 31 s buffer. The microphone has
    // stopped by itself while the model still counts the take as running, and the tap below has to
    // settle the two.
    engine::FrameLoop::Get().Run(1, 40.0);  // the microphone runs on real time past its 31 s
    EXPECT_FALSE(platform::media::Microphone::IsRecording(""));
    EXPECT_TRUE(Model().Recording.Value());
    ui.Tap(*Controls().recordToggle.Get());
    FinishWork();
    EXPECT_FALSE(Model().Recording.Value());
    ASSERT_TRUE(RecordModel::IsLive(Model().Records[1]));
    // The full buffer is handed over, not the 30 s of the countdown and not an empty clip.
    EXPECT_FLOAT_EQ(Model().Records[1]->Length(), 31.0f);
    EXPECT_GT(std::filesystem::file_size(RecordFile(1)), oldSize);
    RecordTake(1.0);  // and the next take works
    EXPECT_NEAR(Model().Records[1]->Length(), 1.0, 0.1);
}

TEST_F(RecordSceneTest, LeavingMidTakeStopsTheMicrophoneAndKeepsTheOldFile) {
    Open();
    RecordTake(1.0);
    const auto old = Model().Records[1];
    const auto oldSize = std::filesystem::file_size(RecordFile(1));
    StartTake();
    Seconds(2.0);
    // A lock period that starts now changes the scene from outside.
    RegisterEmpty("Locked");
    Resolve<zorp::Project::Model::LockModel>().Lock();
    ASSERT_TRUE(RunFor([] { return engine::SceneManager::GetSceneByName("Record") == nullptr; }, 10.0));
    FinishWork();
    // The scene's model is gone with the scene, so the checks use the recorder, the microphone and
    // the project's page records.
    EXPECT_FALSE(RecordHelper::IsRecording());
    EXPECT_FALSE(platform::media::Microphone::IsRecording(""));
    EXPECT_EQ(Pages().GetRecord(1), old);
    EXPECT_EQ(std::filesystem::file_size(RecordFile(1)), oldSize);
    // Outlasts the 30 s take and the 31 s buffer, so any leftover timer would have fired by now.
    Seconds(31.0);  // no ticker or microphone left behind
    EXPECT_FALSE(RecordHelper::IsRecording());

    // A new visit has to be able to record, which shows that the abandoned take left no recording
    // state behind.
    Open();
    RecordTake(1.5);
    EXPECT_NEAR(Model().Records[1]->Length(), 1.5, 0.1);
}

TEST_F(RecordSceneTest, HomeLeavesAtOnceWhenEveryPageIsRecordedAndAsksOtherwise) {
    Project();
    for (int page = 1; page <= 13; ++page) Pages().SetRecord(page, helpertest::VoiceClip(0.2));
    Open();
    ui.Tap(*View().homeButton.Get());
    Frames(1);
    EXPECT_EQ(sceneRequests, std::vector<std::string>{"Home"});
    EXPECT_EQ(Popup("DialogRecordTwo"), nullptr);
    // Waits for the first visit to end before the scene is opened again below.
    ASSERT_TRUE(RunFor([] { return engine::SceneManager::GetSceneByName("Home") != nullptr; }, 10.0));

    // Drops the "Home" request of the first visit, which would otherwise be counted in the second.
    sceneRequests.clear();
    // A null clip clears the page's record, and one page without a take is enough to bring up the
    // question.
    Pages().SetRecord(5, nullptr);
    Open();
    ui.Tap(*View().homeButton.Get());
    Seconds(0.5);
    ASSERT_NE(Popup("DialogRecordTwo"), nullptr);
    EXPECT_EQ(MessageOf(*Popup("DialogRecordTwo")), RecordPresenter::AskExitTerm);
    // Button 1 stays in the scene and requests nothing; button 0, tapped further down, leaves.
    Answer("DialogRecordTwo", 1);
    Seconds(0.5);
    EXPECT_TRUE(sceneRequests.empty());
    ui.Tap(*View().homeButton.Get());
    Answer("DialogRecordTwo", 0);
    Frames(1);
    EXPECT_EQ(sceneRequests, std::vector<std::string>{"Home"});
}

}  // namespace
}  // namespace recordtest

namespace recordtest {
namespace {

// Shows the count popup without a take, to test its animation across being disabled and enabled.
TEST_F(RecordSceneTest, TheCountReplaysFromThreeEachTimeItIsEnabledAgain) {
    Open();
    zorp::Project::Helper::PopupHelper::ShowCountdownPopup({});
    Frames(1);
    ui::UIPopup* count = Popup("Countdown");
    ASSERT_NE(count, nullptr);
    Seconds(1.7);
    EXPECT_FLOAT_EQ(ScaleOf(*count, "Num3"), 0.0f);
    EXPECT_GT(ScaleOf(*count, "Num2"), 0.5f);
    count->GameObject()->SetActive(false);
    // Read with no frame in between, so the rewind has to happen in the disabling itself.
    EXPECT_FLOAT_EQ(ScaleOf(*count, "Num2"), 0.0f) << "disabling rewinds the count";
    count->GameObject()->SetActive(true);
    // After a restart, 0.6 s falls in the second of the 3. A count that went on from where it was
    // would be at 1.7 + 0.6 = 2.3 s and show the 1.
    Seconds(0.6);
    EXPECT_GT(ScaleOf(*count, "Num3"), 0.5f);
    EXPECT_FLOAT_EQ(ScaleOf(*count, "Num2"), 0.0f);
    // About 2.4 s of the count are left, and the rest of the limit leaves room for the popup to
    // hide and disappear.
    ASSERT_TRUE(RunFor([] { return !Exists("Countdown"); }, 4.0)) << "the count ends by hiding its popup";
}

}  // namespace
}  // namespace recordtest
