/*
 * Checks the domain table of CloudService, the text and JSON forms of its records, and the sends
 * it refuses before anything goes out. The table and the selected row are reached through static
 * calls, so they are shared state: SetDomains or LoadDomains fills the table, SetDomainByLanguage
 * then picks the row that later requests use. Bad settings and unknown languages throw straight at
 * the caller. A refused send instead comes back as a faulted task, so those tests await the task
 * first and then read its error text.
 */
#include <gmock/gmock.h>

#include <cctype>
#include <fstream>

#include "tests/app/cloud/CloudFixture.h"

namespace {

using cloudtest::CloudService;
using testing::HasSubstr;
using testing::Not;

class CloudServiceDomainTest : public cloudtest::CloudTest {};

TEST_F(CloudServiceDomainTest, SelectsTheRowWithExactlyTheLanguageCode) {
    CloudService::SetDomainByLanguage("zh-TW");
    EXPECT_EQ(CloudService::CurrentDomain().Id, "PemblyCHT");
    CloudService::SetDomainByLanguage("zh-CN");
    EXPECT_EQ(CloudService::CurrentDomain().Id, "PemblyCHS");
    // The match is on the whole code and respects case: "zh-cn" differs from "zh-CN" only in case
    // and "zh" is only its first part, yet both throw. The empty string is refused like any
    // unknown code and does not fall back to a default row.
    for (const char* code : {"zh-cn", "ZH-CN", "zh", "en", ""}) {
        EXPECT_THROW(CloudService::SetDomainByLanguage(code), std::invalid_argument) << code;
        EXPECT_EQ(CloudService::CurrentDomain().Id, "PemblyCHS") << "the selection stays as it was";
    }
}

TEST_F(CloudServiceDomainTest, TheSettingsAssetHoldsBothRowsInOrder) {
    CloudService::LoadDomains(CloudService::DefaultSettingsFile());
    const auto& rows = CloudService::Domains();
    // An ASSERT, because the lines below index rows[0] and rows[1] and must not run on a shorter
    // table.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].Language, "zh-CN");
    EXPECT_EQ(rows[0].Id, "PemblyCHS");
    EXPECT_EQ(rows[1].Language, "zh-TW");
    EXPECT_EQ(rows[1].Id, "PemblyCHT");
    EXPECT_EQ(rows[0].Secret, rows[1].Secret);
    EXPECT_EQ(rows[0].Secret.size(), 20u);
    // The cast is needed because std::isalnum is undefined for negative values, which a plain char
    // can hold. Checking one row is enough, since both secrets were just compared as equal.
    for (char c : rows[0].Secret) EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c)));
    for (const auto& row : rows) {
        EXPECT_THAT(row.Oauth, testing::EndsWith("/oauth/token"));
        EXPECT_THAT(row.CloudUrl, testing::EndsWith("/"));
        EXPECT_THAT(row.CardUrl, testing::EndsWith("/cardshare/FileSave.php"));
    }
    EXPECT_NE(rows[0].CloudUrl, rows[1].CloudUrl);
}

TEST_F(CloudServiceDomainTest, ABrokenSettingsFileIsRefusedAndTheTableKept) {
    // Taken before the bad loads, so a loader that emptied or partly filled the table before it
    // failed would show a different count.
    const auto before = CloudService::Domains().size();
    const auto file = DataDir() / "cloud-settings-broken.json";
    // The three texts fail at different depths: the first is not complete JSON, the second has an
    // object where the array of rows belongs, and the third has a row with a language but no other
    // member.
    for (const char* text : {"{", "{\"Domains\": {}}", "{\"Domains\": [{\"Language\": \"zh-CN\"}]}"}) {
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before LoadDomains opens the file. Opening it again truncates the text of the previous
        // round.
        std::ofstream(file) << text;
        EXPECT_ANY_THROW(CloudService::LoadDomains(file)) << text;
        EXPECT_EQ(CloudService::Domains().size(), before) << text;
    }
    // Removing the file lets the same path serve as the missing-file case.
    std::filesystem::remove(file);
    EXPECT_ANY_THROW(CloudService::LoadDomains(file));
}

TEST_F(CloudServiceDomainTest, TextFormsListTheirFieldsAndNeverASecret) {
    const CloudService::Domain domain{"zh-CN",
                                      "PemblyCHS",
                                      "S3cretS3cretS3cret00",
                                      "https://a.example/oauth/token",
                                      "https://a.example/",
                                      "https://a.example/cardshare/FileSave.php"};
    // Besides the secret, the Oauth address is left out of the text too. Fields are joined by a
    // comma, a space and a newline, with nothing after the last one.
    EXPECT_EQ(domain.ToString(),
              "Language:zh-CN, \nId:PemblyCHS, \nCloudUrl:https://a.example/, \n"
              "CardUrl:https://a.example/cardshare/FileSave.php");

    const CloudService::TokenData token{"access-abc", "Bearer", "refresh-xyz", 3600, "app"};
    EXPECT_EQ(token.ToString(), "TokenType:Bearer, \nExpiresIn:3600, \nScope:app");

    CloudService::ResponseData response{"0", "https://a.example/index.php", nlohmann::json{{"url", "x"}}};
    EXPECT_EQ(response.ToString(), "Err:0, \nMsg:https://a.example/index.php, \nData:{\"url\":\"x\"}");
    // Null data prints as nothing after "Data:", not as the word null.
    const CloudService::ResponseData empty{"1", "m", nullptr};
    EXPECT_EQ(empty.ToString(), "Err:1, \nMsg:m, \nData:");

    const CloudService::UserData user{"acc", "nick", "2", "S-1", "2030-01-01"};
    EXPECT_EQ(user.ToString(),
              "Account:acc, \nNickname:nick, \nLevel:2, \nSerial:S-1, \nExpiration:2030-01-01");
}

TEST_F(CloudServiceDomainTest, RecordsReadMembersByNameWithNumbersAsText) {
    // One value of each kind: text is kept, null and a missing member both read as empty, 3
    // becomes "3" and true becomes "true". The unknown member "extra" is ignored, even though it
    // is an array.
    const auto user = CloudService::UserData::FromJson(
        nlohmann::json::parse(R"({"account":"a","nickname":null,"level":3,"serial":true,"extra":[1]})"));
    EXPECT_EQ(user.Account, "a");
    EXPECT_EQ(user.Nickname, "");
    EXPECT_EQ(user.Level, "3");
    EXPECT_EQ(user.Serial, "true");
    EXPECT_EQ(user.Expiration, "");

    // ExpiresIn is a number in the record, so here the conversion runs the other way: the text
    // "7200" is read as 7200, and a missing member gives 0.
    const auto token = CloudService::TokenData::FromJson(nlohmann::json::parse(R"({"expires_in":"7200"})"));
    EXPECT_EQ(token.ExpiresIn, 7200);
    EXPECT_EQ(token.AccessToken, "");
    EXPECT_EQ(CloudService::TokenData::FromJson(nlohmann::json::object()).ExpiresIn, 0);
    // A fraction, a word and 4294967296, which is 2 to the power of 32 and too large for a 32-bit
    // integer, must throw rather than be rounded or wrapped. The last one has an object where text
    // is expected.
    for (const char* bad : {R"({"expires_in":1.5})", R"({"expires_in":"soon"})",
                            R"({"expires_in":4294967296})", R"({"access_token":{"a":1}})"}) {
        EXPECT_ANY_THROW(CloudService::TokenData::FromJson(nlohmann::json::parse(bad))) << bad;
    }
}

// Credentials only travel over https, or to this machine.
TEST_F(CloudServiceDomainTest, RefusesToSendCredentialsOverPlainHttpToAnotherHost) {
    CloudService::SetDomains(
        {{"zh-CN", "PemblyCHS", cloudtest::kSecret, "http://cloud.example.com/oauth/token",
          "http://cloud.example.com/", "http://cloud.example.com/cardshare/FileSave.php"}});
    CloudService::SetDomainByLanguage("zh-CN");
    // Token and AutoLogin are both tried because they carry different credentials: the client
    // secret and password in one, the bearer token in the other.
    auto token = CloudService::Token(cloudtest::kAccount, cloudtest::kPassword);
    auto login = CloudService::AutoLogin("t", "r");
    ASSERT_TRUE(Await(token));
    ASSERT_TRUE(Await(login));
    EXPECT_THAT(ErrorText(token), HasSubstr("https"));
    EXPECT_THAT(ErrorText(login), HasSubstr("https"));
    EXPECT_EQ(platform::net::HttpClient::Get().ActiveCount(), 0u);
    for (const auto& line : log.Lines()) EXPECT_THAT(line, Not(HasSubstr(cloudtest::kSecret)));
}

TEST_F(CloudServiceDomainTest, WithNoDomainSelectedNothingIsSent) {
    // An empty table leaves nothing selected. The call itself still returns a task, and the
    // failure is found in that task.
    CloudService::SetDomains({});
    auto login = CloudService::AutoLogin("t", "r");
    ASSERT_TRUE(Await(login));
    EXPECT_TRUE(login.IsFaulted());
    EXPECT_THAT(ErrorText(login), HasSubstr("no cloud domain"));
}

}  // namespace
