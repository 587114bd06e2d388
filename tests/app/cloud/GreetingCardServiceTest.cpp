/*
 * Uploads greeting cards to a local test server and compares what arrives, what the task reports,
 * what is logged and which page is opened. A test may first plant a fault or another domain. It
 * then starts an upload, waits for the returned task and inspects the results, because nothing can
 * be judged before the task has ended. The progress stream is shared by all uploads and completes
 * once, so the test that watches it depends on the order of its uploads.
 */
#include <gmock/gmock.h>

#include <fstream>
#include <string>
#include <vector>

#include "app/cloud/GreetingCardService.h"
#include "platform/engine/Application.h"
#include "tests/app/cloud/CloudFixture.h"

namespace {

using cloudtest::CloudService;
using platform::engine::Application;
using zorp::Project::Service::GreetingCardService;

class GreetingCardServiceTest : public cloudtest::CloudTest {
protected:
    void SetUp() override {
        CloudTest::SetUp();
        // The opener is a static hook that holds `this`. It records the address instead of showing
        // a page, so a test can tell whether and where the service tried to go.
        Application::SetUrlOpener([this](const std::string& url) {
            opened.push_back(url);
            return true;
        });
    }
    void TearDown() override {
        // The hook is emptied while the fixture still exists; left in place, it would keep a
        // pointer to a destroyed object.
        Application::SetUrlOpener({});
        CloudTest::TearDown();
    }
    void Answer(const std::string& body) {
        // Faults planted earlier are dropped first, so a loop can call this repeatedly and have
        // just the latest body in force.
        server->ClearFaults();
        server->AddFault(cloudserver::Fault{"card", 0, -1, 200, body});
    }
    std::string CardUrl() const { return server->BaseUrl() + "/cardshare/FileSave.php"; }

    std::vector<std::string> opened;
    // The zero byte in the middle matters: code that handled the picture as a C string would cut
    // it after two bytes, and the content comparison would show it.
    const GreetingCardService::Bytes picture = GreetingCardService::Bytes{0xFF, 0xD8, 0x00, 0x10, 0xFF, 0xD9};
};

TEST_F(GreetingCardServiceTest, SendsTheCardFormInOrderAndOpensTheAcceptedCardsPage) {
    const GreetingCardService::Bytes voice(4000, 0x49);
    auto task = GreetingCardService::Upload("Grandma", "Mia", "Happy birthday!", "zh-CN", picture, voice);
    ASSERT_TRUE(Await(task));
    ASSERT_TRUE(task.IsCompletedSuccessfully()) << ErrorText(task);
    EXPECT_TRUE(task.Result());

    const auto seen = server->Requests("card");
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, "POST");
    EXPECT_EQ(seen[0].target, "/cardshare/FileSave.php");
    EXPECT_THAT(seen[0].Header("Content-Type").value_or(""),
                testing::StartsWith("multipart/form-data; boundary="));
    struct Part {
        std::string name, fileName, contentType, content;
    };
    // The order is part of the expectation, since parts are compared by index. Binary contents are
    // built from iterator ranges, which keep zero bytes.
    const std::vector<Part> expected = {
        {"To_User", "", "", "Grandma"},
        {"From_User", "", "", "Mia"},
        {"Count_Text", "", "", "Happy birthday!"},
        {"Languages", "", "", "zh-CN"},
        {"Card_Img", "Moonfair_Birthday_Img.jpg", "application/octet-stream",
         std::string(picture.begin(), picture.end())},
        {"Card_Audio", "Moonfair_Birthday_audio.mp3", "application/octet-stream",
         std::string(voice.begin(), voice.end())},
    };
    // A fatal check, because the loop below indexes the received parts by the expected count.
    ASSERT_EQ(seen[0].parts.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(seen[0].parts[i].name, expected[i].name) << i;
        EXPECT_EQ(seen[0].parts[i].fileName, expected[i].fileName) << i;
        EXPECT_EQ(seen[0].parts[i].contentType, expected[i].contentType) << i;
        EXPECT_EQ(seen[0].parts[i].content, expected[i].content) << i;
    }

    // The port is known only at run time, so the address is assembled here. The same page must
    // appear both in the opener's record and in the log.
    const std::string page = "127.0.0.1:" + std::to_string(server->Port()) + "/cards/card-1";
    EXPECT_EQ(opened, std::vector<std::string>{"http://" + page});
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{"[ Upload ] Post greeting card form to " + CardUrl(),
                                                     "[ Upload ] Done!", "[ Server ] Done!",
                                                     "[ Server ] url: http://" + page}));
    // Reads the stored recording back in binary mode, so that no newline translation can alter the
    // 4000 bytes before they are compared.
    std::ifstream in(server->Storage() / "cards" / "card-1" / "audio.mp3", std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()),
              std::string(voice.begin(), voice.end()));
}

// Leaving out the voice argument must drop the Card_Audio part altogether, while an empty text
// must still travel as a part with empty content.
TEST_F(GreetingCardServiceTest, WithoutARecordingFiveFieldsGoAndEmptyTextsStayAsEmptyFields) {
    auto task = GreetingCardService::Upload("", "", "", "zh-TW", picture);
    ASSERT_TRUE(Await(task));
    ASSERT_TRUE(task.IsCompletedSuccessfully()) << ErrorText(task);
    const auto seen = server->Requests("card");
    ASSERT_EQ(seen.size(), 1u);
    std::vector<std::string> names;
    for (const auto& part : seen[0].parts) {
        names.push_back(part.name);
        if (part.name != "Languages" && part.name != "Card_Img") {
            EXPECT_EQ(part.content, "") << part.name;
        }
    }
    EXPECT_EQ(names,
              (std::vector<std::string>{"To_User", "From_User", "Count_Text", "Languages", "Card_Img"}));
}

TEST_F(GreetingCardServiceTest, TheAnswersErrorMemberDecides) {
    struct Case {
        const char* body;
        enum { Accepted, Refused, Fails } outcome;
    };
    // Zero is accepted as a number, as text or as false; 1, "7" and true are refusals. A missing
    // member, "zero" or 0.5 cannot be read as a whole number and fails. Acceptance also needs a
    // usable address, so error 0 without one fails too.
    const Case cases[] = {
        {R"({"error":0,"url":"cards.example.com/c/1"})", Case::Accepted},
        {R"({"error":"0","url":"cards.example.com/c/2"})", Case::Accepted},
        {R"({"error":false,"url":"cards.example.com/c/3"})", Case::Accepted},
        {R"({"error":1})", Case::Refused},
        {R"({"error":"7"})", Case::Refused},
        {R"({"error":true})", Case::Refused},
        {R"({"url":"cards.example.com/c/4"})", Case::Fails},
        {R"({"error":"zero"})", Case::Fails},
        {R"({"error":0.5})", Case::Fails},
        {R"([0])", Case::Fails},
        {"not json", Case::Fails},
        {R"({"error":0,"url":"x.example/a b"})", Case::Fails},  // not a web address: never opened
        {R"({"error":0})", Case::Fails},
    };
    for (const auto& c : cases) {
        Answer(c.body);
        // Both records are emptied on each pass; otherwise a page opened by an accepted case would
        // still be there when a refused one expects none.
        opened.clear();
        log.Clear();
        auto task = GreetingCardService::Upload("a", "b", "c", "zh-CN", picture);
        ASSERT_TRUE(Await(task)) << c.body;
        switch (c.outcome) {
            case Case::Accepted:
                ASSERT_TRUE(task.IsCompletedSuccessfully()) << c.body << ": " << ErrorText(task);
                EXPECT_TRUE(task.Result()) << c.body;
                ASSERT_EQ(opened.size(), 1u) << c.body;
                EXPECT_THAT(opened[0], testing::StartsWith("http://cards.example.com/c/"));
                break;
            case Case::Refused:
                ASSERT_TRUE(task.IsCompletedSuccessfully()) << c.body << ": " << ErrorText(task);
                // A refusal is an ordinary result: the task succeeds with false. Unreadable
                // answers fault the task instead.
                EXPECT_FALSE(task.Result()) << c.body;
                EXPECT_TRUE(opened.empty()) << c.body;
                EXPECT_TRUE(log.Contains("[ Server ] Unknown Error")) << c.body;
                break;
            case Case::Fails:
                EXPECT_TRUE(task.IsFaulted()) << c.body;
                EXPECT_TRUE(opened.empty()) << c.body;
                break;
        }
    }
}

TEST_F(GreetingCardServiceTest, AnHttpErrorFailsTheTaskAndLeavesTheProgressStreamOpen) {
    std::vector<float> progress;
    bool completed = false;
    GreetingCardService::OnProgress().Subscribe([&](float p) { progress.push_back(p); }, {},
                                                [&] { completed = true; });
    // This fault reaches the first upload only: the slow one below succeeds although the faults
    // are not cleared in between.
    server->AddFault(cloudserver::Fault{"card", 1, 1, 503, std::string("busy")});
    auto failing = GreetingCardService::Upload("a", "b", "c", "zh-CN", picture);
    ASSERT_TRUE(Await(failing));
    ASSERT_TRUE(FailedWith<CloudService::RequestError>(failing));
    EXPECT_EQ(ErrorText(failing), "HTTP/1.1 503 Service Unavailable\nbusy");
    // The log ends at the posting line, so "Done!" is not written for an upload that was answered
    // with an error status.
    EXPECT_EQ(log.Lines(), std::vector<std::string>{"[ Upload ] Post greeting card form to " + CardUrl()});
    // Two frames give a completion that is delivered through the main loop time to arrive, which
    // makes the check for its absence meaningful.
    Frames(2);
    EXPECT_FALSE(completed);

    // Progress comes through the main loop while a slow upload runs.
    server->AddFault(cloudserver::Fault{"card", 0, 1, 0, std::nullopt, 0, true, false});
    progress.clear();
    auto slow = GreetingCardService::Upload("a", "b", "c", "zh-CN", GreetingCardService::Bytes(200000, 1));
    // Once the server holds the request, the upload is certain to be under way while the following
    // frames run.
    ASSERT_TRUE(StepUntil([&] { return server->HeldCount() == 1; }));
    Frames(5);
    EXPECT_GE(progress.size(), 4u);
    for (float p : progress) {
        EXPECT_GE(p, 0.0f);
        EXPECT_LE(p, 1.0f);
    }
    // The held request must be released before waiting, as its answer is what lets the task end.
    server->ReleaseHeld();
    ASSERT_TRUE(Await(slow));
    ASSERT_TRUE(slow.IsCompletedSuccessfully()) << ErrorText(slow);

    // The first upload that got an answer completed the stream, for good.
    EXPECT_TRUE(completed);
    bool lateCompleted = false;
    // A subscriber that arrives after completion is completed inside Subscribe itself; no frame
    // runs before the check.
    GreetingCardService::OnProgress().Subscribe([](float) {}, {}, [&] { lateCompleted = true; });
    EXPECT_TRUE(lateCompleted);
    std::vector<float> later;
    GreetingCardService::OnProgress().Subscribe([&](float p) { later.push_back(p); });
    // Another upload runs to its end, yet the new subscriber gets no value, because a completed
    // stream stays silent.
    auto again = GreetingCardService::Upload("a", "b", "c", "zh-CN", picture);
    ASSERT_TRUE(Await(again));
    Frames(2);
    EXPECT_TRUE(later.empty());
}

TEST_F(GreetingCardServiceTest, TheCardGoesOnlyToHttpsOrThisMachine) {
    // Just the last address, where the card goes, uses plain http to another host; the rest are
    // https. The fault can therefore be traced to that address. The other tests get through with
    // http because their server is on 127.0.0.1.
    CloudService::SetDomains({{"zh-CN", "PemblyCHS", cloudtest::kSecret, "https://a.example/oauth/token",
                               "https://a.example/", "http://cards.example.com/cardshare/FileSave.php"}});
    CloudService::SetDomainByLanguage("zh-CN");
    auto task = GreetingCardService::Upload("a", "b", "c", "zh-CN", picture);
    ASSERT_TRUE(Await(task));
    EXPECT_TRUE(task.IsFaulted());
    EXPECT_THAT(ErrorText(task), testing::HasSubstr("https"));
    EXPECT_EQ(platform::net::HttpClient::Get().ActiveCount(), 0u);
}

}  // namespace
