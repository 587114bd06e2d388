#include <gmock/gmock.h>

#include <nlohmann/json.hpp>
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
    cloudserver::Options Options() override {
        auto options = DefaultOptions();
        options.users["other@example.com"] = cloudserver::User{"pw"};
        return options;
    }
    HttpRequest::Ptr Run(HttpRequest::Ptr request) {
        request->Send();
        EXPECT_TRUE(StepUntil([&] { return request->IsDone(); })) << request->Url();
        return request;
    }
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
    HttpRequest::Ptr Api(const std::string& method, const std::string& query, const std::string& token,
                         const std::string& body = {}) {
        const std::string url = Url("/index.php?option=com_pembly_api&task=" + query);
        auto request = method == "GET" ? HttpRequest::Get(url) : HttpRequest::Put(url, body);
        request->SetHeader("Authorization", "Bearer " + token);
        return Run(request);
    }
    static std::string Err(const HttpRequest::Ptr& request) {
        const Json body = Json::parse(request->Body(), nullptr, false);
        return body.is_object() ? body.value("err", "?") : "not json: " + request->Body();
    }
};

TEST_F(CloudServerTest, RefusesToBindAnythingButLoopback) {
    for (const char* host : {"0.0.0.0", "::", "192.168.1.10", "example.com"}) {
        auto options = DefaultOptions();
        options.host = host;
        cloudserver::CloudServer other(options);
        EXPECT_THROW(other.Start(), std::runtime_error) << host;
    }
}

TEST_F(CloudServerTest, TheAppApiChecksTokensMethodsAndOwnership) {
    const std::string mine = Token();
    ASSERT_FALSE(mine.empty());
    const std::string folder = Json::parse(Api("PUT", "createFolder", mine, R"({"product":"QL208"})")->Body())
                                   .at("data")
                                   .at("folderName");
    struct Case {
        const char* what;
        std::string method, query, token, body;
        long status;
        std::string err;
    };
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
    Api("PUT", "updateFile&folderName=" + folder + "&fileName=page-2.mp3", token, "mp3");
    auto publish = Api("PUT", "publishWork", token,
                       R"({"folderName":")" + folder +
                           R"(","title":"<My> Book","change":["page-2.mp3"],"public":1,"product":"QL208"})");
    ASSERT_EQ(Err(publish), "0");
    const std::string url = Json::parse(publish->Body()).at("data").at("url");
    auto page = Run(HttpRequest::Get(url));
    EXPECT_EQ(page->Status(), 200);
    EXPECT_THAT(page->Body(), testing::HasSubstr("&lt;My&gt; Book"));
    EXPECT_THAT(page->Body(), testing::HasSubstr("page-2.mp3"));
    EXPECT_EQ(Run(HttpRequest::Get(Url("/works/work-404")))->Status(), 404);
}

TEST_F(CloudServerTest, TheControlEndpointSetsFaultsAndListsRequests) {
    auto control = [&](const std::string& action, const std::string& json = "{}") {
        return Run(HttpRequest::Post(Url("/control/" + action), json, "application/json"));
    };
    EXPECT_EQ(control("fault", R"({"route":"status","status":418,"body":"tea","count":1})")->Status(), 200);
    EXPECT_EQ(control("fault", R"({"status":500})")->Status(), 400) << "a fault needs a route";
    EXPECT_EQ(control("fault", "not json")->Status(), 400);

    auto first = Run(HttpRequest::Get(Url("/status/200")));
    auto second = Run(HttpRequest::Get(Url("/status/200")));
    EXPECT_EQ(first->Status(), 418);
    EXPECT_EQ(first->Body(), "tea");
    EXPECT_EQ(second->Status(), 200) << "the fault was for one request";

    auto listed = Run(HttpRequest::Get(Url("/control/requests")));
    const Json list = Json::parse(listed->Body());
    ASSERT_EQ(list.size(), 2u) << "control requests are not recorded";
    EXPECT_EQ(list[0].at("route"), "status");
    EXPECT_EQ(list[0].at("method"), "GET");
    EXPECT_EQ(list[0].at("target"), "/status/200");

    control("fault", R"({"route":"echo","hold":true})");
    auto held = HttpRequest::Put(Url("/echo"), std::string("later"));
    held->Send();
    ASSERT_TRUE(StepUntil([&] { return server->HeldCount() == 1; }));
    control("release");
    ASSERT_TRUE(StepUntil([&] { return held->IsDone(); }));
    EXPECT_EQ(held->Body(), "later");

    control("clear");
    EXPECT_TRUE(server->Requests().empty());
    EXPECT_EQ(Run(HttpRequest::Put(Url("/echo"), std::string("now")))->Body(), "now") << "faults cleared too";
}

TEST_F(CloudServerTest, ADelayedAnswerStillComesAndADroppedOneNever) {
    server->AddFault(cloudserver::Fault{"echo", 1, 1, 0, std::nullopt, 30, false, false});
    server->AddFault(cloudserver::Fault{"echo", 2, 1, 0, std::nullopt, 0, false, true});
    auto delayed = Run(HttpRequest::Put(Url("/echo"), std::string("slow")));
    auto dropped = Run(HttpRequest::Put(Url("/echo"), std::string("cut")));
    EXPECT_EQ(delayed->Body(), "slow");
    EXPECT_TRUE(dropped->IsTransportError());
}

}  // namespace
