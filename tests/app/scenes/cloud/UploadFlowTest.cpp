/*
 * Drives the cloud scene's upload from the button through the confirmation to the upload popup,
 * against a test server whose faults can hold, refuse or alter its answers. StartUpload confirms
 * and begins recording progress values, FinishUpload waits for the popup's continue message and
 * TapToClose dismisses it, so the scene tests call them in that order. Outcomes are read from the
 * popup's terms, from the requests and files the server kept, and from the addresses collected in
 * opened. The last test leaves the scene out and calls the popup's static functions directly.
 */
#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/helpers/PopupHelper.h"
#include "app/scenes/cloud/UploadPopup.h"
#include "platform/rx/Disposable.h"
#include "platform/ui/LocalizationParamsManager.h"
#include "tests/app/scenes/cloud/CloudSceneFixture.h"

namespace cloudscenetest {
namespace {

using cloudserver::Fault;
using testing::ElementsAre;
using testing::IsEmpty;
using zorp::Common::UploadPopup;

class UploadFlowTest : public CloudSceneTest {
  protected:
    // Pages 1..pictures have a stored picture, pages 1..recordings a recording.
    void StoreWork(int pictures, int recordings) {
        // The red channel grows with the page, 0.1 for page 1 and 0.4 for page 4, so the pictures
        // differ and swapped pages would show when the files are compared. It reaches 1.0 at page
        // 10, the highest page stored here.
        for (int page = 1; page <= pictures; ++page)
            StorePicture(page, engine::Color{0.1f * page, 0.5f, 0.3f, 1});
        for (int page = 1; page <= recordings; ++page) StoreRecording(page, 0.3);
    }

    // Upload, confirmed; returns once the popup is up.
    void StartUpload() {
        // The list may already be showing, because a test opened it to type a title, or may have
        // to be opened again for a retry.
        if (!Upload().uiView->IsVisible()) OpenUploadList();
        Tap(*Upload().uploadButton);
        TapPopupButton("DialogCloudTwo", 0);
        // A fatal assertion leaves just this helper and the calling test goes on, so the helpers
        // below check popup before they use it.
        ASSERT_TRUE(Settle([] { return Popup("Upload") != nullptr; }));
        popup = Popup("Upload");
        // Values from an earlier upload in the same test are dropped; the list then holds the
        // changes made after the subscription below.
        progress.clear();
        auto* parameters = popup->Labels()[1]->GetComponent<ui::LocalizationParamsManager>();
        parameters->OnChanged()
            .Subscribe([this, parameters](const std::string& name) {
                // The callback is given the name of the changed parameter, not its value, so the
                // value is read back from the manager.
                if (name == "Progress") progress.push_back(*parameters->GetParameterValue("Progress"));
            })
            .AddTo(subscriptions);
    }
    // Waits until the upload has ended in the popup ("tap to continue").
    void FinishUpload() {
        // Testing the handle first turns a popup that went away too early into a failed wait
        // instead of a null access.
        ASSERT_TRUE(Settle([this] { return popup && LabelTerm(*popup, 1) == UploadPopup::ContinueTerm; }))
            << "the upload ends in the popup";
    }
    // Label 0 is the title and label 1 the message. The placeholder for a missing popup matches no
    // term, so a comparison fails with a readable value.
    std::string Title() { return popup ? LabelTerm(*popup, 0) : "(gone)"; }
    // A tap anywhere closes the popup once the upload has ended.
    void TapToClose() {
        // The second wait matters to the next upload: StartUpload looks the popup up by name and
        // would otherwise pick up this old one.
        ASSERT_TRUE(Settle([this] { return popup && popup->IsVisible(); }, 60)) << "done showing";
        user.Tap(glm::vec2{kScreenWidth / 2.0f, kScreenHeight / 2.0f});
        ASSERT_TRUE(Settle([] { return Popup("Upload") == nullptr; }, 60)) << "a tap closes it";
    }
    // Binary mode keeps the bytes as stored, which the picture and sound comparisons need. A file
    // that cannot be opened reads as an empty string.
    static std::string Read(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    engine::Handle<ui::UIPopup> popup;
    std::vector<std::string> progress;
    // Holds the progress subscriptions, which have to outlast StartUpload.
    platform::rx::CompositeDisposable subscriptions;
};

TEST_F(UploadFlowTest, AConfirmedUploadStepsThroughItsProgressPublishesAndOpensTheWorkOnce) {
    StoreWork(4, 4);
    // Mixes Chinese, an emoji, quotes, an ampersand and angle brackets, so a step that escapes or
    // re-encodes the title wrongly changes it.
    const std::string name = "小熊的书 \"🐻\" & <Mia>";
    Open();
    OpenUploadList();
    Upload().bookInput->SetTextWithoutNotify(name);
    // With the file requests held, progress stands still at 0% and the popup can be examined
    // before ReleaseHeld lets it move.
    server->AddFault(Fault{.route = "updateFile", .hold = true});
    StartUpload();
    EXPECT_EQ(User().BookName(), name) << "the shown name is the title";

    // Four pictures and four recordings make 8 files. All 8 being held at once shows that no file
    // waits for another's answer.
    ASSERT_TRUE(Settle([this] { return server->HeldCount() == 8; })) << "all files in flight together";
    EXPECT_EQ(Title(), UploadPopup::UploadTerm);
    EXPECT_EQ(LabelTerm(*popup, 1), UploadPopup::ProgressTerm);
    EXPECT_EQ(LabelText(*popup, 1), "正在上传……0%");

    server->ReleaseHeld();
    FinishUpload();
    // Each of the 8 files adds 12.5 percent, and halves round to the even number: 12.5 gives 12,
    // 37.5 gives 38, 62.5 gives 62 and 87.5 gives 88.
    EXPECT_THAT(progress, ElementsAre("12", "25", "38", "50", "62", "75", "88", "100"));
    EXPECT_EQ(LabelText(*popup, 1), "点一下屏幕继续");
    EXPECT_EQ(Title(), UploadPopup::SuccessTerm);

    const auto publishes = server->Requests("publishWork");
    ASSERT_EQ(publishes.size(), 1u);
    const auto body = nlohmann::json::parse(publishes[0].body);
    EXPECT_EQ(body["title"], name) << "sent unchanged";
    EXPECT_NE(publishes[0].body.find(R"(\"🐻\")"), std::string::npos) << "escaped in the JSON body";
    const std::string folder = body["folderName"];
    ASSERT_THAT(opened, ElementsAre(server->BaseUrl() + "/works/" + folder));
    for (int page = 1; page <= 4; ++page) {
        const fs::path work = server->Storage() / "works" / folder;
        EXPECT_EQ(Read(work / ("page-" + std::to_string(page) + ".jpg")),
                  Read(DataDir() / "Picture" / ("page-" + std::to_string(page) + ".jpg")));
        EXPECT_EQ(Read(work / ("page-" + std::to_string(page) + ".mp3")),
                  Read(DataDir() / "Record" / ("page-" + std::to_string(page) + ".mp3")));
    }
    EXPECT_EQ(nlohmann::json::parse(Read(server->Storage() / "works" / folder / "work.json"))["title"], name);

    TapToClose();
    // The condition never holds, so Settle uses up its limit and a late second opening has time to
    // show.
    Settle([] { return false; }, 10);
    EXPECT_EQ(opened.size(), 1u) << "opened exactly once";
}

TEST_F(UploadFlowTest, AFailedUploadShowsTheFailureTitleOpensNothingAndARetrySucceeds) {
    struct Case {
        const char* what;
        int pictures = 2;
        int recordings = 2;
        std::vector<Fault> faults;
        std::function<void(CloudSceneTest&)> spoil;  // breaks the stored files; undone before the retry
        // False where the upload fails while the files are being gathered, so that no request may
        // be seen.
        bool reachesServer = true;
    };
    // The first five cases fail at the server: at the token, at one file or at publishing. The
    // last two spoil the stored files instead. In the 20 file case, ten pictures and ten
    // recordings are stored and the seventh updateFile request gets status 500.
    const std::vector<Case> cases{
        {"token refused", 2, 2, {Fault{.route = "token", .status = 401}}},
        {"a file send fails", 2, 2, {Fault{.route = "updateFile", .nth = 3, .status = 500}}},
        {"publish cut off", 2, 2, {Fault{.route = "publishWork", .drop = true}}},
        {"publish not JSON", 2, 2, {Fault{.route = "publishWork", .body = "<html>busy</html>"}}},
        {"the 7th of 20 files fails", 10, 10, {Fault{.route = "updateFile", .nth = 7, .status = 500}}},
        {"a file name without a page number",
         2,
         2,
         {},
         [](CloudSceneTest& test) { test.WriteFileIn("Picture/cover.jpg", "jpeg"); },
         false},
        {"a missing folder", 2, 2, {}, [](CloudSceneTest& test) { test.RemoveFolder("Record"); }, false},
    };
    Open();
    OpenUploadList();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts from empty folders, since the case with ten pages would otherwise leave pages 3
        // to 10 behind for the next one.
        for (const char* folder : {"Picture", "Record"}) {
            fs::remove_all(DataDir() / folder);
            fs::create_directories(DataDir() / folder);
        }
        StoreWork(c.pictures, c.recordings);
        for (const Fault& fault : c.faults) server->AddFault(fault);
        if (c.spoil) c.spoil(*this);
        // Requests, addresses and log are emptied right before the upload, so the checks below see
        // what this upload did and nothing from the previous case.
        server->ClearRequests();
        opened.clear();
        log.Clear();

        StartUpload();
        FinishUpload();
        EXPECT_EQ(Title(), UploadPopup::FailureTerm);
        EXPECT_THAT(opened, IsEmpty());
        EXPECT_TRUE(log.Contains(platform::engine::LogLevel::Error, "")) << "why is logged";
        if (!c.reachesServer) {
            EXPECT_THAT(server->Requests(), IsEmpty()) << "fails before any request";
            EXPECT_TRUE(log.Contains("could not be gathered"));
        }
        TapToClose();

        // Without this the retry could run into the same fault again.
        server->ClearFaults();
        for (const char* folder : {"Picture", "Record"}) {
            fs::remove_all(DataDir() / folder);
            fs::create_directories(DataDir() / folder);
        }
        StoreWork(c.pictures, c.recordings);
        StartUpload();
        FinishUpload();
        EXPECT_EQ(Title(), UploadPopup::SuccessTerm) << "the retry succeeds";
        // The list was not cleared after the failed attempt, so a size of 1 counts both uploads
        // together.
        EXPECT_EQ(opened.size(), 1u);
        TapToClose();
    }
}

TEST_F(UploadFlowTest, AnAddressThatIsNotAWebPageIsNotOpened) {
    StoreWork(1, 1);
    Open();
    OpenUploadList();
    // Each answer reports success with err 0, so the address alone decides the outcome: the work
    // counts as published, but nothing is opened.
    for (const std::string url : {"file:///etc/passwd", "javascript:alert(1)", "", "ftp://example.com/w"}) {
        SCOPED_TRACE(url);
        nlohmann::json answer = {{"err", "0"}, {"msg", "ok"}, {"data", {{"url", url}}}};
        server->AddFault(Fault{.route = "publishWork", .body = answer.dump()});
        opened.clear();
        StartUpload();
        FinishUpload();
        EXPECT_THAT(opened, IsEmpty());
        EXPECT_EQ(Title(), UploadPopup::SuccessWithoutPageTerm) << "succeeded, with no page to show";
        TapToClose();
        // Leaves the next address with its own answer as the single fault.
        server->ClearFaults();
    }
}

TEST_F(UploadFlowTest, ThePopupScriptActsOnTheLivePopupOnlyAndNothingOnceItIsGone) {
    using zorp::Project::Helper::PopupHelper;
    EXPECT_EQ(UploadPopup::GetInstanceGameObject(), nullptr);
    UploadPopup::SetTitleToSuccess();  // no popup: nothing happens

    auto first = PopupHelper::ShowUploadPopup({}, {}, {}, {});
    ASSERT_TRUE(first);
    EXPECT_EQ(UploadPopup::GetInstanceGameObject(), first->GameObject());
    UploadPopup::SetMessageToProgress();
    UploadPopup::UpdateProgress(0);
    EXPECT_EQ(LabelText(*first.Get(), 1), "正在上传……0%");

    // Both popups exist from here on. The static functions must move to the second one and leave
    // the first with its old title and 0%.
    auto second = PopupHelper::ShowUploadPopup({}, {}, {}, {});
    UploadPopup::SetTitleToFailure();
    UploadPopup::UpdateProgress(42);
    EXPECT_EQ(LabelTerm(*second.Get(), 0), UploadPopup::FailureTerm) << "the newest popup";
    EXPECT_EQ(LabelTerm(*first.Get(), 0), UploadPopup::UploadTerm);
    EXPECT_EQ(LabelText(*first.Get(), 1), "正在上传……0%");

    // Both popups have to go, and the frames let the removal take effect before the handle is
    // tested.
    second->Hide(true);
    first->Hide(true);
    Frames(2);
    ASSERT_FALSE(second);
    EXPECT_EQ(UploadPopup::GetInstanceGameObject(), nullptr) << "the reference does not dangle";
    // These calls carry no expectation; they pass by returning without a popup to act on.
    UploadPopup::SetTitleToSuccess();
    UploadPopup::UpdateProgress(7);
    UploadPopup::SetHideOnClickAnywhere();
    UploadPopup::SetMessageToContinue();
}

}  // namespace
}  // namespace cloudscenetest
