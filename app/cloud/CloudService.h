#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/async/CancellationToken.h"
#include "platform/async/Task.h"
#include "platform/net/HttpRequest.h"

namespace zorp::project::service {

// The app's client of the cloud service: the domain table and the selected domain, OAuth 2.0
// password-grant tokens with HTTP Basic client authentication, and the app-API requests with a
// Bearer token and the "err"/"msg"/"data" envelope. Static members only; main thread only.
// Credentials go only to https URLs or to loopback addresses; secrets, tokens and passwords are
// never logged.
class CloudService {
public:
    using Bytes = std::vector<std::uint8_t>;
    using Progress = std::function<void(float)>;

    struct Domain {
        std::string Language;
        std::string Id;
        std::string Secret;
        std::string Oauth;
        std::string CloudUrl;
        std::string CardUrl;
        std::string ToString() const;  // language, id and the two URLs; never the secret
    };

    struct TokenData {
        std::string AccessToken;
        std::string TokenType;
        std::string RefreshToken;
        std::int32_t ExpiresIn = 0;
        std::string Scope;
        std::string ToString() const;  // type, lifetime and scope; never a token
        static TokenData FromJson(const nlohmann::json& json);
    };

    struct ResponseData {
        std::string Err;
        std::string Msg;
        nlohmann::json Data;  // an object, or null when the answer had none
        std::string ToString() const;
        static ResponseData FromJson(const nlohmann::json& json);
    };

    struct UserData {
        std::string Account;
        std::string Nickname;
        std::string Level;
        std::string Serial;
        std::string Expiration;
        std::string ToString() const;
        static UserData FromJson(const nlohmann::json& json);
    };

    // A transport error or an HTTP status of 400 or more: the transport's description, a line
    // break and the response body.
    class RequestError : public std::runtime_error {
    public:
        RequestError(const std::string& description, long status, std::string body);
        long Status() const { return status_; }
        const std::string& Body() const { return body_; }

    private:
        long status_;
        std::string body_;
    };

    // An app-API answer whose "err" is not "0": "err:<err>, msg:<msg>".
    class EnvelopeError : public std::runtime_error {
    public:
        using std::runtime_error::runtime_error;
    };

    // The limit of every request, counted in frame time (scaled deltas); running out fails the
    // wait with platform::async::TimeoutException and leaves the request to run on unheard.
    static constexpr std::chrono::seconds Timeout{300};

    static constexpr const char* CloudApiAutoLogin = "index.php?option=com_pembly_api&task=autoLogin";
    static constexpr const char* CloudApiLogout = "index.php?option=com_pembly_api&task=logout";
    static constexpr const char* CloudApiGetUser = "index.php?option=com_pembly_api&task=getUser";
    static constexpr const char* CloudApiCreateFolder = "index.php?option=com_pembly_api&task=createFolder";
    static constexpr const char* CloudApiUpdateFile = "index.php?option=com_pembly_api&task=updateFile";
    static constexpr const char* CloudApiPublishWork = "index.php?option=com_pembly_api&task=publishWork";
    static constexpr const char* CloudApiQrLog = "index.php?option=com_pembly_api&task=qrLog";

    // The domain table. Filled on first use from the settings asset (DefaultSettingsFile());
    // LoadDomains or SetDomains replace it and clear the selection.
    static const std::vector<Domain>& Domains();
    static void LoadDomains(const std::filesystem::path& settingsFile);
    static void SetDomains(std::vector<Domain> domains);
    static std::filesystem::path DefaultSettingsFile();

    // Selects the first row whose Language equals `language` exactly; throws std::invalid_argument
    // (leaving the selection as it was) when none does.
    static void SetDomainByLanguage(const std::string& language);
    static Domain CurrentDomain();

    static platform::async::Task<TokenData> Token(std::string account, std::string password,
                                                  Progress progress = {});
    static platform::async::Task<ResponseData> AutoLogin(std::string accessToken, std::string refreshToken,
                                                         Progress progress = {});
    static platform::async::Task<ResponseData> GetUser(std::string accessToken, std::string refreshToken,
                                                       std::string product, Progress progress = {});
    static platform::async::Task<ResponseData> CreateFolder(std::string accessToken, std::string refreshToken,
                                                            std::string product, Progress progress = {});
    static platform::async::Task<ResponseData> UpdateFile(std::string accessToken, std::string refreshToken,
                                                          std::string folderName, std::string fileName,
                                                          Bytes bytes, Progress progress,
                                                          platform::async::CancellationToken token);
    static platform::async::Task<ResponseData> UpdateFile(std::string accessToken, std::string refreshToken,
                                                          std::string folderName, std::string fileName,
                                                          Bytes bytes, Progress progress = {});
    static platform::async::Task<ResponseData> PublishWork(std::string accessToken, std::string refreshToken,
                                                           std::string product, std::string folderName,
                                                           std::string title,
                                                           std::vector<std::string> changeList,
                                                           Progress progress = {});
    static platform::async::Task<ResponseData> Logout(std::string accessToken, std::string refreshToken,
                                                      Progress progress = {});
    static platform::async::Task<ResponseData> QrLog(std::string accessToken, std::string refreshToken,
                                                     std::string product, std::string activity,
                                                     std::string card, Progress progress = {});

    // Reads a finished app-API answer: logs it, then returns its envelope with the request's URL
    // in Msg, or throws EnvelopeError (or the JSON error of an unreadable body).
    static ResponseData AnalyzeResponseData(const platform::net::HttpRequest& request);
    // The six-line response log entry.
    static void ShowResponseMessage(const platform::net::HttpRequest& request);
    // Sends a copy of an already built request again, without progress, then reads it as above.
    static platform::async::Task<ResponseData> Retry(platform::net::HttpRequest::Ptr request);

    // Waits for `request` under the rules of every cloud request: progress once per frame, the
    // token aborting it, RequestError for a transport or HTTP error, Timeout in frame time.
    // Shared with the greeting-card upload.
    static platform::async::Task<platform::net::HttpRequest::Ptr> Send(
        platform::net::HttpRequest::Ptr request, Progress progress = {},
        platform::async::CancellationToken token = {}, bool timeLimit = true);
};

}  // namespace zorp::project::service
