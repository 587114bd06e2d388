/*
 * Checks the awaitable side of HTTP requests against the loopback server. A small coroutine awaits
 * a request and turns its answer into text, while the tests step frames until the task ends. They
 * show that HTTP errors still complete the task, that cancelling the token aborts the request at
 * once, and that a clone can be sent after its original.
 */
#include <gmock/gmock.h>

#include <string>

#include "platform/async/CancellationTokenSource.h"
#include "platform/async/Task.h"
#include "platform/net/HttpRequest.h"
#include "tests/platform/net/LoopbackFixture.h"

namespace {

using platform::async::CancellationToken;
using platform::async::CancellationTokenSource;
using platform::async::Task;
using platform::net::HttpRequest;
using platform::net::HttpResult;

class HttpRequestAsyncTest : public testsupport::LoopbackTest {};

// Takes the request by value, so the coroutine keeps it alive while suspended. On cancellation the
// await does not return normally, so no text is produced and the task itself ends as cancelled.
Task<std::string> Describe(HttpRequest::Ptr request, CancellationToken token = {}) {
    auto done = co_await request->SendAsync(token);
    co_return std::to_string(done->Status()) + " " + done->Body();
}

TEST_F(HttpRequestAsyncTest, TheTaskEndsWithTheRequestWhateverItsOutcome) {
    auto ok = Describe(HttpRequest::Put(Url("/echo"), std::string("hello")));
    auto missing = Describe(HttpRequest::Get(Url("/status/404")));
    ASSERT_TRUE(StepUntil([&] { return ok.IsCompleted() && missing.IsCompleted(); }));
    EXPECT_EQ(ok.Result(), "200 hello");
    EXPECT_EQ(missing.Result(), "404 status 404");  // an HTTP error is an outcome, not a failure
}

TEST_F(HttpRequestAsyncTest, CancellingTheTokenAbortsTheRequestAndCancelsTheTask) {
    // Makes the server hold the echo request until ReleaseHeld, so the cancel surely hits a
    // request in flight.
    server->AddFault(cloudserver::Fault{"echo", 0, -1, 0, std::nullopt, 0, true, false});
    CancellationTokenSource source;
    auto request = HttpRequest::Get(Url("/echo"));
    auto task = Describe(request, source.Token());
    ASSERT_TRUE(StepUntil([&] { return server->HeldCount() == 1; }));
    source.Cancel();
    EXPECT_TRUE(task.IsCanceled());  // at once, not after the server answers
    EXPECT_TRUE(request->WasAborted());
    server->ReleaseHeld();
    // Gives the late answer time to arrive and shows that it does not change the cancelled task.
    Frames(3);
    EXPECT_TRUE(task.IsCanceled());

    // A token cancelled beforehand sends nothing at all.
    server->ClearRequests();
    auto never = HttpRequest::Get(Url("/status/200"));
    auto skipped = Describe(never, source.Token());
    Frames(3);
    EXPECT_TRUE(skipped.IsCanceled());
    EXPECT_TRUE(never->WasAborted());
    EXPECT_TRUE(server->Requests().empty());
}

TEST_F(HttpRequestAsyncTest, ACloneSendsTheSameRequestAgain) {
    auto first = HttpRequest::Put(Url("/echo"), std::string("again"));
    first->SetHeader("X-Trace", "7");
    auto once = Describe(first);
    ASSERT_TRUE(StepUntil([&] { return once.IsCompleted(); }));
    // A request can be sent once, so repeating it needs a clone. The clone starts unsent even
    // though its source is finished, and carries over method, headers and body.
    auto copy = first->Clone();
    EXPECT_FALSE(copy->IsSent());
    auto twice = Describe(copy);
    ASSERT_TRUE(StepUntil([&] { return twice.IsCompleted(); }));
    EXPECT_EQ(twice.Result(), "200 again");
    const auto seen = server->Requests();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].method, "PUT");
    EXPECT_EQ(seen[1].Header("X-Trace"), "7");
    EXPECT_EQ(seen[1].body, "again");
}

}  // namespace
