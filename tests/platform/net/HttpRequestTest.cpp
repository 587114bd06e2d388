/*
 * Drives callback-style HTTP requests through the real client and a loopback server, comparing
 * what the client reports with what the server recorded. Requests progress only while frames are
 * stepped, so tests send, step until a condition holds, and then inspect both sides. Server faults
 * hold or cut connections, which makes in-flight states such as abort, timeout, parallel requests
 * and partial progress repeatable. The rest pins down the request's contract: one completion per
 * request, run on the main thread, and no changes after sending.
 */
#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "platform/engine/FrameLoop.h"
#include "platform/net/HttpClient.h"
#include "platform/net/HttpRequest.h"
#include "tests/platform/net/LoopbackFixture.h"

namespace {

using platform::engine::FrameLoop;
using platform::engine::Phase;
using platform::net::HttpClient;
using platform::net::HttpRequest;
using platform::net::HttpResult;
using platform::net::MultipartForm;
using platform::net::WebForm;
using testing::HasSubstr;

class HttpRequestTest : public testsupport::LoopbackTest {
protected:
    // Sends and steps frames until the completion ran; returns how often it ran.
    int SendAndWait(const HttpRequest::Ptr& request) {
        int calls = 0;
        request->Send([&](const HttpRequest&) { ++calls; });
        // EXPECT is used because a fatal assertion needs a function returning void. If the frame
        // budget runs out this returns 0, and callers that assert 1 stop there.
        EXPECT_TRUE(StepUntil([&] { return calls > 0; })) << request->Url();
        Frames(2);  // a second completion would show up here
        return calls;
    }
};

// Fills a string with a repeatable pattern, so expected bytes can be rebuilt from the size alone.
// The first bytes are 7, 138 and 13 (2 * 131 + 7 = 269, cut to 8 bits). As 131 is odd, every run
// of 256 bytes holds each byte value once, including zero, CR and LF, which would expose code that
// treats bodies as text.
std::string Binary(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 131 + 7) & 0xFF);
    return bytes;
}

TEST_F(HttpRequestTest, EachKindOfRequestArrivesAsBuilt) {
    WebForm form;
    form.AddField("grant_type", "password");
    // The space checks form encoding: it must arrive as a plus sign, as in the expected body
    // below.
    form.AddField("username", "a b");
    const std::string big = Binary(200 * 1024);  // large enough that a client would ask for 100-continue

    struct Case {
        const char* what;
        HttpRequest::Ptr request;
        std::string method, contentType, body;
    };
    std::vector<Case> cases;
    cases.push_back({"get", HttpRequest::Get(Url("/echo?x=1&y=%20")), "GET", "", ""});
    cases.push_back({"form", HttpRequest::Post(Url("/echo"), form), "POST",
                     "application/x-www-form-urlencoded", "grant_type=password&username=a+b"});
    cases.push_back({"post raw", HttpRequest::Post(Url("/echo"), "{\"a\":[1]}", "application/json"), "POST",
                     "application/json", "{\"a\":[1]}"});
    // The expected string is given its length of 5 because it begins with a zero byte; built from
    // the literal alone it would be empty.
    cases.push_back({"put bytes", HttpRequest::Put(Url("/echo"), HttpRequest::Bytes{0, 1, 0xFF, '\r', '\n'}),
                     "PUT", "application/octet-stream", std::string("\0\1\xFF\r\n", 5)});
    cases.push_back({"put big", HttpRequest::Put(Url("/echo"), big), "PUT", "application/octet-stream", big});
    // An empty body still counts as a body: the type header is sent and Content-Length is 0,
    // unlike the GET case, which has no content type.
    cases.push_back(
        {"put empty", HttpRequest::Put(Url("/echo"), std::string()), "PUT", "application/octet-stream", ""});
    auto typed = HttpRequest::Put(Url("/echo"), std::string("{\"a\":1}"));
    // Written in lower case on purpose: header names ignore case, so this must replace the default
    // type of a PUT and not add a second one.
    typed->SetHeader("content-type", "application/json");
    cases.push_back({"put typed", typed, "PUT", "application/json", "{\"a\":1}"});

    for (auto& c : cases) {
        c.request->SetHeader("Authorization", "Bearer t0k");
        // Clears the record so that the single request expected below belongs to this case.
        server->ClearRequests();
        ASSERT_EQ(SendAndWait(c.request), 1) << c.what;
        EXPECT_EQ(c.request->Result(), HttpResult::Success) << c.what << ": " << c.request->Error();
        EXPECT_EQ(c.request->Status(), 200);
        EXPECT_EQ(c.request->Body(), c.body) << c.what;  // the echo answers the body it got
        EXPECT_EQ(c.request->ResponseHeader("x-echo-method"), c.method);

        const auto seen = server->Requests();
        ASSERT_EQ(seen.size(), 1u) << c.what;
        const auto& r = seen[0];
        EXPECT_EQ(r.method, c.method) << c.what;
        // The target is the URL without the server's base, so the query must arrive untouched, for
        // example /echo?x=1&y=%20 with its escape neither decoded nor encoded twice.
        EXPECT_EQ(r.target, c.request->Url().substr(server->BaseUrl().size())) << c.what;
        EXPECT_EQ(r.body, c.body) << c.what;
        EXPECT_EQ(r.Header("Authorization"), "Bearer " + server->Mask("t0k")) << c.what;  // recorded masked
        EXPECT_FALSE(r.Header("Expect")) << c.what;
        if (c.contentType.empty()) {
            EXPECT_FALSE(r.Header("Content-Type")) << c.what;
        } else {
            EXPECT_EQ(r.Header("Content-Type"), c.contentType) << c.what;
            EXPECT_EQ(r.Header("Content-Length"), std::to_string(c.body.size())) << c.what;
        }
        // Compares the received headers with a fixed list, so that one added by the HTTP library
        // on its own is noticed. Names are lowered first because their case carries no meaning;
        // the cast to unsigned char is needed since tolower is undefined for negative values.
        for (const auto& [name, value] : r.headers) {
            std::string lower = name;
            for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
            EXPECT_THAT((std::vector<std::string>{"host", "accept", "authorization", "content-type",
                                                  "content-length"}),
                        testing::Contains(lower))
                << c.what << " sent an unexpected header " << name;
        }
    }
    EXPECT_EQ(server->BaseUrl() + "/echo?x=1&y=%20", cases[0].request->Url());
}

TEST_F(HttpRequestTest, MultipartPartsArriveInOrderWithNamesFileNamesAndTypes) {
    MultipartForm form;
    // An empty field must still arrive as a part of its own, not be left out.
    form.AddField("To_User", "");
    form.AddField("Languages", "zh-CN");
    const std::string picture = Binary(5000);
    form.AddFile("Card_Img", picture, "Moonfair_Birthday_Img.jpg");
    // The explicit length of 7 keeps the zero byte inside the content, which shows that parts are
    // not cut at a terminator.
    form.AddFile("Card_Audio", std::string("ID3\0mp3", 7), "Moonfair_Birthday_audio.mp3", "audio/mpeg");
    auto request = HttpRequest::Post(Url("/echo"), form);
    ASSERT_EQ(SendAndWait(request), 1);
    ASSERT_EQ(request->Result(), HttpResult::Success) << request->Error();

    const auto seen = server->Requests();
    ASSERT_EQ(seen.size(), 1u);
    const auto type = seen[0].Header("Content-Type").value_or("");
    EXPECT_THAT(type, testing::StartsWith("multipart/form-data; boundary="));
    // The boundary is part of this header, so the value the request reports must equal the one the
    // server received.
    EXPECT_EQ(type, request->RequestHeader("Content-Type"));
    EXPECT_FALSE(seen[0].Header("Expect"));
    const auto& parts = seen[0].parts;
    // Fatal, because the loop below indexes parts by the expected count.
    ASSERT_EQ(parts.size(), 4u);
    // Fields are name, file name, content type and content. Plain fields carry no file name or
    // type, and a file added without a type gets application/octet-stream.
    const std::vector<cloudserver::RecordedPart> expected = {
        {"To_User", "", "", ""},
        {"Languages", "", "", "zh-CN"},
        {"Card_Img", "Moonfair_Birthday_Img.jpg", "application/octet-stream", picture},
        {"Card_Audio", "Moonfair_Birthday_audio.mp3", "audio/mpeg", std::string("ID3\0mp3", 7)},
    };
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(parts[i].name, expected[i].name);
        EXPECT_EQ(parts[i].fileName, expected[i].fileName) << parts[i].name;
        EXPECT_EQ(parts[i].contentType, expected[i].contentType) << parts[i].name;
        EXPECT_EQ(parts[i].content, expected[i].content) << parts[i].name;
    }
}

TEST_F(HttpRequestTest, StatusDecidesBetweenSuccessAndHttpErrorAndTheBodyIsKept) {
    struct Case {
        int status;
        HttpResult result;
        std::string error;
    };
    // The pair 399 and 400 marks the border: below 400 is a success, from 400 on an HTTP error.
    const Case cases[] = {
        {200, HttpResult::Success, ""},
        {201, HttpResult::Success, ""},
        {399, HttpResult::Success, ""},
        {400, HttpResult::HttpError, "HTTP/1.1 400 Bad Request"},
        {401, HttpResult::HttpError, "HTTP/1.1 401 Unauthorized"},
        {404, HttpResult::HttpError, "HTTP/1.1 404 Not Found"},
        {500, HttpResult::HttpError, "HTTP/1.1 500 Internal Server Error"},
    };
    for (const auto& c : cases) {
        auto request = HttpRequest::Get(Url("/status/" + std::to_string(c.status)));
        ASSERT_EQ(SendAndWait(request), 1);
        EXPECT_EQ(request->Result(), c.result) << c.status;
        EXPECT_EQ(request->Status(), c.status);
        EXPECT_EQ(request->Body(), "status " + std::to_string(c.status));
        EXPECT_EQ(request->IsHttpError(), c.result == HttpResult::HttpError);
        EXPECT_FALSE(request->IsTransportError());
        EXPECT_THAT(request->Error(), testing::StartsWith(c.error));
        // Every string starts with an empty one, so the success cases need this exact check to
        // prove that no error text is set.
        if (c.error.empty()) {
            EXPECT_EQ(request->Error(), "");
        }
        // Progress is complete for HTTP errors too, since the answer was received in full.
        EXPECT_EQ(request->Progress(), 1.0f);
    }
}

TEST_F(HttpRequestTest, TransportFailuresEndOnceWithADescription) {
    // Starting and stopping a second server yields a port that was just in use and now has no
    // listener, so connecting to it is refused.
    cloudserver::CloudServer closed(DefaultOptions());
    closed.Start();
    const std::string refusedUrl = closed.BaseUrl() + "/echo";
    closed.Stop();
    // Makes the main server drop the connection for the echo request without answering; the "cut
    // off" case relies on it.
    server->AddFault(cloudserver::Fault{"echo", 0, -1, 0, std::nullopt, 0, false, true});

    struct Case {
        const char* what;
        HttpRequest::Ptr request;
        // Text expected somewhere in the error. An empty fragment matches anything, so the
        // separate check for a non-empty error is what counts in that case. "rotocol" leaves out
        // its first letter to match either case.
        std::string fragment;
    };
    std::vector<Case> cases;
    cases.push_back({"refused", HttpRequest::Get(refusedUrl), "connect"});
    cases.push_back({"cut off", HttpRequest::Get(Url("/echo")), ""});
    cases.push_back({"bad url", HttpRequest::Get("http://127.0.0.1:notaport/"), "URL"});
    cases.push_back({"other scheme", HttpRequest::Get("file:///etc/hostname"), "rotocol"});
    for (auto& c : cases) {
        ASSERT_EQ(SendAndWait(c.request), 1) << c.what;
        EXPECT_EQ(c.request->Result(), HttpResult::TransportError) << c.what;
        EXPECT_TRUE(c.request->IsTransportError());
        EXPECT_FALSE(c.request->IsHttpError());
        EXPECT_FALSE(c.request->WasAborted());
        EXPECT_FALSE(c.request->Error().empty()) << c.what;
        EXPECT_THAT(c.request->Error(), HasSubstr(c.fragment)) << c.what;
    }
}

TEST_F(HttpRequestTest, AbortEndsARunningRequestAndItsCompletionComesInTheNextPoll) {
    // The server holds the request, so it is certain to be running when Abort is called.
    server->AddFault(cloudserver::Fault{"echo", 0, -1, 0, std::nullopt, 0, true, false});
    auto request = HttpRequest::Get(Url("/echo"));
    int calls = 0;
    request->Send([&](const HttpRequest& r) {
        ++calls;
        EXPECT_TRUE(r.WasAborted());
    });
    ASSERT_TRUE(StepUntil([&] { return server->HeldCount() == 1; }));
    EXPECT_FALSE(request->IsDone());
    EXPECT_EQ(HttpClient::Get().ActiveCount(), 1u);

    // Abort settles the state at once: done, result, error text and active count are all final
    // before it returns. Only the completion waits for the next frame, so callers are not
    // re-entered from inside their own call.
    request->Abort();
    EXPECT_TRUE(request->IsDone());
    EXPECT_EQ(request->Result(), HttpResult::TransportError);
    EXPECT_EQ(request->Error(), "Request aborted");
    EXPECT_EQ(HttpClient::Get().ActiveCount(), 0u);
    EXPECT_EQ(calls, 0);  // never from inside Abort
    Frames(1);
    EXPECT_EQ(calls, 1);
    request->Abort();  // done already: nothing more happens
    // Lets the server answer the aborted request; the frames that follow show that a late answer
    // causes no second completion.
    server->ReleaseHeld();
    Frames(3);
    EXPECT_EQ(calls, 1);

    // Aborted before it was sent: nothing goes out, the completion still comes.
    auto early = HttpRequest::Get(Url("/status/200"));
    // The abort is remembered by the unsent request, so Send still has to be called to get its
    // completion.
    early->Abort();
    server->ClearRequests();
    EXPECT_EQ(SendAndWait(early), 1);
    EXPECT_TRUE(early->WasAborted());
    EXPECT_TRUE(server->Requests().empty());
}

TEST_F(HttpRequestTest, RealTimeLimitEndsAStalledRequestAsATransportError) {
    server->AddFault(cloudserver::Fault{"echo", 0, -1, 0, std::nullopt, 0, true, false});
    auto request = HttpRequest::Get(Url("/echo"));
    // The held server gives no answer, so this limit is the only thing that can end the request
    // before the frame budget does.
    request->SetTimeout(0.05);
    ASSERT_EQ(SendAndWait(request), 1);
    EXPECT_EQ(request->Result(), HttpResult::TransportError);
    EXPECT_THAT(request->Error(), HasSubstr("imeout"));
    server->ReleaseHeld();
}

TEST_F(HttpRequestTest, ManyRequestsRunAtOnceAndEachGetsItsOwnAnswer) {
    constexpr int kCount = 24;
    server->AddFault(cloudserver::Fault{"echo", 0, -1, 0, std::nullopt, 0, true, false});
    std::vector<HttpRequest::Ptr> requests;
    // Sized up front, so each completion writes to its own slot and the vector never has to grow
    // while requests run.
    std::vector<std::string> answers(kCount);
    for (int i = 0; i < kCount; ++i) {
        // Bodies differ in both prefix and length: request 3 sends "body-3" and 3000 bytes more.
        // Swapped or mixed answers would therefore not match.
        requests.push_back(HttpRequest::Put(Url("/echo"), "body-" + std::to_string(i) + Binary(i * 1000)));
        requests.back()->Send([&answers, i](const HttpRequest& r) { answers[i] = r.Body(); });
    }
    // Every one of them is at the server at the same time before any is answered.
    ASSERT_TRUE(StepUntil([&] { return server->HeldCount() == kCount; }));
    EXPECT_EQ(HttpClient::Get().ActiveCount(), static_cast<std::size_t>(kCount));
    server->ReleaseHeld();
    ASSERT_TRUE(StepUntil([&] { return HttpClient::Get().ActiveCount() == 0; }));
    // An active count of zero does not by itself show that the completions ran, as the abort test
    // demonstrates, so one more frame is stepped before the answers are read.
    Frames(1);
    for (int i = 0; i < kCount; ++i) {
        EXPECT_EQ(requests[i]->Result(), HttpResult::Success) << i;
        EXPECT_EQ(answers[i], "body-" + std::to_string(i) + Binary(i * 1000)) << i;
    }
}

TEST_F(HttpRequestTest, CompletionsRunOnTheMainThreadInTheUpdatePhaseAndAThrowIsContained) {
    std::vector<std::string> order;
    // Records one entry per frame, which gives the completion something to be ordered against.
    FrameLoop::Get().Add(Phase::Update, [&] { order.push_back("update"); });
    auto first = HttpRequest::Get(Url("/status/200"));
    auto second = HttpRequest::Get(Url("/status/201"));
    bool secondRan = false;
    first->Send([&](const HttpRequest&) {
        EXPECT_TRUE(FrameLoop::Get().IsMainThread());
        EXPECT_EQ(FrameLoop::Get().CurrentPhase(), Phase::Update);
        order.push_back("completion");
        // The exception must be caught and logged by the client; otherwise it would escape through
        // the frame loop and the second request's completion could be lost.
        throw std::runtime_error("handler broke");
    });
    second->Send([&](const HttpRequest&) { secondRan = true; });
    ASSERT_TRUE(StepUntil([&] { return secondRan && first->IsDone(); }));
    EXPECT_TRUE(log.Contains(platform::engine::LogLevel::Error, "handler broke"));
    // The poll runs before ordinary update hooks, so a completion precedes that frame's updates.
    auto at = std::find(order.begin(), order.end(), "completion");
    ASSERT_NE(at, order.end());
    // StepUntil tests its condition between whole frames, so the update of the completion's frame
    // is already recorded. A run may give update, update, completion, update.
    ASSERT_NE(at + 1, order.end());
    EXPECT_EQ(*(at + 1), "update");
}

TEST_F(HttpRequestTest, ProgressCoversTheUploadThenTheAnswer) {
    server->AddFault(cloudserver::Fault{"echo", 0, -1, 0, std::nullopt, 0, true, false});
    auto request = HttpRequest::Put(Url("/echo"), Binary(512 * 1024));
    // Nothing has been sent yet, so progress starts at zero.
    EXPECT_EQ(request->Progress(), 0.0f);
    request->Send();
    // The server has the whole body once it holds the request; the answer is still to come.
    ASSERT_TRUE(StepUntil([&] { return server->HeldCount() == 1 && request->UploadProgress() == 1.0f; }));
    // A finished upload accounts for the first half of the progress, and the answer for the rest,
    // so the value must lie from 0.5 up to but not including 1 while the server holds the request.
    EXPECT_GE(request->Progress(), 0.5f);
    EXPECT_LT(request->Progress(), 1.0f);
    EXPECT_LT(request->DownloadProgress(), 1.0f);
    server->ReleaseHeld();
    ASSERT_TRUE(StepUntil([&] { return request->IsDone(); }));
    EXPECT_EQ(request->Result(), HttpResult::Success);
    EXPECT_EQ(request->Progress(), 1.0f);
    EXPECT_EQ(request->DownloadProgress(), 1.0f);
}

TEST_F(HttpRequestTest, ResetDropsRunningRequestsWithoutCallingThem) {
    server->AddFault(cloudserver::Fault{"echo", 0, -1, 0, std::nullopt, 0, true, false});
    auto request = HttpRequest::Get(Url("/echo"));
    bool called = false;
    request->Send([&](const HttpRequest&) { called = true; });
    ASSERT_TRUE(StepUntil([&] { return server->HeldCount() == 1; }));
    // Resetting the frame loop also empties the HTTP client: running requests end as aborted, but
    // unlike with Abort their completions are dropped.
    FrameLoop::Get().Reset();
    // Sets the same poll wait as the fixture's SetUp, so that frames after the reset can wait on
    // the sockets again and the frame budget lasts.
    HttpClient::Get().SetPollWait(std::chrono::milliseconds(5));
    EXPECT_EQ(HttpClient::Get().ActiveCount(), 0u);
    EXPECT_TRUE(request->WasAborted());
    server->ReleaseHeld();
    Frames(5);
    EXPECT_FALSE(called);

    // The client works again after the reset.
    auto after = HttpRequest::Get(Url("/status/200"));
    EXPECT_EQ(SendAndWait(after), 1);
    EXPECT_EQ(after->Result(), HttpResult::Success);
}

TEST_F(HttpRequestTest, MisuseIsRefused) {
    auto request = HttpRequest::Get(Url("/status/200"));
    // A line break in a name or value would end the header and start another one, and a colon in a
    // name would shift where the value begins, so these are rejected before anything is stored for
    // sending.
    EXPECT_THROW(request->SetHeader("X-Bad", "a\r\nInjected: yes"), std::invalid_argument);
    EXPECT_THROW(request->SetHeader("X-Bad\n", "a"), std::invalid_argument);
    EXPECT_THROW(request->SetHeader("X:Bad", "a"), std::invalid_argument);
    EXPECT_THROW(request->SetHeader("", "a"), std::invalid_argument);
    // The rejected headers leave the request usable. Once sent, it is frozen: a second Send or a
    // new header throws logic_error.
    request->Send();
    EXPECT_THROW(request->Send(), std::logic_error);
    EXPECT_THROW(request->SetHeader("X-Late", "a"), std::logic_error);
}

}  // namespace
