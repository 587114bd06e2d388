/*
 * Pins down, byte for byte, what CloudService puts on the wire and what becomes of it at the
 * server. A test sends through the real client to the local server, awaits the task, and compares
 * the recorded method, target, headers and body with the expected ones. The server keeps
 * credentials masked in its records, so expected values go through the same Mask call. Requests
 * for the app need an access token first, and file and publish requests also need a folder created
 * with that token. The remaining tests cover refused and unreadable token answers, the files the
 * server stores, and keeping credentials out of the log.
 */
#include <gmock/gmock.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "tests/app/cloud/CloudFixture.h"

namespace {

using cloudtest::CloudService;
using platform::async::Task;
using testing::HasSubstr;
using testing::Not;

class CloudServiceRequestsTest : public cloudtest::CloudTest {
protected:
    // Every header the server saw, by name as sent.
    static std::vector<std::string> HeaderNames(const cloudserver::RecordedRequest& r) {
        // Names are kept in the spelling that was sent, so "content-type" and "Content-Type" count
        // as different in the comparisons below.
        std::vector<std::string> names;
        for (const auto& [name, value] : r.headers) names.push_back(name);
        return names;
    }
};

TEST_F(CloudServiceRequestsTest, TheTokenRequestIsAPasswordGrantWithBasicClientAuthentication) {
    auto task = CloudService::Token(cloudtest::kAccount, cloudtest::kPassword);
    ASSERT_TRUE(Await(task));
    ASSERT_TRUE(task.IsCompletedSuccessfully()) << ErrorText(task);

    const auto seen = server->Requests();
    ASSERT_EQ(seen.size(), 1u);
    const auto& r = seen[0];
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.target, "/oauth/token");
    // The server records secrets masked: the password field as sent, the client credentials.
    EXPECT_EQ(r.body,
              "grant_type=password&username=reader%40example.com&password=" + server->Mask("p%40ss+word"));
    // base64("PemblyCHS:TestClientSecret0001")
    EXPECT_EQ(r.Header("Authorization"), "Basic " + server->Mask("UGVtYmx5Q0hTOlRlc3RDbGllbnRTZWNyZXQwMDAx"));
    // The token request sets this header itself, in lower case. Requests with a raw body get
    // "Content-Type" from the HTTP layer instead, so the spelling shows which of the two was at
    // work.
    EXPECT_THAT(HeaderNames(r), testing::Contains("content-type"));
    EXPECT_EQ(r.Header("content-type"), "application/x-www-form-urlencoded");
    // Compared with bodySize and not with the length of r.body, because the recorded body holds
    // the masked password and may differ in length from what was sent.
    EXPECT_EQ(r.Header("Content-Length"), std::to_string(r.bodySize));
    // The list is complete, so an additional header fails the test just as a missing one does.
    EXPECT_THAT(HeaderNames(r), testing::UnorderedElementsAre("Accept", "Authorization", "Content-Length",
                                                              "content-type", "Host"));

    const auto token = task.Result();
    // The token must be one that this server issued, which shows that it was read from the answer.
    EXPECT_EQ(server->AccessTokens().count(token.AccessToken), 1u);
    EXPECT_EQ(token.TokenType, "Bearer");
    EXPECT_EQ(token.ExpiresIn, 3600);
    EXPECT_EQ(token.Scope, "app");
    EXPECT_FALSE(token.RefreshToken.empty());
    EXPECT_TRUE(log.Lines().empty()) << "the token request writes no log entry";
}

TEST_F(CloudServiceRequestsTest, TheSecondDomainUsesItsOwnEndpointAndClientId) {
    CloudService::SetDomainByLanguage("zh-TW");
    auto task = CloudService::Token("", "");
    ASSERT_TRUE(Await(task));
    const auto seen = server->Requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].target, "/tw/oauth/token");
    // This row reaches the same server by the name localhost. The host name and the /tw path
    // together show that the second row's endpoint was used.
    EXPECT_EQ(seen[0].Header("Host"), "localhost:" + std::to_string(server->Port()));
    // base64("PemblyCHT:TestClientSecret0001")
    EXPECT_EQ(seen[0].Header("Authorization"),
              "Basic " + server->Mask("UGVtYmx5Q0hUOlRlc3RDbGllbnRTZWNyZXQwMDAx"));
    // Empty credentials are still sent, as empty fields; the server refuses them.
    EXPECT_EQ(seen[0].body, "grant_type=password&username=&password=" + server->Mask(""));
    // The refusal comes from the server's answer, hence RequestError. The client does not check
    // for empty credentials itself.
    EXPECT_TRUE(FailedWith<CloudService::RequestError>(task));
}

TEST_F(CloudServiceRequestsTest, ARefusedTokenFailsWithTheStatusLineAndTheBodyAndLogsNothing) {
    struct Case {
        const char* what;
        std::vector<CloudService::Domain> domains;
        std::string password;
        long status;
        std::string error;
    };
    const std::string base = server->BaseUrl();
    // Each case breaks one thing only: a wrong client secret with the right password gives 401
    // invalid_client, and the right secret with a wrong password gives 400 invalid_grant. The last
    // URL of each row is empty because the token request does not use it.
    const std::vector<Case> cases = {
        {"wrong secret",
         {{"zh-CN", "PemblyCHS", "WrongSecret000000000", base + "/oauth/token", base + "/", ""}},
         cloudtest::kPassword,
         401,
         "HTTP/1.1 401 Unauthorized\n{\"error\":\"invalid_client\""},
        {"wrong password",
         {{"zh-CN", "PemblyCHS", cloudtest::kSecret, base + "/oauth/token", base + "/", ""}},
         "nope",
         400,
         "HTTP/1.1 400 Bad Request\n{\"error\":\"invalid_grant\""},
    };
    for (const auto& c : cases) {
        // The table has to be replaced before the row is selected, since the selection looks the
        // language up in the current table.
        CloudService::SetDomains(c.domains);
        CloudService::SetDomainByLanguage("zh-CN");
        log.Clear();
        auto task = CloudService::Token(cloudtest::kAccount, c.password);
        ASSERT_TRUE(Await(task)) << c.what;
        ASSERT_TRUE(FailedWith<CloudService::RequestError>(task)) << c.what << ": " << ErrorText(task);
        // Only the start is compared, so the rest of the server's JSON after the error code is
        // left open.
        EXPECT_THAT(ErrorText(task), testing::StartsWith(c.error)) << c.what;
        // Rethrowing is the way from the stored exception back to its concrete type, which carries
        // Status(). The assertion above has already made sure that the type matches, so nothing
        // escapes this try block.
        try {
            std::rethrow_exception(task.Error());
        } catch (const CloudService::RequestError& error) {
            EXPECT_EQ(error.Status(), c.status);
        }
        EXPECT_TRUE(log.Lines().empty()) << c.what;
    }
}

TEST_F(CloudServiceRequestsTest, ATokenAnswerThatIsNotAJsonObjectFails) {
    // The second and third bodies parse as JSON, so they reach the check for an object. The first
    // fails in the parser.
    for (const char* body : {"not json", "[1,2]", "\"text\""}) {
        server->ClearFaults();
        server->AddFault(cloudserver::Fault{"token", 0, -1, 200, std::string(body)});
        auto task = CloudService::Token(cloudtest::kAccount, cloudtest::kPassword);
        ASSERT_TRUE(Await(task)) << body;
        EXPECT_TRUE(task.IsFaulted()) << body;
        // The status was 200, so the HTTP exchange itself succeeded and the failure must not look
        // like a refused request.
        EXPECT_FALSE(FailedWith<CloudService::RequestError>(task)) << body;
    }
}

TEST_F(CloudServiceRequestsTest, EveryAppApiRequestGoesOutExactlyAsTheProtocolSays) {
    const std::string token = AccessToken();
    ASSERT_FALSE(token.empty());
    // A folder of this account for the file and publish requests.
    auto folderTask = CloudService::CreateFolder(token, "refresh", "QL208");
    ASSERT_TRUE(Await(folderTask));
    ASSERT_TRUE(folderTask.IsCompletedSuccessfully()) << ErrorText(folderTask);
    const std::string folder = folderTask.Result().Data.at("folderName");
    // The length of 9 is given explicitly because the text holds a zero byte, at which a plain C
    // string would end: 3 bytes, then "jpeg", then CR and LF. A body that was cut at the zero or
    // had its line ending changed would not compare equal.
    const std::string page(std::string("\xFF\xD8\x00jpeg\r\n", 9));
    // Puts page-1.jpg into the folder, since the publishWork case below lists it together with
    // page-7.mp3, which the updateFile case uploads.
    auto stored = CloudService::UpdateFile(token, "refresh", folder, "page-1.jpg",
                                           CloudService::Bytes(page.begin(), page.end()));
    ASSERT_TRUE(Await(stored));
    // Drops the requests made while setting up.
    server->ClearRequests();

    const std::string api = "/index.php?option=com_pembly_api&task=";
    struct Case {
        const char* what;
        // Held as a function so that the request goes out inside the loop, after the record is
        // cleared, and not while the table is built. The lambdas capture by reference, so token,
        // folder and page must outlive the loop.
        std::function<Task<CloudService::ResponseData>()> call;
        std::string method, target, body;
    };
    // The order matters: updateFile stores page-7.mp3 before publishWork names it, and logout
    // stands last because the cases before it use the same token. Bodies are compared as text, so
    // the order of JSON members counts too. In a query a space becomes %20 and an ampersand %26,
    // so "QL 2&8" stays one value, "QL%202%268", and does not start another parameter.
    const std::vector<Case> cases = {
        {"autoLogin", [&] { return CloudService::AutoLogin(token, "refresh"); }, "GET", api + "autoLogin",
         ""},
        {"getUser", [&] { return CloudService::GetUser(token, "refresh", "QL208"); }, "GET",
         api + "getUser&product=QL208", ""},
        {"getUser escaped", [&] { return CloudService::GetUser(token, "refresh", "QL 2&8"); }, "GET",
         api + "getUser&product=QL%202%268", ""},
        {"createFolder", [&] { return CloudService::CreateFolder(token, "refresh", "QL208"); }, "PUT",
         api + "createFolder", R"({"product":"QL208"})"},
        {"updateFile",
         [&] {
             // Folder and file name travel in the query, and the body is nothing but the bytes of
             // the file.
             return CloudService::UpdateFile(token, "refresh", folder, "page-7.mp3",
                                             CloudService::Bytes(page.begin(), page.end()));
         },
         "PUT", api + "updateFile&folderName=" + folder + "&fileName=page-7.mp3", page},
        {"publishWork",
         [&] {
             return CloudService::PublishWork(token, "refresh", "QL208", folder,
                                              "\xE6\x88\x91\xE7\x9A\x84\xE4\xB9\xA6",
                                              {"page-1.jpg", "page-7.mp3"});
         },
         "PUT", api + "publishWork",
         "{\"folderName\":\"" + folder +
             "\",\"title\":\"\xE6\x88\x91\xE7\x9A\x84\xE4\xB9\xA6\",\"change\":[\"page-1.jpg\",\"page-7."
             "mp3\"],"
             "\"public\":1,\"product\":\"QL208\"}"},
        {"publishWork empty",
         [&] { return CloudService::PublishWork(token, "refresh", "QL208", folder, "t", {}); }, "PUT",
         api + "publishWork",
         "{\"folderName\":\"" + folder +
             "\",\"title\":\"t\",\"change\":[],\"public\":1,\"product\":\"QL208\"}"},
        {"qrLog", [&] { return CloudService::QrLog(token, "refresh", "QL208", "A-1", "C-9"); }, "PUT",
         api + "qrLog", R"({"productNO":"QL208","activityID":"A-1","cardNO":"C-9"})"},
        {"logout", [&] { return CloudService::Logout(token, "refresh"); }, "GET", api + "logout", ""},
    };
    for (const auto& c : cases) {
        server->ClearRequests();
        auto task = c.call();
        ASSERT_TRUE(Await(task)) << c.what;
        ASSERT_TRUE(task.IsCompletedSuccessfully()) << c.what << ": " << ErrorText(task);
        EXPECT_EQ(task.Result().Err, "0") << c.what;
        EXPECT_EQ(task.Result().Msg, server->BaseUrl() + c.target) << "Msg carries the request's URL";

        const auto seen = server->Requests();
        // An ASSERT, because seen[0] is read next. It also catches a request that was silently
        // sent twice.
        ASSERT_EQ(seen.size(), 1u) << c.what;
        const auto& r = seen[0];
        EXPECT_EQ(r.method, c.method) << c.what;
        EXPECT_EQ(r.target, c.target) << c.what;
        EXPECT_EQ(r.body, c.body) << c.what;
        EXPECT_EQ(r.Header("Authorization"), "Bearer " + server->Mask(token)) << c.what;
        // A GET has no body here, so it must carry neither a length nor a content type.
        if (c.method == "GET") {
            EXPECT_THAT(HeaderNames(r), testing::UnorderedElementsAre("Accept", "Authorization", "Host"))
                << c.what;
        } else {
            // The client sets no content type; the HTTP layer's default for raw bodies goes out.
            EXPECT_THAT(HeaderNames(r),
                        testing::UnorderedElementsAre("Accept", "Authorization", "Content-Length",
                                                      "Content-Type", "Host"))
                << c.what;
            EXPECT_EQ(r.Header("Content-Type"), "application/octet-stream") << c.what;
        }
    }
}

TEST_F(CloudServiceRequestsTest, TheServerKeepsWhatWasUploadedAndPublished) {
    const std::string token = AccessToken();
    auto login = CloudService::GetUser(token, "r", "QL208");
    ASSERT_TRUE(Await(login));
    // Data is the plain JSON of the answer. UserData::FromJson turns it into a record in which the
    // level is text, hence "2" below.
    const auto user = CloudService::UserData::FromJson(login.Result().Data);
    EXPECT_EQ(user.Account, cloudtest::kAccount);
    EXPECT_EQ(user.Nickname, "Reader");
    EXPECT_EQ(user.Level, "2");
    EXPECT_EQ(user.Serial, "S-42");
    EXPECT_EQ(user.Expiration, "2030-01-01");

    auto folderTask = CloudService::CreateFolder(token, "r", "QL208");
    ASSERT_TRUE(Await(folderTask));
    // The server chooses the folder name, so it has to be taken from the answer. at() throws if
    // the member is missing.
    const std::string folder = folderTask.Result().Data.at("folderName");
    // Zero and values above 127 are included so that any handling of the bytes as text would show.
    const CloudService::Bytes bytes = {0, 1, 2, 250, 255};
    auto file = CloudService::UpdateFile(token, "r", folder, "page-3.jpg", bytes);
    ASSERT_TRUE(Await(file));
    auto publish = CloudService::PublishWork(token, "r", "QL208", folder, "Book", {"page-3.jpg"});
    ASSERT_TRUE(Await(publish));
    ASSERT_TRUE(publish.IsCompletedSuccessfully()) << ErrorText(publish);
    EXPECT_EQ(publish.Result().Data.at("url"), server->BaseUrl() + "/works/" + folder);

    // Reads the server's storage directly from disk, in binary mode so that no line ending is
    // translated on the way.
    std::ifstream in(server->Storage() / "works" / folder / "page-3.jpg", std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(kept, std::string(bytes.begin(), bytes.end()));

    // A file name that leaves the folder is refused by the server, and that refusal fails the task.
    auto escape = CloudService::UpdateFile(token, "r", folder, "../evil", bytes);
    ASSERT_TRUE(Await(escape));
    EXPECT_TRUE(FailedWith<CloudService::EnvelopeError>(escape));
    // This 400 is the err value of the envelope. An HTTP status of 400 would have ended in
    // RequestError instead.
    EXPECT_THAT(ErrorText(escape), testing::StartsWith("err:400, msg:"));
}

TEST_F(CloudServiceRequestsTest, NoSecretTokenOrPasswordReachesTheLog) {
    auto token = CloudService::Token(cloudtest::kAccount, cloudtest::kPassword);
    ASSERT_TRUE(Await(token));
    const auto data = token.Result();
    // The three sends are started before the first of them is awaited, so their log entries come
    // from overlapping requests. The one with an unknown token brings in a request the server
    // should turn down.
    auto login = CloudService::AutoLogin(data.AccessToken, data.RefreshToken);
    auto user = CloudService::GetUser(data.AccessToken, data.RefreshToken, "QL208");
    auto bad = CloudService::GetUser("not-a-token", data.RefreshToken, "QL208");
    ASSERT_TRUE(Await(login));
    ASSERT_TRUE(Await(user));
    ASSERT_TRUE(Await(bad));
    // Without this check the loop below would pass on an empty log and prove nothing.
    EXPECT_FALSE(log.Lines().empty());
    for (const auto& line : log.Lines()) {
        // The encoded form "p%40ss" is listed as well, because a logged form body would hold the
        // password in that spelling and not in its plain one.
        for (const std::string& secret : {std::string(cloudtest::kSecret), std::string(cloudtest::kPassword),
                                          std::string("p%40ss"), data.AccessToken, data.RefreshToken}) {
            EXPECT_THAT(line, Not(HasSubstr(secret)));
        }
    }
    EXPECT_THAT(CloudService::CurrentDomain().ToString(), Not(HasSubstr(cloudtest::kSecret)));
    EXPECT_THAT(data.ToString(), Not(HasSubstr(data.AccessToken)));
}

}  // namespace
