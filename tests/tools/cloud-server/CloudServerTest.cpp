/*
 * Checks a loopback HTTP server that issues tokens, stores uploaded files in folders, publishes
 * works, records requests and can be told to misbehave. Tests send requests to the fixture's
 * server and step frames until they finish, start extra servers with tighter limits, or hand raw
 * bytes to a server that has no socket. Faults have to be set before the request they should
 * affect, and the recorded requests are compared afterwards with what was sent. The last test runs
 * the program itself and reads its error text and exit status.
 */
#include <arpa/inet.h>
#include <gmock/gmock.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "platform/net/Base64.h"
#include "platform/net/HttpRequest.h"
#include "platform/net/WebForm.h"
#include "tests/platform/net/LoopbackFixture.h"
#include "tools/cloud-server/CloudServer.h"

namespace {

using platform::net::HttpRequest;
using Json = nlohmann::json;

class CloudServerTest : public testsupport::LoopbackTest {
  protected:
    // Adds a second account, needed to test folder ownership, and a control token, without which
    // the control routes answer 404.
    cloudserver::Options Options() override {
        auto options = DefaultOptions();
        options.users["other@example.com"] = cloudserver::User{"pw"};
        options.controlToken = kControlToken;
        return options;
    }
    static constexpr const char* kControlToken = "control-7f3a";
    // Listing requests is a GET and the other actions are POSTs with JSON. A null token leaves the
    // header out, while an empty string still sends the header with no value; the tests use both.
    HttpRequest::Ptr Control(const std::string& action, const std::string& json = "{}",
                             const char* token = kControlToken) {
        auto request = action == "requests"
                           ? HttpRequest::Get(Url("/control/requests"))
                           : HttpRequest::Post(Url("/control/" + action), json, "application/json");
        if (token != nullptr) request->SetHeader("X-Control-Token", token);
        return Run(request);
    }
    HttpRequest::Ptr Run(HttpRequest::Ptr request) {
        request->Send();
        // A request that does not finish in time records a failure but is still returned, so the
        // caller's own checks run on an unfinished request.
        EXPECT_TRUE(StepUntil([&] { return request->IsDone(); })) << request->Url();
        return request;
    }
    // Logs in with the password grant: the account goes in the form, the client's credentials in
    // the Basic header. The result is empty when the answer has no access token, so callers assert
    // on it before using it.
    std::string Token(const std::string& account = "reader@example.com",
                      const std::string& password = "p@ss word") {
        platform::net::WebForm form;
        form.AddField("grant_type", "password");
        form.AddField("username", account);
        form.AddField("password", password);
        auto request = HttpRequest::Post(Url("/oauth/token"), form);
        request->SetHeader("Authorization",
                           "Basic " + platform::net::Base64::Encode("PemblyCHS:TestClientSecret0001"));
        Run(request);
        return Json::parse(request->Body()).value("access_token", "");
    }
    // The query starts with the task name and may carry further parameters after it, as in
    // updateFile&folderName=...&fileName=.... It is pasted in unescaped, so callers encode special
    // characters themselves.
    HttpRequest::Ptr Api(const std::string& method, const std::string& query, const std::string& token,
                         const std::string& body = {}) {
        const std::string url = Url("/index.php?option=com_pembly_api&task=" + query);
        // Any method other than GET is sent as a PUT, and a body given with GET is ignored.
        auto request = method == "GET" ? HttpRequest::Get(url) : HttpRequest::Put(url, body);
        request->SetHeader("Authorization", "Bearer " + token);
        return Run(request);
    }
    static std::string Err(const HttpRequest::Ptr& request) {
        // The last argument turns off parse exceptions. A body that is not JSON then fails the
        // object test and is returned as text, which puts it in the failure message.
        const Json body = Json::parse(request->Body(), nullptr, false);
        return body.is_object() ? body.value("err", "?") : "not json: " + request->Body();
    }
};

TEST_F(CloudServerTest, RefusesToBindAnythingButLoopback) {
    // The list covers all IPv4 interfaces, all IPv6 interfaces, a local network address and a host
    // name.
    for (const char* host : {"0.0.0.0", "::", "192.168.1.10", "example.com"}) {
        auto options = DefaultOptions();
        options.host = host;
        cloudserver::CloudServer other(options);
        // Construction accepts the host; the refusal comes from Start.
        EXPECT_THROW(other.Start(), std::runtime_error) << host;
    }
}

TEST_F(CloudServerTest, TheAppApiChecksTokensMethodsAndOwnership) {
    const std::string mine = Token();
    ASSERT_FALSE(mine.empty());
    // A missing field makes at() throw, which fails the test here instead of sending an empty
    // folder name into the cases below.
    const std::string folder = Json::parse(Api("PUT", "createFolder", mine, R"({"product":"QL208"})")->Body())
                                   .at("data")
                                   .at("folderName");
    // The answers have two levels: status is the HTTP code and err the code inside the JSON body.
    // Missing or unknown tokens give 401 in both, while other refusals arrive with HTTP 200 and
    // their reason in err.
    struct Case {
        const char* what;
        std::string method, query, token, body;
        long status;
        std::string err;
    };
    // The cases run in order against one server. Logging out ends the token the earlier cases use,
    // so it has to come next to last, followed by the case that shows the token no longer works.
    const std::vector<Case> cases = {
        {"no token", "GET", "autoLogin", "", "", 401, "401"},
        {"unknown token", "GET", "autoLogin", "forged", "", 401, "401"},
        {"wrong method", "GET", "createFolder", mine, "", 200, "405"},
        {"unknown task", "GET", "dance", mine, "", 200, "404"},
        {"folder body not json", "PUT", "createFolder", mine, "product=QL208", 200, "400"},
        {"unknown folder", "PUT", "updateFile&folderName=work-99&fileName=page-1.jpg", mine, "x", 200, "404"},
        {"file name leaves the folder", "PUT", "updateFile&folderName=" + folder + "&fileName=..%2Fx", mine,
         "x", 200, "400"},
        {"publish lists a file never sent", "PUT", "publishWork", mine,
         R"({"folderName":")" + folder +
             R"(","title":"t","change":["page-1.jpg"],"public":1,"product":"QL208"})",
         200, "404"},
        {"publish with public as a boolean", "PUT", "publishWork", mine,
         R"({"folderName":")" + folder + R"(","title":"t","change":[],"public":true,"product":"QL208"})", 200,
         "400"},
        {"publish without product", "PUT", "publishWork", mine,
         R"({"folderName":")" + folder + R"(","title":"t","change":[],"public":1})", 200, "400"},
        {"qrLog", "PUT", "qrLog", mine, R"({"productNO":"QL208","activityID":"A","cardNO":"C"})", 200, "0"},
        {"logout", "GET", "logout", mine, "", 200, "0"},
        {"after logout", "GET", "autoLogin", mine, "", 401, "401"},
    };
    for (const auto& c : cases) {
        auto request = Api(c.method, c.query, c.token, c.body);
        EXPECT_EQ(request->Status(), c.status) << c.what;
        EXPECT_EQ(Err(request), c.err) << c.what << ": " << request->Body();
    }
}

TEST_F(CloudServerTest, AFolderBelongsToTheAccountThatMadeIt) {
    const std::string mine = Token();
    const std::string theirs = Token("other@example.com", "pw");
    ASSERT_FALSE(theirs.empty());
    const std::string folder = Json::parse(Api("PUT", "createFolder", mine, R"({"product":"QL208"})")->Body())
                                   .at("data")
                                   .at("folderName");
    // Both accounts send this same query. The other account is told that the folder does not
    // exist, and the owner's success then shows that the request itself was well formed.
    const std::string query = "updateFile&folderName=" + folder + "&fileName=page-1.jpg";
    EXPECT_EQ(Err(Api("PUT", query, theirs, "x")), "404");
    EXPECT_EQ(Err(Api("PUT", query, mine, "x")), "0");
}

TEST_F(CloudServerTest, ThePublishedWorkHasAPage) {
    const std::string token = Token();
    const std::string folder =
        Json::parse(Api("PUT", "createFolder", token, R"({"product":"QL208"})")->Body())
            .at("data")
            .at("folderName");
    // The file has to be sent first, because publishing answers 404 when its change list names a
    // file the folder does not have.
    Api("PUT", "updateFile&folderName=" + folder + "&fileName=page-2.mp3", token, "mp3");
    auto publish = Api("PUT", "publishWork", token,
                       R"({"folderName":")" + folder +
                           R"(","title":"<My> Book","change":["page-2.mp3"],"public":1,"product":"QL208"})");
    ASSERT_EQ(Err(publish), "0");
    const std::string url = Json::parse(publish->Body()).at("data").at("url");
    // The address in the answer is complete and is fetched as it stands, with no token: a work
    // published with public set to 1 can be read without logging in.
    auto page = Run(HttpRequest::Get(url));
    EXPECT_EQ(page->Status(), 200);
    // The angle brackets in the title must come out escaped, so a title cannot add markup to the
    // page.
    EXPECT_THAT(page->Body(), testing::HasSubstr("&lt;My&gt; Book"));
    EXPECT_THAT(page->Body(), testing::HasSubstr("page-2.mp3"));
    EXPECT_EQ(Run(HttpRequest::Get(Url("/works/work-404")))->Status(), 404);
}

TEST_F(CloudServerTest, TheControlEndpointSetsFaultsAndListsRequests) {
    auto control = [&](const std::string& action, const std::string& json = "{}") {
        return Control(action, json);
    };
    // The count of 1 uses the fault up after a single matching request.
    EXPECT_EQ(control("fault", R"({"route":"status","status":418,"body":"tea","count":1})")->Status(), 200);
    EXPECT_EQ(control("fault", R"({"status":500})")->Status(), 400) << "a fault needs a route";
    EXPECT_EQ(control("fault", "not json")->Status(), 400);

    // Run waits for the first answer before the second request is sent, so it is certain which of
    // the two meets the fault.
    auto first = Run(HttpRequest::Get(Url("/status/200")));
    auto second = Run(HttpRequest::Get(Url("/status/200")));
    EXPECT_EQ(first->Status(), 418);
    EXPECT_EQ(first->Body(), "tea");
    EXPECT_EQ(second->Status(), 200) << "the fault was for one request";

    auto listed = control("requests");
    const Json list = Json::parse(listed->Body());
    // Four control requests have been sent by now, yet the list holds just the two ordinary ones.
    ASSERT_EQ(list.size(), 2u) << "control requests are not recorded";
    EXPECT_EQ(list[0].at("route"), "status");
    EXPECT_EQ(list[0].at("method"), "GET");
    EXPECT_EQ(list[0].at("target"), "/status/200");

    control("fault", R"({"route":"echo","hold":true})");
    auto held = HttpRequest::Put(Url("/echo"), std::string("later"));
    // Sent without Run, which would wait for an answer that cannot come before the release.
    held->Send();
    // The release must follow the hold. Sent too early it would find nothing to let go, and the
    // request would be held afterwards.
    ASSERT_TRUE(StepUntil([&] { return server->HeldCount() == 1; }));
    control("release");
    ASSERT_TRUE(StepUntil([&] { return held->IsDone(); }));
    // After the release the request gets its normal answer, here its own body.
    EXPECT_EQ(held->Body(), "later");

    // Clearing empties the record and removes the faults. A hold still in force on echo would keep
    // the next request from finishing.
    control("clear");
    EXPECT_TRUE(server->Requests().empty());
    EXPECT_EQ(Run(HttpRequest::Put(Url("/echo"), std::string("now")))->Body(), "now") << "faults cleared too";
}

TEST_F(CloudServerTest, ADelayedAnswerStillComesAndADroppedOneNever) {
    // The two faults differ in their second field, 1 and 2: the first echo is delayed and the
    // second is cut. The requests therefore have to run one after the other.
    server->AddFault(cloudserver::Fault{"echo", 1, 1, 0, std::nullopt, 30, false, false});
    server->AddFault(cloudserver::Fault{"echo", 2, 1, 0, std::nullopt, 0, false, true});
    auto delayed = Run(HttpRequest::Put(Url("/echo"), std::string("slow")));
    auto dropped = Run(HttpRequest::Put(Url("/echo"), std::string("cut")));
    EXPECT_EQ(delayed->Body(), "slow");
    // A dropped connection delivers no HTTP status, so the client reports it as a transport error.
    EXPECT_TRUE(dropped->IsTransportError());
}

// A slow answer arrives whole over many frames; a stalled one sends its first half and the rest
// only after the release; a target narrows a fault to the requests that name it.
TEST_F(CloudServerTest, SlowStalledAndTargetedAnswers) {
    const std::string body(200, 's');
    // In pieces of 16, the 200 bytes take 13 sends: twelve full ones for 192 bytes and a last one
    // of 8.
    server->AddFault(cloudserver::Fault{.route = "echo", .count = 1, .chunkBytes = 16, .chunkDelayMs = 2});
    auto slow = HttpRequest::Put(Url("/echo"), body);
    slow->Send();
    int frames = 0;
    // Stepped by hand because the number of frames is itself checked below; the limit ends the
    // loop if the answer never completes.
    while (!slow->IsDone() && frames < kMaxFrames) {
        Frames(1);
        ++frames;
    }
    ASSERT_TRUE(slow->IsDone());
    EXPECT_EQ(slow->Status(), 200);
    EXPECT_EQ(slow->Body(), body);
    EXPECT_GT(frames, 3) << "the pieces came over several frames";

    Control("fault", R"({"route":"echo","stall":true,"count":1})");
    auto stalled = HttpRequest::Put(Url("/echo"), body);
    stalled->Send();
    ASSERT_TRUE(StepUntil([&] { return server->HeldCount() == 1; })) << "a stall counts as a hold";
    // Twenty more frames give the second half every chance to arrive, so a request that is still
    // unfinished shows a real stall.
    Frames(20);
    EXPECT_FALSE(stalled->IsDone());
    // The length is known from the start, so 100 of 200 bytes reads as a progress of one half.
    EXPECT_NEAR(stalled->DownloadProgress(), 0.5f, 0.01f) << "half the body came";
    server->ReleaseHeld();
    ASSERT_TRUE(StepUntil([&] { return stalled->IsDone(); }));
    EXPECT_EQ(stalled->Body(), body);

    // The fault covers the status route but names one target, so a request for 200 passes through
    // it untouched.
    server->AddFault(cloudserver::Fault{.route = "status", .status = 599, .target = "/status/201"});
    EXPECT_EQ(Run(HttpRequest::Get(Url("/status/200")))->Status(), 200);
    EXPECT_EQ(Run(HttpRequest::Get(Url("/status/201")))->Status(), 599);
}

// A server that runs for long keeps a bounded number of tokens and folders: the oldest go first.
TEST_F(CloudServerTest, OnlyTheNewestTokensAndFoldersAreKept) {
    auto options = DefaultOptions();
    options.maxTokens = 2;
    options.maxFolders = 1;
    // Not started: this server is driven through ServeBytes alone, so the limits are tested
    // without connections.
    cloudserver::CloudServer bounded(options);
    const std::string basic = platform::net::Base64::Encode("PemblyCHS:TestClientSecret0001");
    // Builds the login request by hand. The length is taken from the encoded form, since that is
    // the number of bytes that follow the headers.
    auto token = [&] {
        const std::string form = "grant_type=password&username=reader%40example.com&password=p%40ss+word";
        const std::string answer =
            bounded.ServeBytes("POST /oauth/token HTTP/1.1\r\nAuthorization: Basic " + basic +
                               "\r\nContent-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
                               std::to_string(form.size()) + "\r\nConnection: close\r\n\r\n" + form);
        // The body starts four characters after the first blank line, past both line ends. If
        // there were no blank line, npos + 4 would wrap round to 3 and the parse would throw.
        return Json::parse(answer.substr(answer.find("\r\n\r\n") + 4)).value("access_token", "");
    };
    auto api = [&](const std::string& task, const std::string& bearer, const std::string& body = {}) {
        // An empty body selects GET, so a task that must be a PUT has to be given some body.
        const std::string method = body.empty() ? "GET" : "PUT";
        return bounded.ServeBytes(method + " /index.php?option=com_pembly_api&task=" + task +
                                  " HTTP/1.1\r\nAuthorization: Bearer " + bearer + "\r\nContent-Length: " +
                                  std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
    };
    // Declarators are initialised from left to right, so first really is the oldest. With room for
    // two tokens, issuing the third pushes it out.
    const std::string first = token(), second = token(), third = token();
    EXPECT_EQ(bounded.AccessTokens(), (std::set<std::string>{second, third}));
    // Refresh tokens are held to the same limit and do not pile up after their access tokens have
    // gone.
    EXPECT_EQ(bounded.RefreshTokens().size(), 2u);
    EXPECT_FALSE(bounded.HasAccessToken(first));
    EXPECT_TRUE(bounded.HasAccessToken(third));
    // Searching backwards from position 0 can match only at the start, so a result of 0 means that
    // the answer begins with this status.
    EXPECT_EQ(api("autoLogin", first).rfind("HTTP/1.1 401", 0), 0u) << "the oldest token is gone";
    EXPECT_EQ(api("autoLogin", third).rfind("HTTP/1.1 200", 0), 0u);

    // Uses the third token because the first one is no longer accepted.
    auto folder = [&] {
        const std::string answer = api("createFolder", third, R"({"product":"QL208"})");
        return Json::parse(answer.substr(answer.find("\r\n\r\n") + 4)).at("data").value("folderName", "");
    };
    // With room for one folder, making the newer one removes the older, although both belong to
    // the same account.
    const std::string older = folder(), newer = folder();
    const std::string toOlder = api("updateFile&folderName=" + older + "&fileName=page-1.jpg", third, "jpg");
    const std::string toNewer = api("updateFile&folderName=" + newer + "&fileName=page-1.jpg", third, "jpg");
    // The raw answer is searched for the err field, since the HTTP status does not tell a missing
    // folder from a success.
    EXPECT_NE(toOlder.find(R"("err":"404")"), std::string::npos) << "the oldest folder is forgotten";
    EXPECT_NE(toNewer.find(R"("err":"0")"), std::string::npos);

    bounded.Reset();
    EXPECT_TRUE(bounded.AccessTokens().empty());
    EXPECT_TRUE(bounded.Requests().empty());
    // Even the newest token is refused after the reset, so the account has to log in again.
    EXPECT_EQ(api("autoLogin", third).rfind("HTTP/1.1 401", 0), 0u) << "a reset forgets every token";
}

// The fuzz targets feed bytes through the same request handling without a socket.
TEST_F(CloudServerTest, BytesServedInMemoryGetTheAnswersAConnectionGets) {
    cloudserver::CloudServer offline(DefaultOptions());  // never started
    // Three requests in one run of bytes. The first leaves the connection open, the second carries
    // a five-byte body and asks to close, and the third is there to show that it is not read.
    const std::string two =
        "GET /status/204 HTTP/1.1\r\nHost: x\r\n\r\n"
        "PUT /echo HTTP/1.1\r\nHost: x\r\nContent-Length: 5\r\nConnection: close\r\n\r\nhello"
        "GET /status/200 HTTP/1.1\r\nHost: x\r\n\r\n";
    const std::string answer = offline.ServeBytes(two);
    EXPECT_EQ(answer.rfind("HTTP/1.1 204", 0), 0u) << answer;
    EXPECT_NE(answer.find("HTTP/1.1 200 OK"), std::string::npos);
    EXPECT_NE(answer.find("hello"), std::string::npos);
    EXPECT_EQ(answer.find("status 200"), std::string::npos) << "nothing is read after Connection: close";
    // Just the two answered requests are recorded, which confirms that the third was not handled
    // quietly.
    EXPECT_EQ(offline.Requests().size(), 2u);
    // Nine bytes are announced and three arrive before the input ends, so the request is
    // incomplete and must get no 2xx answer.
    EXPECT_EQ(offline.ServeBytes("GET / HTTP/1.1\r\nContent-Length: 9\r\n\r\nabc").find("HTTP/1.1 2"),
              std::string::npos)
        << "a cut-off request is not answered as a success";
}

TEST_F(CloudServerTest, ControlNeedsTheTokenGivenAtStartAndIsOffWithoutOne) {
    // This fault would apply to every route. Had any of the refused calls been accepted, the plain
    // status request below would return 500.
    EXPECT_EQ(Control("fault", R"({"route":"*","status":500})", nullptr)->Status(), 401);
    // Differs from the real token in the last character alone, so comparing a prefix or just the
    // length would not be enough to refuse it.
    EXPECT_EQ(Control("fault", R"({"route":"*","status":500})", "control-7f3b")->Status(), 401);
    EXPECT_EQ(Control("requests", "", "")->Status(), 401);
    EXPECT_EQ(Run(HttpRequest::Get(Url("/status/200")))->Status(), 200) << "the refused fault was not added";

    cloudserver::CloudServer plain(DefaultOptions());  // not asked for control
    plain.Start();
    for (const auto& action : {"requests", "fault", "release", "clear"}) {
        const std::string url = plain.BaseUrl() + "/control/" + action;
        auto request = std::string(action) == "requests" ? HttpRequest::Get(url)
                                                         : HttpRequest::Post(url, "{}", "application/json");
        request->SetHeader("X-Control-Token", "");
        // The answer is 404, not 401: without a token at start the control routes behave as if
        // they did not exist, even when the header is sent.
        EXPECT_EQ(Run(request)->Status(), 404) << action;
    }
}

TEST_F(CloudServerTest, SecretsAreRecordedOnlyMasked) {
    const std::string token = Token();
    ASSERT_FALSE(token.empty());
    // The token travels twice, in the query and in the header, so both places have to be masked.
    Api("GET", "getUser&access_token=" + token, token);
    const std::string basic = platform::net::Base64::Encode("PemblyCHS:TestClientSecret0001");

    // Taken before the control request further down; the two entries are the login and this call.
    const auto requests = server->Requests();
    ASSERT_EQ(requests.size(), 2u);
    // The recorded body keeps its form encoding, so the expected mask is made from the encoded
    // password, not from the plain one.
    EXPECT_EQ(requests[0].body,
              "grant_type=password&username=reader%40example.com&password=" + server->Mask("p%40ss+word"));
    // The size is that of the body as it was sent, before masking changed its length.
    EXPECT_EQ(requests[0].bodySize,
              std::string("grant_type=password&username=reader%40example.com&password=p%40ss+word").size());
    // The scheme word stays readable and just the credentials after it are masked, so a record
    // still shows which kind of login was used.
    EXPECT_EQ(requests[0].Header("Authorization"), "Basic " + server->Mask(basic));
    EXPECT_EQ(requests[1].Header("Authorization"), "Bearer " + server->Mask(token));
    EXPECT_EQ(requests[1].params.find("access_token")->second, server->Mask(token));
    // Different values give different masks, so two tokens can be told apart in the record without
    // being shown.
    EXPECT_NE(server->Mask(token), server->Mask(token + "x"));

    // Nothing recorded, in memory or listed over the control endpoint, holds a secret in the clear.
    const std::string listed = Control("requests")->Body();
    // Everything that was recorded is joined into one string, so a single search per secret covers
    // targets, bodies, header values and parameters.
    std::string recorded = listed;
    for (const auto& r : requests) {
        recorded += r.target + r.body;
        for (const auto& [name, value] : r.headers) recorded += value;
        for (const auto& [name, value] : r.params) recorded += value;
    }
    // The password is searched for both encoded and decoded, because bodies hold the first form
    // and parsed parameters could hold the second. Likewise the client's credentials are tried in
    // Base64 and in plain text.
    for (const std::string& secret : {std::string("p%40ss+word"), std::string("p@ss word"), basic,
                                      std::string("TestClientSecret0001"), token}) {
        EXPECT_EQ(recorded.find(secret), std::string::npos) << secret;
    }
    // The mask must be present in the listing. Without this check an empty listing would pass the
    // searches above.
    EXPECT_NE(listed.find(server->Mask(token)), std::string::npos);
}

TEST_F(CloudServerTest, BodiesOverTheLimitOrWithoutCredentialsAreNotKept) {
    auto options = DefaultOptions();
    options.maxBodyBytes = 1024;
    cloudserver::CloudServer small(options);
    small.Start();
    const std::string big(4096, 'x');
    auto refused = Run(HttpRequest::Put(small.BaseUrl() + "/echo", big));
    EXPECT_EQ(refused->Status(), 413);
    // Exactly 1024 bytes, the limit itself: it is still accepted, so just larger bodies are
    // refused.
    auto fits = Run(HttpRequest::Put(small.BaseUrl() + "/echo", std::string(1024, 'y')));
    EXPECT_EQ(fits->Status(), 200);
    EXPECT_EQ(fits->Body(), std::string(1024, 'y'));

    // An upload without a valid token: refused, and its bytes are nowhere.
    const std::string url =
        small.BaseUrl() + "/index.php?option=com_pembly_api&task=updateFile&folderName=work-1&fileName=a";
    // The folder in this address was never created, but the token is checked first, so the answer
    // is 401 and not a missing folder.
    auto forged = HttpRequest::Put(url, std::string("private page"));
    forged->SetHeader("Authorization", "Bearer forged");
    EXPECT_EQ(Run(forged)->Status(), 401);

    const auto seen = small.Requests();
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_TRUE(seen[0].body.empty()) << "the refused body was not stored";
    // The record keeps the full size of 4096 although the bytes were dropped, so a test can still
    // see how much was offered.
    EXPECT_EQ(seen[0].bodySize, big.size());
    EXPECT_EQ(seen[1].body.size(), 1024u);
    EXPECT_TRUE(seen[2].body.empty());
}

TEST_F(CloudServerTest, HoldsAreBoundedSoTheReleaseStillGetsIn) {
    // No count is given, so the hold applies to all 64 requests and not just to the first.
    server->AddFault(cloudserver::Fault{.route = "echo", .hold = true});
    std::vector<HttpRequest::Ptr> held;
    for (int i = 0; i < 64; ++i) {
        held.push_back(HttpRequest::Put(Url("/echo"), "held " + std::to_string(i)));
        held.back()->Send();
    }
    auto refusedCount = [&] {
        return std::count_if(held.begin(), held.end(),
                             [](const auto& r) { return r->IsDone() && r->Status() == 503; });
    };
    // Waits for both numbers together: 32 requests held, and the other 32 answered with 503 at
    // once instead of waiting for a worker.
    ASSERT_TRUE(StepUntil([&] { return server->HeldCount() == 32 && refusedCount() == 32; }))
        << server->HeldCount() << " held, " << refusedCount() << " refused";
    EXPECT_EQ(Control("release")->Status(), 200) << "a worker is free for the release";
    ASSERT_TRUE(StepUntil(
        [&] { return std::all_of(held.begin(), held.end(), [](const auto& r) { return r->IsDone(); }); }));
    int answered = 0;
    // Adds 1 for each request that came back with status 200 and its own kind of body. The 32 held
    // ones are expected here, since the others already finished with 503.
    for (const auto& r : held) answered += r->Status() == 200 && r->Body().rfind("held ", 0) == 0;
    EXPECT_EQ(answered, 32);
    // The release leaves no hold behind, so the places are free for later requests.
    EXPECT_EQ(server->HeldCount(), 0);
}

TEST_F(CloudServerTest, SlowSendersLoseTheirConnectionAndOthersAreStillServed) {
    auto options = DefaultOptions();
    // One second to receive a request keeps the test short: each unfinished connection should be
    // given up soon after that.
    options.readSeconds = 1;
    cloudserver::CloudServer strict(options);
    strict.Start();
    // 70 connections that start a request and never finish it: more than there are workers.
    std::vector<int> slow;
    for (int i = 0; i < 70; ++i) {
        // Plain sockets are used because the request has to stop part-way, which a normal client
        // request would not do.
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(strict.Port()));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        // Announces 100 bytes of body and sends two, so the server is left waiting for the other
        // 98.
        const std::string start = "PUT /echo HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 100\r\n\r\nab";
        // The flag makes a send to a closed connection return an error, which the assertion
        // reports; otherwise a signal could end the whole test program.
        ASSERT_EQ(::send(fd, start.data(), start.size(), MSG_NOSIGNAL), static_cast<ssize_t>(start.size()));
        slow.push_back(fd);
    }
    // A complete request sent behind the 70 unfinished ones. It is answered once the server has a
    // worker for it, which requires the slow connections to lose theirs.
    auto served = Run(HttpRequest::Get(strict.BaseUrl() + "/status/204"));
    EXPECT_EQ(served->Status(), 204);
    for (int fd : slow) {
        // The server gives up on the unfinished request and closes; bounded so a failure cannot hang.
        pollfd waiting{fd, POLLIN, 0};
        // A result of 1 means that the socket has data or has been closed; 0 would mean that 30
        // seconds passed with neither.
        EXPECT_EQ(::poll(&waiting, 1, 30000), 1);
        char buffer[256];
        // Reads away any answer the server sent before closing; the loop ends at the close or on
        // an error.
        while (::recv(fd, buffer, sizeof buffer, 0) > 0) {
        }
        ::close(fd);
    }
}

// The program's flags: every bad one is named, with exit status 2.
TEST(CloudServerProgramTest, BadFlagsAreNamedAndRefused) {
    struct Case {
        std::string arguments;
        std::string message;
    };
    // A message may be just part of the expected output. The values cover numbers out of range,
    // negative numbers, text, and digits followed by a letter: 80x must be refused as a whole, not
    // read as 80.
    const std::vector<Case> cases = {
        {"--port 99999 --client a:b", "--port wants a whole number from 0 to 65535, not '99999'"},
        {"--port -1 --client a:b", "--port wants a whole number"},
        {"--port 80x --client a:b", "not '80x'"},
        {"--client a:b --fail-file zero", "--fail-file wants a whole number"},
        {"--client a:b --error token:abc", "--error status wants a whole number from 100 to 599, not 'abc'"},
        {"--client a:b --error tokn:500", "--error: unknown route 'tokn'"},
        {"--client a:b --delay token:-5", "--delay milliseconds wants a whole number"},
        {"--client a:b --max-body lots", "--max-body wants a whole number"},
        {"--client a:b --slow token:16", "--slow wants ROUTE:BYTES:MS"},
        {"--client a:b --slow token:0:5", "--slow bytes wants a whole number from 1"},
        {"--client a:b --stall tokn", "--stall: unknown route 'tokn'"},
        {"--client nocolon", "--client wants ID:SECRET"},
        {"--client a:b --port", "--port needs a value"},
        {"--client a:b --colour red", "unknown flag --colour"},
        {"--user a:b", "at least one --client"},
    };
    for (const auto& c : cases) {
        // The pipe carries standard output alone, so the error stream is redirected into it to
        // catch the messages.
        const std::string command = std::string(CLOUD_SERVER_BINARY) + " " + c.arguments + " 2>&1";
        FILE* pipe = ::popen(command.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        std::string output;
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) output += buffer;
        const int status = ::pclose(pipe);
        // The value from pclose is a wait status. The exit code can be taken from it only after
        // checking that the program ended normally and was not stopped by a signal.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << c.arguments << ": " << status;
        EXPECT_THAT(output, testing::HasSubstr(c.message)) << c.arguments;
        // The name of the standard conversion function would appear if its exception text were
        // printed in place of the program's own message.
        EXPECT_THAT(output, testing::Not(testing::HasSubstr("stoi"))) << c.arguments;
    }
}

}  // namespace
