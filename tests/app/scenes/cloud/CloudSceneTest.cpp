/*
 * Tests the cloud scene from the user's side: the page list, switching between its views, playing
 * recordings, storing the book name, the upload dialogs and capturing a page as a picture. Most
 * tests prepare files or page flags, open the scene, tap through the views, let the animations run
 * and then check the views, the data folder, the log or the server's requests. The small helpers
 * read a row's state and compare pictures. The test of the capture rectangle's arithmetic needs no
 * scene and runs without the fixture.
 */
#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/scenes/cloud/CloudSignals.h"
#include "platform/engine/Transform.h"
#include "platform/media/AudioSource.h"
#include "platform/media/ImageConversion.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Text.h"
#include "tests/app/helpers/PageModelTestSupport.h"
#include "tests/app/scenes/cloud/CloudSceneFixture.h"

namespace cloudscenetest {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// False also when the button or the child is missing, so a false result alone does not prove that
// the child exists. Tests therefore check "On" and "Off" as a pair, one of them expected true.
bool ChildActive(const PageItem& row, ui::UIButton* button, const char* child) {
    (void)row;
    engine::Transform* found = button ? button->Transform()->Find(child) : nullptr;
    return found && found->GameObject()->ActiveSelf();
}

// Null when the row has no such child or the child has no image; the tests dereference the result
// directly.
ui::Image* Thumbnail(const PageItem& row) {
    engine::Transform* found = row.Row()->Transform()->Find("Thumbnail");
    return found ? found->GameObject()->GetComponent<ui::Image>() : nullptr;
}

// The audio source sits on the row's own object, so each row plays, pauses and stops by itself.
platform::media::AudioSource* Source(const PageItem& row) {
    return row.Row()->GetComponent<platform::media::AudioSource>();
}

// Names come in child order. Comparing the whole list with one name checks both that this child is
// on and that its siblings are off.
std::vector<std::string> ActiveChildren(engine::Transform* container) {
    std::vector<std::string> names;
    for (int i = 0; i < container->ChildCount(); ++i) {
        if (container->GetChild(i)->GameObject()->ActiveSelf())
            names.push_back(container->GetChild(i)->GameObject()->Name());
    }
    return names;
}

// A file that cannot be opened yields no bytes, so the decoder gets an empty buffer; callers check
// the result for null before using it.
std::shared_ptr<engine::Texture2D> Decode(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                          std::istreambuf_iterator<char>()};
    return platform::media::ImageConversion::LoadImage(bytes);
}

// Mean absolute difference per channel (0..1) between two pictures of one size.
double MeanDifference(const engine::Texture2D& a, const engine::Texture2D& b) {
    // The loops run over the first picture's size, so the second must be at least as large. Alpha
    // is left out.
    double sum = 0;
    for (int y = 0; y < a.Height(); ++y) {
        for (int x = 0; x < a.Width(); ++x) {
            const engine::Color p = a.GetPixel(x, y);
            const engine::Color q = b.GetPixel(x, y);
            sum += std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b);
        }
    }
    // Three channels are summed for each pixel, hence the 3. If every channel of every pixel
    // differs by 0.1, each pixel adds 0.3 and the result is 0.1. Starting with 3.0 keeps the
    // product in floating point.
    return sum / (3.0 * a.Width() * a.Height());
}

TEST_F(CloudSceneTest, TheListHasARowPerPageWithItsNumberStoredPictureAndRecording) {
    StorePicture(2, engine::Color{0.9f, 0.2f, 0.2f, 1});
    StoreRecording(2);
    // Starts with the bytes of a JPEG header but holds no image, so the file exists and fails only
    // when decoded. The space ends the last hex escape; a hex digit there would be read as part of
    // it.
    WriteFile("Picture/page-5.jpg", "\xFF\xD8\xFF not really a JPEG");
    StorePicture(8, engine::Color{0.2f, 0.2f, 0.9f, 1});
    // Index 7 is page 8. The flag is changed before Open, because the rows are built from the
    // pages there.
    Resolve<zorp::Project::Model::PageModel>().GetPages()[7]->canUpload = false;
    Open();
    ASSERT_EQ(Upload().Items().size(), 13u);

    for (int page = 1; page <= 13; ++page) {
        SCOPED_TRACE(page);
        const PageItem& row = Row(page);
        EXPECT_EQ(row.Index(), page);
        EXPECT_EQ(row.Row()->Name(), "PageItem - " + std::to_string(page));
        auto* label = row.Row()->Transform()->Find("PageText")->GameObject()->GetComponent<ui::Text>();
        EXPECT_EQ(label->GetText(), "第 " + std::to_string(page) + " 页") << "the page's own number";
    }

    // Page 2 has both files, so its capture and record buttons show "On", and the thumbnail is
    // opaque and has a sprite.
    const PageItem& withPicture = Row(2);
    EXPECT_TRUE(withPicture.CaptureButton()->GameObject()->ActiveSelf());
    EXPECT_TRUE(ChildActive(withPicture, withPicture.CaptureButton(), "On"));
    EXPECT_FALSE(ChildActive(withPicture, withPicture.CaptureButton(), "Off"));
    ASSERT_NE(Thumbnail(withPicture)->GetSprite(), nullptr);
    EXPECT_EQ(Thumbnail(withPicture)->GetColor().a, 1.0f);
    EXPECT_NE(withPicture.Background(), nullptr);
    EXPECT_TRUE(ChildActive(withPicture, withPicture.RecordButton(), "On"));
    EXPECT_NE(Source(withPicture)->Clip(), nullptr);

    const PageItem& notUploadable = Row(8);  // its picture is shown, without a capture button
    EXPECT_FALSE(notUploadable.CaptureButton()->GameObject()->ActiveSelf());
    ASSERT_NE(Thumbnail(notUploadable)->GetSprite(), nullptr);
    EXPECT_EQ(Thumbnail(notUploadable)->GetColor().a, 1.0f);
    EXPECT_EQ(notUploadable.Background(), nullptr);
    EXPECT_EQ(Row(9).Row()->Name(), "PageItem - 9") << "the rows after it are built";

    for (int page : {3, 5}) {  // none stored, and a corrupt file: both without a thumbnail
        SCOPED_TRACE(page);
        const PageItem& without = Row(page);
        EXPECT_TRUE(ChildActive(without, without.CaptureButton(), "Off"));
        EXPECT_FALSE(ChildActive(without, without.CaptureButton(), "On"));
        // The image component is still there for a page without a picture; only its alpha tells
        // that nothing is shown.
        EXPECT_EQ(Thumbnail(without)->GetColor().a, 0.0f) << "transparent";
        EXPECT_EQ(without.Background(), nullptr);
        EXPECT_TRUE(ChildActive(without, without.RecordButton(), "Off"));
        EXPECT_EQ(Source(without)->Clip(), nullptr);
    }
}

TEST_F(CloudSceneTest, EditCancelAndCaptureSwitchTheScreensAndHomeAsksForHomeOnce) {
    Open();
    EXPECT_TRUE(Main().uiView->IsVisible());
    EXPECT_TRUE(Detail().uiView->IsVisible());
    EXPECT_TRUE(Upload().uiView->IsHidden());
    EXPECT_TRUE(Capture().uiView->IsHidden());

    Tap(*Detail().editButton);
    // Checked straight after the tap, while the transition is still running; the settled states
    // are checked only after Animate.
    EXPECT_TRUE(Main().uiView->IsHiding()) << "animated";
    EXPECT_TRUE(Upload().uiView->IsShowing());
    Animate();
    EXPECT_TRUE(Main().uiView->IsHidden());
    EXPECT_TRUE(Detail().uiView->IsHidden());
    EXPECT_TRUE(Upload().uiView->IsVisible());
    EXPECT_TRUE(Capture().uiView->IsHidden());

    Tap(*Row(3).CaptureButton());
    Animate();
    EXPECT_TRUE(Capture().uiView->IsVisible());
    EXPECT_TRUE(Upload().uiView->IsHidden());
    Tap(*Capture().cancelButton);
    Animate();
    EXPECT_TRUE(Upload().uiView->IsVisible());
    EXPECT_TRUE(Capture().uiView->IsHidden());
    // The folder was empty from SetUp and this test stored nothing, so any file in it would come
    // from the cancelled capture.
    EXPECT_TRUE(fs::is_empty(DataDir() / "Picture")) << "cancel writes nothing";

    Tap(*Upload().cancelButton);
    Animate();
    EXPECT_TRUE(Main().uiView->IsVisible());
    EXPECT_TRUE(Detail().uiView->IsVisible());
    EXPECT_TRUE(Upload().uiView->IsHidden());

    EXPECT_THAT(sceneChanges, IsEmpty());
    Tap(*Main().homeButton);
    // The list must match exactly, so a second request from the same tap would fail here.
    EXPECT_THAT(sceneChanges, ElementsAre("Home"));
}

TEST_F(CloudSceneTest, TheRecordButtonPlaysAndPausesAndEveryListActionStopsIt) {
    StoreRecording(2);
    Open();
    OpenUploadList();
    platform::media::AudioSource* source = Source(Row(2));

    // Three taps walk through play, pause and play again; the last leaves the clip playing for the
    // next check.
    Tap(*Row(2).RecordButton());
    EXPECT_TRUE(source->IsPlaying());
    Tap(*Row(2).RecordButton());
    EXPECT_TRUE(source->IsPaused());
    Tap(*Row(2).RecordButton());
    EXPECT_TRUE(source->IsPlaying());

    // Page 7 has no clip. Its button must also leave page 2's playback alone.
    Tap(*Row(7).RecordButton());  // no recording: nothing happens
    EXPECT_EQ(Source(Row(7))->Clip(), nullptr);
    EXPECT_TRUE(source->IsPlaying());

    struct Case {
        const char* action;
        std::function<void()> tap;
    };
    const std::vector<Case> stops{
        {"upload", [&] { Tap(*Upload().uploadButton); }},
        {"capture", [&] { Tap(*Row(5).CaptureButton()); }},
        {"cancel", [&] { Tap(*Upload().cancelButton); }},
    };
    // Each round must start with the list on screen and the recording playing, but the previous
    // action may have left a dialog or another view open. After "capture", for example, the
    // capture view is showing, so its cancel button is tapped to get back to the list.
    for (const Case& c : stops) {
        SCOPED_TRACE(c.action);
        if (!Upload().uiView->IsVisible()) {
            for (auto* popup : Popups("DialogCloudTwo")) popup->Hide(true);
            if (Capture().uiView->IsVisible()) Tap(*Capture().cancelButton);
            if (Main().uiView->IsVisible()) Tap(*Detail().editButton);
            Animate();
        }
        for (auto* popup : Popups("DialogCloudTwo")) popup->Hide(true);
        Frames(2);
        // The button toggles, so a tap while the recording plays would pause it and spoil the
        // round.
        if (!source->IsPlaying()) Tap(*Row(2).RecordButton());
        ASSERT_TRUE(source->IsPlaying());
        c.tap();
        EXPECT_FALSE(source->IsPlaying());
        // A paused source is not playing either, so the check above cannot tell the two apart.
        EXPECT_FALSE(source->IsPaused()) << "stopped, not paused";
        Animate();
    }
}

TEST_F(CloudSceneTest, TheBookNameIsStoredWhenEditingEndsUnchanged) {
    Open();
    OpenUploadList();
    ui::InputField& field = *Upload().bookInput;
    EXPECT_EQ(field.GetText(), kBook) << "the stored name is shown";

    // One name has multi-byte characters and the other is 500 characters long; both must come back
    // byte for byte, neither altered nor cut.
    const std::string emoji = "小熊的书 🐻🍎";
    const std::string longName(500, 'x');
    for (const std::string& name : {emoji, longName}) {
        field.SetTextWithoutNotify("");
        // In the first round this is the name from SetUp, in the second the emoji name stored by
        // the first. Typing must leave it in place until the field is deactivated.
        const std::string before = User().BookName();
        user.Type(field, name);
        EXPECT_EQ(User().BookName(), before) << "not stored while editing";
        field.DeactivateInputField();
        Frames(1);
        EXPECT_EQ(User().BookName(), name);
    }
}

TEST_F(CloudSceneTest, AnEmptyNameAsksForOneAndACancelledConfirmationSendsNothing) {
    Open();
    OpenUploadList();
    // Setting up and opening the scene may already have sent requests; dropping them lets the
    // final check count only what the dialogs cause.
    server->ClearRequests();

    Upload().bookInput->SetTextWithoutNotify("");
    Tap(*Upload().uploadButton);
    ui::UIPopup* ask = Popup("DialogCloudOne");
    ASSERT_NE(ask, nullptr);
    EXPECT_EQ(LabelTerm(*ask, 0), "popup/cloud/input-book-name");
    EXPECT_EQ(ask->Buttons().size(), 1u);
    // With an empty name the flow stops at the one-button dialog and the upload question must not
    // appear.
    EXPECT_EQ(Popup("DialogCloudTwo"), nullptr);
    TapPopupButton("DialogCloudOne", 0);
    Animate();
    EXPECT_EQ(Popup("DialogCloudOne"), nullptr) << "its button closes it";

    // A single space counts as a name, so this goes on to the two-button question.
    Upload().bookInput->SetTextWithoutNotify(" ");
    Tap(*Upload().uploadButton);
    ui::UIPopup* confirm = Popup("DialogCloudTwo");
    ASSERT_NE(confirm, nullptr) << "any non-empty name, spaces included";
    EXPECT_EQ(LabelTerm(*confirm, 0), "popup/cloud/ask-upload");
    // Button 1 is the second one, which declines the upload.
    TapPopupButton("DialogCloudTwo", 1);
    // Sixty frames give an upload that started by mistake time to show its popup or reach the
    // server before both are checked.
    Settle([] { return false; }, 60);
    EXPECT_EQ(Popup("DialogCloudTwo"), nullptr);
    EXPECT_EQ(Popup("Upload"), nullptr);
    EXPECT_THAT(server->Requests(), IsEmpty()) << "no request without a confirmed upload";
}

TEST_F(CloudSceneTest, OpeningACaptureShowsOnlyThatPageAndItsModel) {
    Open();
    OpenUploadList();
    Tap(*Row(4).CaptureButton());
    Animate();
    // The index is the page number counted from 1, not a position in the list.
    EXPECT_EQ(Capture().currentIndex, 4);
    EXPECT_THAT(ActiveChildren(Capture().pageContainer.Get()), ElementsAre("Page - 4"));
    EXPECT_THAT(ActiveChildren(Capture().modelContainer.Get()), ElementsAre("Model - 4"));
}

TEST_F(CloudSceneTest, SubmitSavesThePageAreaAsA1024By768PictureAndTheRowShowsIt) {
    Open();
    OpenUploadList();
    // The row must start without a picture, or the "On" check after the capture would prove
    // nothing.
    ASSERT_TRUE(ChildActive(Row(4), Row(4).CaptureButton(), "Off"));
    Tap(*Row(4).CaptureButton());
    Animate();
    Tap(*Capture().submitButton);
    // A few frames are enough for the file to be written; the switch back to the list takes longer
    // and is checked after Animate below.
    Settle([] { return false; }, 3);

    const fs::path file = DataDir() / "Picture" / "page-4.jpg";
    ASSERT_TRUE(fs::is_regular_file(file));
    auto saved = Decode(file);
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->Width(), 1024);
    EXPECT_EQ(saved->Height(), 768);
    // What the page shows: its printed picture with its animal standing on it, independent of the
    // app's own capture maths.
    auto art = CloudSceneData::LoadPageArt(4);
    ASSERT_NE(art, nullptr);
    ASSERT_EQ(art->Width(), 1024);
    EXPECT_LT(MeanDifference(*saved, *art), 0.12);
    auto other = CloudSceneData::LoadPageArt(7);
    // A relative check beside the fixed limit: if the capture differs from page 4's art by 0.10,
    // it must differ from page 7's by more than 0.15. A blank or wrong page could otherwise slip
    // under the limit.
    EXPECT_GT(MeanDifference(*saved, *other), MeanDifference(*saved, *art) * 1.5) << "page 4, not another";

    Animate();
    EXPECT_TRUE(Upload().uiView->IsVisible()) << "back to the list";
    EXPECT_TRUE(ChildActive(Row(4), Row(4).CaptureButton(), "On"));
    ASSERT_NE(Thumbnail(Row(4))->GetSprite(), nullptr);
    // The row shows the picture at its saved width, not a reduced copy.
    EXPECT_EQ(Thumbnail(Row(4))->GetSprite()->GetTexture()->Width(), 1024);
    EXPECT_NE(Resolve<zorp::Project::Model::PageModel>().GetPicture(4), nullptr);
}

TEST_F(CloudSceneTest, TheCaptureHoldsThePageWithItsAnimalInTheStoredSkin) {
    // The skin is stored before the scene opens, so it is already there when the page's animal is
    // set up.
    pagemodeltest::StoreSkin(4);
    Open();
    OpenUploadList();
    Tap(*Row(4).CaptureButton());
    Animate();
    Tap(*Capture().submitButton);
    Settle([] { return false; }, 3);
    auto saved = Decode(DataDir() / "Picture" / "page-4.jpg");
    ASSERT_NE(saved, nullptr);
    const auto coverage = pagemodeltest::CoverageOf(*saved);
    // At least one percent of the picture must show the skin: for 1024 by 768 that is more than
    // 7864 pixels, as the integer division drops the rest.
    EXPECT_GT(coverage.skin, saved->Width() * saved->Height() / 100) << "the animal stands on the page";
    // Around it, the page itself.
    auto art = CloudSceneData::LoadPageArt(4);
    ASSERT_NE(art, nullptr);
    // The limit is wider than the 0.12 used for the capture without a stored skin, as the art does
    // not include the animal in that skin.
    EXPECT_LT(MeanDifference(*saved, *art), 0.2);
}

TEST_F(CloudSceneTest, AFailedPictureWriteLeavesTheCaptureViewAndTheRowAsTheyWere) {
    Open();
    OpenUploadList();
    Tap(*Row(6).CaptureButton());
    Animate();
    // Done only after the capture view is open. With a plain file named "Picture" in the folder's
    // place, no path below it can be created, so the save fails whatever the user's rights. The
    // folder has to go first, because a directory cannot be opened for writing.
    fs::remove_all(DataDir() / "Picture");
    WriteFile("Picture", "a file where the folder should be");
    // Cleared just before the submit, so the message found below comes from this save.
    log.Clear();
    Tap(*Capture().submitButton);
    Animate();
    EXPECT_TRUE(Capture().uiView->IsVisible()) << "the capture view stays";
    EXPECT_TRUE(ChildActive(Row(6), Row(6).CaptureButton(), "Off"));
    EXPECT_EQ(Thumbnail(Row(6))->GetSprite(), nullptr);
    EXPECT_TRUE(log.Contains("was not saved"));
    // The page model must not keep a picture that never reached the disk.
    EXPECT_EQ(Resolve<zorp::Project::Model::PageModel>().GetPicture(6), nullptr);
}

TEST(CaptureReadRect, CornersAreRoundedHalfToEvenAndClippedToTheScreen) {
    struct Case {
        const char* what;
        glm::vec2 upperLeft, lowerRight;
        std::optional<CaptureView::PixelRect> expected;
        // Cases that leave this out use a width of 1080; the first one sets 1920, because its
        // right edge at 1100 would otherwise be clipped.
        int screenWidth = 1080;
    };
    // Expected values are left, bottom, width and height, with y counted upwards. In the first
    // case 100.5 and 200.5 round to 100 and 200, where rounding halves up would give 101 and 201.
    // Off the right and top, 1200 is clipped to 1080 and 1950 to 1920, leaving 1080 - 1000 = 80 by
    // 1920 - 1800 = 120. A rectangle with no width or height left after clipping, or with its
    // corners swapped, gives no value.
    const std::vector<Case> cases{
        {"halves to even",
         {100.5f, 700.5f},
         {1100.5f, 200.5f},
         CaptureView::PixelRect{100, 200, 1000, 500},
         1920},
        {"inside", {10.0f, 90.0f}, {50.0f, 30.0f}, CaptureView::PixelRect{10, 30, 40, 60}},
        {"off the left and bottom", {-40.0f, 100.0f}, {60.0f, -20.0f}, CaptureView::PixelRect{0, 0, 60, 100}},
        {"off the right and top",
         {1000.0f, 1950.0f},
         {1200.0f, 1800.0f},
         CaptureView::PixelRect{1000, 1800, 80, 120}},
        {"wholly off", {1200.0f, 500.0f}, {1400.0f, 300.0f}, std::nullopt},
        {"empty", {300.0f, 300.0f}, {300.0f, 300.0f}, std::nullopt},
        {"inverted", {300.0f, 200.0f}, {200.0f, 300.0f}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The height is 1920 in every case; only the width varies.
        EXPECT_EQ(CaptureView::ReadRect(c.upperLeft, c.lowerRight, c.screenWidth, 1920), c.expected);
    }
}

TEST_F(CloudSceneTest, APagePartlyOffTheScreenIsCapturedOverItsVisiblePart) {
    Open();
    OpenUploadList();
    Tap(*Row(2).CaptureButton());
    Animate();
    // Slide the page container half off the left edge.
    auto* pages = ui::RectTransform::Of(Capture().pageContainer->GameObject());
    pages->SetAnchoredPosition(pages->AnchoredPosition() + glm::vec2(-800.0f, 0.0f));
    Tap(*Capture().submitButton);
    Settle([] { return false; }, 3);
    auto saved = Decode(DataDir() / "Picture" / "page-2.jpg");
    ASSERT_NE(saved, nullptr);
    // The saved size stays 1024 by 768 even though only part of the page was on the screen.
    EXPECT_EQ(saved->Width(), 1024);
    EXPECT_EQ(saved->Height(), 768);

    // Wholly off the screen: nothing is read or written, and the capture view stays.
    fs::remove(DataDir() / "Picture" / "page-2.jpg");
    Animate();
    Tap(*Row(2).CaptureButton());
    Animate();
    // The shift is added to the position the container has by now, and is large enough to leave no
    // part of the page on the screen.
    pages->SetAnchoredPosition(pages->AnchoredPosition() + glm::vec2(-3000.0f, 0.0f));
    log.Clear();
    Tap(*Capture().submitButton);
    Animate();
    EXPECT_FALSE(fs::exists(DataDir() / "Picture" / "page-2.jpg"));
    // A refused capture does not return to the list, just as with a failed write.
    EXPECT_TRUE(Capture().uiView->IsVisible());
    EXPECT_TRUE(log.Contains("not on the screen"));
}

}  // namespace
}  // namespace cloudscenetest
