/*
 * Checks what happens while a request is still running: timeout, cancellation, progress and many
 * sends at once. Hold makes the server keep back its answer to a route, so a test can wait until
 * HeldCount shows that the request has arrived, act on the waiting task, and then call
 * ReleaseHeld. The limit on the wait is counted in scaled frame time, so tests step frames instead
 * of sleeping. Time and HttpClient are reached through static calls, so the time scale and poll
 * wait set by a test apply to everything that runs after it sets them.
 */
#include <gmock/gmock.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/async/CancellationTokenSource.h"
#include "platform/async/OperationCanceledException.h"
#include "platform/async/TimeoutException.h"
#include "platform/engine/Time.h"
#include "platform/net/HttpClient.h"
#include "tests/app/cloud/CloudFixture.h"

namespace {

using cloudtest::CloudService;
using platform::async::CancellationTokenSource;
using platform::async::OperationCanceledException;
using platform::async::TimeoutException;
using platform::engine::Time;
using platform::net::HttpClient;

class CloudServiceWaitTest : public cloudtest::CloudTest {
protected:
    void SetUp() override {
        CloudTest::SetUp();
        token = AccessToken();
    }
    // The request still reaches the server and is counted there. Only the answer waits, until
    // ReleaseHeld.
    void Hold(const std::string& route) {
        server->AddFault(cloudserver::Fault{route, 0, -1, 0, std::nullopt, 0, true, false});
    }
    std::string token;
};

TEST_F(CloudServiceWaitTest, ThreeHundredSecondsOfFrameTimeEndTheWaitWithATimeout) {
    Hold("autoLogin");
    auto task = CloudService::AutoLogin(token, "refresh");
    // The steps taken here run on the same clock as the limit, which is why the early check below
    // stops at 296 s and leaves 4 s to spare.
    ASSERT_TRUE(StepUntil([&] { return server->HeldCount() == 1; }));
    HttpClient::Get().SetPollWait(std::chrono::milliseconds(0));  // nothing to wait for: the answer is held

    // A paused game clock does not count.
    Time::SetTimeScale(0.0f);
    // 2000 frames of 0.25 s are 500 s unscaled, well past the limit, but at scale 0 they add
    // nothing.
    Frames(2000, 0.25);
    EXPECT_FALSE(task.IsCompleted());

    // Scaled time counts: 4 s per frame here, so 74 frames are 296 s and the 75th reaches 300 s.
    Time::SetTimeScale(16.0f);
    Frames(74, 0.25);
    EXPECT_FALSE(task.IsCompleted()) << "timed out early";
    Frames(1, 0.25);
    ASSERT_TRUE(task.IsCompleted());
    EXPECT_TRUE(FailedWith<TimeoutException>(task)) << ErrorText(task);
    // A timeout counts as a fault, not as a cancellation, so callers can tell the two apart.
    EXPECT_FALSE(task.IsCanceled());

    // The request is not aborted; its late answer is ignored.
    EXPECT_EQ(HttpClient::Get().ActiveCount(), 1u);
    Time::SetTimeScale(1.0f);
    // The poll wait goes back above zero because from here on a real answer has to arrive over the
    // socket.
    HttpClient::Get().SetPollWait(std::chrono::milliseconds(5));
    // Cleared before the release, so a line found afterwards could only come from the late answer.
    log.Clear();
    server->ReleaseHeld();
    ASSERT_TRUE(StepUntil([] { return HttpClient::Get().ActiveCount() == 0; }));
    // Gives a handler that was still attached a chance to run before the checks.
    Frames(2);
    EXPECT_TRUE(FailedWith<TimeoutException>(task));
    EXPECT_TRUE(log.Lines().empty()) << "a late answer is not read";
}

TEST_F(CloudServiceWaitTest, TheTokenRequestHasTheSameLimit) {
    Hold("token");
    auto task = CloudService::Token(cloudtest::kAccount, cloudtest::kPassword);
    ASSERT_TRUE(StepUntil([&] { return server->HeldCount() == 1; }));
    HttpClient::Get().SetPollWait(std::chrono::milliseconds(0));
    Time::SetTimeScale(16.0f);
    // 75 frames of 0.25 s at scale 16 are 300 s, exactly the limit.
    Frames(75, 0.25);
    EXPECT_TRUE(FailedWith<TimeoutException>(task)) << ErrorText(task);
    server->ReleaseHeld();
}

TEST_F(CloudServiceWaitTest, CancellingTheTokenAbortsTheFileSend) {
    Hold("updateFile");
    CancellationTokenSource source;
    auto task = CloudService::UpdateFile(token, "refresh", "work-x", "page-1.jpg",
                                         CloudService::Bytes(1000, 7), {}, source.Token());
    ASSERT_TRUE(StepUntil([&] { return server->HeldCount() == 1; }));
    EXPECT_EQ(HttpClient::Get().ActiveCount(), 1u);
    source.Cancel();
    // One frame is stepped because tasks here make progress as frames run.
    Frames(1);
    ASSERT_TRUE(task.IsCompleted());
    EXPECT_TRUE(task.IsCanceled());
    EXPECT_TRUE(FailedWith<OperationCanceledException>(task));
    // This differs from a timeout, after which the transfer stays active.
    EXPECT_EQ(HttpClient::Get().ActiveCount(), 0u) << "the transfer was aborted";
    server->ReleaseHeld();

    // A token cancelled before the call sends nothing.
    server->ClearRequests();
    // The same source is used again and stays cancelled, so the task must end as cancelled without
    // the server seeing a request.
    auto late = CloudService::UpdateFile(token, "refresh", "work-x", "page-2.jpg", CloudService::Bytes(3, 1),
                                         {}, source.Token());
    ASSERT_TRUE(Await(late));
    EXPECT_TRUE(late.IsCanceled());
    EXPECT_TRUE(server->Requests().empty());
}

TEST_F(CloudServiceWaitTest, ProgressIsReportedOncePerFrameWhileTheRequestRuns) {
    Hold("getUser");
    std::vector<float> reports;
    auto task = CloudService::GetUser(token, "refresh", "QL208", [&](float p) { reports.push_back(p); });
    ASSERT_TRUE(StepUntil([&] { return server->HeldCount() == 1; }));
    // Reports already made while the request was on its way are counted first, so that ten more
    // frames must add exactly ten.
    const auto before = reports.size();
    Frames(10);
    EXPECT_EQ(reports.size(), before + 10);
    server->ReleaseHeld();
    ASSERT_TRUE(Await(task));
    ASSERT_TRUE(task.IsCompletedSuccessfully()) << ErrorText(task);
    const auto atEnd = reports.size();
    Frames(5);
    EXPECT_EQ(reports.size(), atEnd) << "nothing after the request ended";
    // Values must stay between 0 and 1 and must not fall. Equal neighbours are fine, since
    // progress can stand still while the answer is held.
    for (std::size_t i = 0; i < reports.size(); ++i) {
        EXPECT_GE(reports[i], 0.0f);
        EXPECT_LE(reports[i], 1.0f);
        if (i > 0) {
            EXPECT_GE(reports[i], reports[i - 1]);
        }
    }
}

TEST_F(CloudServiceWaitTest, ManyFileSendsRunTogether) {
    auto folderTask = CloudService::CreateFolder(token, "r", "QL208");
    ASSERT_TRUE(Await(folderTask));
    const std::string folder = folderTask.Result().Data.at("folderName");
    constexpr int kFiles = 12;
    Hold("updateFile");
    std::vector<platform::async::Task<CloudService::ResponseData>> sends;
    for (int i = 1; i <= kFiles; ++i) {
        // Each file has its own size and fill byte, from 3000 bytes of 1 up to 36000 bytes of 12,
        // so bodies mixed up between sends would be noticed.
        sends.push_back(CloudService::UpdateFile(
            token, "r", folder, "page-" + std::to_string(i) + ".jpg",
            CloudService::Bytes(static_cast<std::size_t>(i) * 3000, static_cast<std::uint8_t>(i))));
    }
    // No answer is given while the route is held, so a client that sent only a few requests at a
    // time would never get to 12 here.
    ASSERT_TRUE(StepUntil([&] { return server->HeldCount() == kFiles; }))
        << "all sends are in flight at once";
    server->ReleaseHeld();
    ASSERT_TRUE(StepUntil([&] {
        for (auto& s : sends)
            if (!s.IsCompleted()) return false;
        return true;
    }));
    for (int i = 1; i <= kFiles; ++i) {
        const auto& send = sends[static_cast<std::size_t>(i - 1)];
        ASSERT_TRUE(send.IsCompletedSuccessfully()) << i << ": " << ErrorText(send);
        // Msg carries the request URL, which shows that each task received the answer to its own
        // request.
        EXPECT_THAT(send.Result().Msg, testing::EndsWith("&fileName=page-" + std::to_string(i) + ".jpg"));
        std::ifstream in(server->Storage() / "works" / folder / ("page-" + std::to_string(i) + ".jpg"),
                         std::ios::binary);
        const std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(kept, std::string(static_cast<std::size_t>(i) * 3000, static_cast<char>(i))) << i;
    }
}

TEST_F(CloudServiceWaitTest, TheKthFileFailingFailsOnlyThatSend) {
    auto folderTask = CloudService::CreateFolder(token, "r", "QL208");
    ASSERT_TRUE(Await(folderTask));
    const std::string folder = folderTask.Result().Data.at("folderName");
    server->AddFault(cloudserver::Fault{"updateFile", 3, -1, 500, std::nullopt});
    std::vector<platform::async::Task<CloudService::ResponseData>> sends;
    for (int i = 1; i <= 5; ++i) {
        sends.push_back(CloudService::UpdateFile(token, "r", folder, "page-" + std::to_string(i) + ".mp3",
                                                 CloudService::Bytes(9, 1)));
        ASSERT_TRUE(Await(sends.back()));  // one after the other, so "third" is well defined
    }
    for (int i = 0; i < 5; ++i) {
        // Index 2 is page-3.mp3. The sends after it must succeed again, so one failure does not
        // affect later ones.
        EXPECT_EQ(sends[static_cast<std::size_t>(i)].IsFaulted(), i == 2) << i;
    }
    EXPECT_TRUE(FailedWith<CloudService::RequestError>(sends[2]));
    // The failed upload must leave no file behind at the server.
    EXPECT_FALSE(std::filesystem::exists(server->Storage() / "works" / folder / "page-3.mp3"));
}

}  // namespace
