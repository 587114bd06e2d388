/*
 * Checks how CloudService judges an answer once a request has gone out. An HTTP or transport
 * failure ends the task with RequestError and writes no log entry. Any other answer is logged
 * first, then parsed, and then its "err" member decides between success and EnvelopeError. Most
 * tests go through AutoLoginAnswered, which makes the local server give a chosen status and body,
 * so the token and the fixture's log and server are the state they share. The last test covers
 * Retry, which sends a request that was built elsewhere.
 */
#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "platform/net/HttpRequest.h"
#include "tests/app/cloud/CloudFixture.h"

namespace {

using cloudtest::CloudService;
using testing::HasSubstr;

class CloudServiceEnvelopeTest : public cloudtest::CloudTest {
protected:
    void SetUp() override {
        // gtest calls only this override, so the fixture's own setup is skipped unless it is
        // called here, and it has to run before a token is fetched.
        CloudTest::SetUp();
        token = AccessToken();
    }
    // autoLogin answered with `status` and `body` in place of the server's own answer.
    platform::async::Task<CloudService::ResponseData> AutoLoginAnswered(int status, const std::string& body) {
        // Tests call this helper in loops, so the fault of the previous round has to go before the
        // new one is added for the same route.
        server->ClearFaults();
        server->AddFault(cloudserver::Fault{"autoLogin", 0, -1, status, body});
        // Cleared just before the send, so the entries a test counts belong to this request alone.
        log.Clear();
        return CloudService::AutoLogin(token, "refresh");
    }
    std::string token;
};

TEST_F(CloudServiceEnvelopeTest, OnlyAnErrThatReadsExactlyZeroSucceeds) {
    struct Case {
        const char* body;
        const char* failure;  // nullptr: succeeds
    };
    // The member is turned into text and compared with "0". The number 0 becomes "0" and passes,
    // while "00", "0 " with its trailing space and 0.0, which reads as "0.0", do not. A missing
    // err and a null one both read as empty, and that fails as well.
    const Case cases[] = {
        {R"({"err":"0","msg":"ok"})", nullptr},
        {R"({"err":0,"msg":"ok"})", nullptr},
        {R"({"err":"0"})", nullptr},
        {R"({"err":"00","msg":"padded"})", "err:00, msg:padded"},
        {R"({"msg":"no err"})", "err:, msg:no err"},
        {R"({"err":1,"msg":"denied"})", "err:1, msg:denied"},
        {R"({"err":"0 ","msg":""})", "err:0 , msg:"},
        {R"({"err":false,"msg":"m"})", "err:false, msg:m"},
        {R"({"err":null})", "err:, msg:"},
        {R"({"err":0.0})", "err:0.0, msg:"},
    };
    for (const auto& c : cases) {
        auto task = AutoLoginAnswered(200, c.body);
        ASSERT_TRUE(Await(task)) << c.body;
        if (c.failure == nullptr) {
            ASSERT_TRUE(task.IsCompletedSuccessfully()) << c.body << ": " << ErrorText(task);
            EXPECT_EQ(task.Result().Err, "0");
        } else {
            EXPECT_TRUE(FailedWith<CloudService::EnvelopeError>(task)) << c.body;
            EXPECT_EQ(ErrorText(task), c.failure) << c.body;
        }
    }
}

TEST_F(CloudServiceEnvelopeTest, SuccessKeepsDataAndPutsTheRequestUrlInMsg) {
    // The answer has its own msg, so the check below can tell that the request URL has replaced it
    // and was not just filling a gap.
    auto with = AutoLoginAnswered(200, R"({"err":"0","msg":"server words","data":{"url":"u","n":[1]}})");
    ASSERT_TRUE(Await(with));
    ASSERT_TRUE(with.IsCompletedSuccessfully()) << ErrorText(with);
    EXPECT_EQ(with.Result().Msg, server->BaseUrl() + "/index.php?option=com_pembly_api&task=autoLogin");
    EXPECT_EQ(with.Result().Data, nlohmann::json::parse(R"({"url":"u","n":[1]})"));

    auto without = AutoLoginAnswered(200, R"({"err":"0","data":null})");
    ASSERT_TRUE(Await(without));
    // A null "data" still counts as success, so callers have to expect null before they look up
    // members in it.
    EXPECT_TRUE(without.Result().Data.is_null());
}

TEST_F(CloudServiceEnvelopeTest, AnUnreadableBodyFailsAfterItIsLogged) {
    // The first two bodies do not parse. The next two are valid JSON but not objects, and the last
    // two are objects whose "data" or "err" has the wrong type.
    for (const char* body : {"", "{\"err\": \"0\", \"msg\": ", "[]", "\"0\"", R"({"err":"0","data":[1]})",
                             R"({"err":{"code":0}})"}) {
        auto task = AutoLoginAnswered(200, body);
        ASSERT_TRUE(Await(task)) << body;
        EXPECT_TRUE(task.IsFaulted()) << body;
        // The error type separates the two kinds of failure: EnvelopeError means that the server
        // answered and refused, any other type here means that the answer could not be read.
        EXPECT_FALSE(FailedWith<CloudService::EnvelopeError>(task)) << body;
        // One entry even for an empty body shows that logging comes before parsing, so the raw
        // text is on record when parsing fails.
        EXPECT_EQ(log.Count("responseCode: "), 1u) << body;
    }
}

TEST_F(CloudServiceEnvelopeTest, EveryAnswerIsLoggedAsOneSixLineEntry) {
    struct Case {
        int status;
        const char* body;
        const char* colour;
        bool fails;
    };
    // The colour follows the status alone. Status 200 is green even when err is 5, and 201 is red
    // although the task succeeds.
    const Case cases[] = {
        {200, R"({"err":"0"})", "#00FF00", false},
        {200, R"({"err":"5","msg":"no"})", "#00FF00", true},  // green, then the envelope fails it
        {201, R"({"err":"0"})", "#FF0000", false},            // any status under 400 is read
    };
    for (const auto& c : cases) {
        auto task = AutoLoginAnswered(c.status, c.body);
        ASSERT_TRUE(Await(task));
        EXPECT_EQ(task.IsFaulted(), c.fails) << c.body;
        const auto entries = log.Entries();
        // The six lines form one message with newlines inside it, so the count must be 1 and not
        // 6.
        ASSERT_EQ(entries.size(), 1u) << c.body;
        EXPECT_EQ(entries[0].level, platform::engine::LogLevel::Info);
        EXPECT_EQ(entries[0].message,
                  server->BaseUrl() + "/index.php?option=com_pembly_api&task=autoLogin\n" +
                      "responseCode: <color=" + c.colour + ">" + std::to_string(c.status) +
                      "</color>, text: <color=#FFFFFF>" + c.body + "</color>\n" +
                      "isDone: True\nisNetworkError: False\nisHttpError: False\nerror: \n");
    }
}

TEST_F(CloudServiceEnvelopeTest, HttpAndTransportErrorsFailWithTheDescriptionAndBodyAndAreNotLogged) {
    auto http = AutoLoginAnswered(500, "boom");
    ASSERT_TRUE(Await(http));
    ASSERT_TRUE(FailedWith<CloudService::RequestError>(http));
    // The text is the status line, a newline and then the body as received.
    EXPECT_EQ(ErrorText(http), "HTTP/1.1 500 Internal Server Error\nboom");
    EXPECT_TRUE(log.Lines().empty());

    server->ClearFaults();
    server->AddFault(cloudserver::Fault{"autoLogin", 0, -1, 0, std::nullopt, 0, false, true});
    auto cut = CloudService::AutoLogin(token, "refresh");
    ASSERT_TRUE(Await(cut));
    ASSERT_TRUE(FailedWith<CloudService::RequestError>(cut));
    // Only the newline between description and body is checked, because the wording for a broken
    // connection comes from the network layer.
    EXPECT_THAT(ErrorText(cut), HasSubstr("\n"));
    EXPECT_TRUE(log.Lines().empty());

    // Starting and stopping a second server yields an address that was valid a moment ago and on
    // which nothing listens now, so the connection is refused. The base URL is read while that
    // server is still running.
    cloudserver::CloudServer closed(DefaultOptions());
    closed.Start();
    const std::string base = closed.BaseUrl();
    closed.Stop();
    CloudService::SetDomains(
        {{"zh-CN", "PemblyCHS", cloudtest::kSecret, base + "/oauth/token", base + "/", ""}});
    CloudService::SetDomainByLanguage("zh-CN");
    auto refused = CloudService::GetUser(token, "refresh", "QL208");
    ASSERT_TRUE(Await(refused));
    ASSERT_TRUE(FailedWith<CloudService::RequestError>(refused));
    // "onnect" matches both "Connect" and "connect". The newline at the very end shows that the
    // body part is empty, as no answer arrived.
    EXPECT_THAT(ErrorText(refused), testing::AllOf(HasSubstr("onnect"), testing::EndsWith("\n")));
}

TEST_F(CloudServiceEnvelopeTest, RetrySendsTheSameRequestAgainAndReadsItsEnvelope) {
    const std::string url = server->BaseUrl() + "/" + CloudService::CloudApiCreateFolder;
    // The request is built without CloudService, so the bearer header has to be set by hand. Retry
    // takes it as it is.
    auto built = platform::net::HttpRequest::Put(url, std::string(R"({"product":"QL208"})"));
    built->SetHeader("Authorization", "Bearer " + token);
    auto first = CloudService::Retry(built);
    ASSERT_TRUE(Await(first));
    // The same object goes in a second time, so the first send must not use up its body or change
    // its headers.
    auto second = CloudService::Retry(built);
    ASSERT_TRUE(Await(second));
    ASSERT_TRUE(second.IsCompletedSuccessfully()) << ErrorText(second);
    EXPECT_EQ(second.Result().Msg, url);
    EXPECT_NE(first.Result().Data, second.Result().Data);  // two folders: it really went out twice
    const auto seen = server->Requests("createFolder");
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].body, seen[1].body);
    EXPECT_EQ(seen[0].Header("Authorization"), seen[1].Header("Authorization"));
}

}  // namespace
