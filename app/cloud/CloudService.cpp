/*
 * Builds the HTTP requests of the cloud API, sends them and turns the answers into records or
 * exceptions. A process-wide table of domains is read on first use, and one row must be selected
 * before a request can go out. The app-API calls go through AppApi, which adds the bearer token,
 * awaits Send and has AnalyzeResponseData open the envelope. Token goes its own way with a form
 * and Basic credentials, and keeps the answer out of logs and errors. Send watches a running
 * request once per frame and settles its task with the result, an error, a cancellation or a
 * timeout.
 */
#include "app/cloud/CloudService.h"

#include <cctype>
#include <cmath>
#include <fstream>
#include <limits>
#include <memory>

#include "app/cloud/JsonNumber.h"
#include "platform/async/OperationCanceledException.h"
#include "platform/async/TaskCompletionSource.h"
#include "platform/async/TimeoutException.h"
#include "platform/engine/Application.h"
#include "platform/engine/FrameLoop.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "platform/net/Base64.h"
#include "platform/net/Url.h"
#include "platform/net/WebForm.h"

namespace zorp::project::service {

using platform::async::CancellationToken;
using platform::async::Task;
using platform::net::HttpRequest;
using Json = nlohmann::json;
using OrderedJson = nlohmann::ordered_json;

namespace {

// Shared by all static methods of the service. The selected domain is a copy of a row, not a
// pointer into the table.
struct State {
    std::vector<CloudService::Domain> domains;
    bool loaded = false;
    CloudService::Domain current;
};

State& Static() {
    // A function-local static is built at its first use, so it works whatever order the program's
    // globals are initialised in.
    static State state;
    return state;
}

constexpr const char* kSeparator = ", \n";

// A member read into a text field: missing or null is empty, numbers and booleans become their text.
std::string Text(const Json& json, const char* name) {
    auto it = json.find(name);
    if (it == json.end() || it->is_null()) return {};
    if (it->is_string()) return it->get<std::string>();
    // A level sent as the number 3 becomes "3" and true becomes "true"; objects and arrays fall
    // through to the error.
    if (it->is_number() || it->is_boolean()) return it->dump();
    throw std::runtime_error(std::string("JSON member \"") + name + "\" is not a text: " + it->dump());
}

std::int32_t Int32(const Json& json, const char* name) {
    auto it = json.find(name);
    // Missing and null both read as 0, so a caller cannot tell them from a real 0.
    if (it == json.end() || it->is_null()) return 0;
    return JsonToInt32(*it, std::string("JSON member \"") + name + "\"");
}

Json ParseObject(const std::string& body) {
    Json json = Json::parse(body);  // throws the parse error for text that is not JSON
    // This error quotes the whole body, which is why ReadToken replaces it with one that does not.
    if (!json.is_object()) throw std::runtime_error("the answer is not a JSON object: " + body);
    return json;
}

const char* Flag(bool value) {
    return value ? "True" : "False";
}

void RequireSafeUrl(const std::string& url, const char* what) {
    // An empty address means that no row was selected, or that the row has none. Both this and the
    // next check throw before a request exists, so no credentials have left yet.
    if (url.empty()) throw std::runtime_error(std::string("no cloud domain is selected (no ") + what + ")");
    if (!platform::net::Url::IsSecureOrLoopback(url)) {
        throw std::runtime_error(std::string("refusing to send credentials to the ") + what + " " + url +
                                 ": it must be https, or http to a loopback address");
    }
}

Task<CloudService::ResponseData> AppApi(std::string path, const char* method, std::string body,
                                        std::string accessToken, CloudService::Progress progress,
                                        CancellationToken token = {}) {
    // The domain is copied when the call starts, so selecting another one during the wait does not
    // affect this request. Arguments are taken by value because the coroutine outlives the
    // caller's expression.
    const CloudService::Domain domain = CloudService::CurrentDomain();
    RequireSafeUrl(domain.CloudUrl, "cloud web root");
    const std::string url = domain.CloudUrl + path;
    // Any method other than "GET" goes out as PUT, and the body is dropped for a GET.
    HttpRequest::Ptr request =
        std::string(method) == "GET" ? HttpRequest::Get(url) : HttpRequest::Put(url, std::move(body));
    request->SetHeader("Authorization", "Bearer " + accessToken);
    auto done = co_await CloudService::Send(request, std::move(progress), std::move(token));
    co_return CloudService::AnalyzeResponseData(*done);
}

std::string Compact(const OrderedJson& json) {
    return json.dump(-1, ' ', false);
}

bool NamesAToken(const std::string& name) {
    // Only the end of the name counts, in any case: "accessToken" and "refresh_token" match,
    // "token_type" does not. The cast to unsigned char is needed because tolower is undefined for
    // negative values.
    std::string lower;
    for (char c : name) lower.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    return lower.size() >= 5 && lower.compare(lower.size() - 5, 5, "token") == 0;
}

// Replaces the value of every member named like a token ("access_token", "refresh_token", ...);
// true when there was one.
bool Withhold(OrderedJson& json) {
    bool found = false;
    if (json.is_object()) {
        for (auto it = json.begin(); it != json.end(); ++it) {
            if (NamesAToken(it.key())) {
                // The whole value is replaced, whatever its type, so nothing nested below it
                // survives either.
                it.value() = "(withheld)";
                found = true;
            } else {
                // The recursive call must stand before the ||. The other way round, one hit would
                // short-circuit the rest and leave later tokens in place.
                found = Withhold(it.value()) || found;
            }
        }
    } else if (json.is_array()) {
        for (auto& entry : json) found = Withhold(entry) || found;
    }
    return found;
}

// A token answer's body as an error may carry it to a log: without the tokens. A JSON body loses
// their values; any other text (a cut-off answer, a page) is kept only when it cannot hold one.
std::string WithoutTokens(const std::string& body) {
    // Parsing with exceptions off marks unreadable text as discarded instead of throwing, since
    // this runs while another error is being handled.
    OrderedJson json = OrderedJson::parse(body, nullptr, false);
    if (!json.is_discarded()) {
        // Without a hit the original text is returned, so its formatting is kept.
        if (!Withhold(json)) return body;
        return json.dump(-1, ' ', false, OrderedJson::error_handler_t::replace);
    }
    std::string lower;
    for (char c : body) lower.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    // A cut-off answer such as {"access_token":"ab does not parse but contains "token", so only
    // its length of 19 bytes is reported.
    if (lower.find("token") == std::string::npos) return body;
    return "(" + std::to_string(body.size()) + " bytes of the answer withheld: they may hold a token)";
}

// The token answer read as TokenData. Its errors never quote the answer, which holds the tokens.
CloudService::TokenData ReadToken(const std::string& body) {
    CloudService::TokenData data;
    try {
        data = CloudService::TokenData::FromJson(ParseObject(body));
    } catch (const Json::parse_error& error) {
        // The parser's own message can quote a piece of its input, so only the size and the
        // position are passed on.
        throw std::runtime_error("the token answer is not JSON (" + std::to_string(body.size()) +
                                 " bytes, unreadable at byte " + std::to_string(error.byte) + ")");
    } catch (const std::exception&) {
        // Errors from ParseObject and from the field readers carry answer text; that is why their
        // message is dropped here.
        throw std::runtime_error("the token answer is not a JSON object of the token members (" +
                                 std::to_string(body.size()) + " bytes)");
    }
    // Without a token every later request would go out unauthenticated and be refused, which
    // would read as wrong credentials.
    if (data.AccessToken.empty()) throw std::runtime_error("the token answer has no access_token");
    return data;
}

}  // namespace

// ---- records

std::string CloudService::Domain::ToString() const {
    // Secret and Oauth are left out, because CloudModel writes this text to the log.
    return "Language:" + Language + kSeparator + "Id:" + Id + kSeparator + "CloudUrl:" + CloudUrl +
           kSeparator + "CardUrl:" + CardUrl;
}

std::string CloudService::TokenData::ToString() const {
    // Neither the access token nor the refresh token appears in this text; keep it so, as it is
    // meant for display.
    return "TokenType:" + TokenType + kSeparator + "ExpiresIn:" + std::to_string(ExpiresIn) + kSeparator +
           "Scope:" + Scope;
}

CloudService::TokenData CloudService::TokenData::FromJson(const Json& json) {
    if (!json.is_object()) throw std::runtime_error("a token answer must be a JSON object");
    TokenData data;
    // Absent members become empty text or 0 rather than errors; ReadToken is the one that insists
    // on an access token.
    data.AccessToken = Text(json, "access_token");
    data.TokenType = Text(json, "token_type");
    data.RefreshToken = Text(json, "refresh_token");
    data.ExpiresIn = Int32(json, "expires_in");
    data.Scope = Text(json, "scope");
    return data;
}

std::string CloudService::ResponseData::ToString() const {
    return "Err:" + Err + kSeparator + "Msg:" + Msg + kSeparator +
           "Data:" + (Data.is_null() ? "" : Data.dump());
}

CloudService::ResponseData CloudService::ResponseData::FromJson(const Json& json) {
    if (!json.is_object()) throw std::runtime_error("an envelope must be a JSON object");
    ResponseData data;
    data.Err = Text(json, "err");
    data.Msg = Text(json, "msg");
    auto it = json.find("data");
    if (it != json.end() && !it->is_null()) {
        // A missing or null "data" is accepted and leaves Data null, but a list is refused, even
        // an empty one.
        if (!it->is_object())
            throw std::runtime_error("JSON member \"data\" is not an object: " + it->dump());
        data.Data = *it;
    }
    return data;
}

std::string CloudService::UserData::ToString() const {
    return "Account:" + Account + kSeparator + "Nickname:" + Nickname + kSeparator + "Level:" + Level +
           kSeparator + "Serial:" + Serial + kSeparator + "Expiration:" + Expiration;
}

CloudService::UserData CloudService::UserData::FromJson(const Json& json) {
    if (!json.is_object()) throw std::runtime_error("a user record must be a JSON object");
    return UserData{Text(json, "account"), Text(json, "nickname"), Text(json, "level"), Text(json, "serial"),
                    Text(json, "expiration")};
}

// The message is the description, a line break and the body. Token cuts it apart by that layout,
// so the two must change together. The base is built before body_ takes the string, so moving it
// there is fine.
CloudService::RequestError::RequestError(const std::string& description, long status, std::string body)
    : std::runtime_error(description + "\n" + body), status_(status), body_(std::move(body)) {}

// ---- the domain table

std::filesystem::path CloudService::DefaultSettingsFile() {
    return std::filesystem::path(platform::engine::Application::StreamingAssetsPath()) / "settings" /
           "cloud.json";
}

const std::vector<CloudService::Domain>& CloudService::Domains() {
    State& state = Static();
    // Loading is tried once. On success SetDomains sets the flag; on failure the handler sets it,
    // so later calls return the empty table without reading or logging again.
    if (!state.loaded) {
        try {
            LoadDomains(DefaultSettingsFile());
        } catch (const std::exception& error) {
            state.loaded = true;  // reported once; the table stays empty
            platform::engine::Log::Error(std::string("Cloud settings could not be read: ") + error.what());
        }
    }
    return state.domains;
}

void CloudService::LoadDomains(const std::filesystem::path& settingsFile) {
    std::ifstream in(settingsFile, std::ios::binary);
    if (!in) throw std::runtime_error("cannot open " + settingsFile.string());
    const Json settings = Json::parse(in);
    // at() throws for a missing member, here and in each row, so an incomplete row fails the whole
    // load.
    const auto& rows = settings.at("Domains");
    if (!rows.is_array()) throw std::runtime_error(settingsFile.string() + ": \"Domains\" must be a list");
    std::vector<Domain> domains;
    for (const auto& row : rows) {
        domains.push_back(Domain{row.at("Language").get<std::string>(), row.at("Id").get<std::string>(),
                                 row.at("Secret").get<std::string>(), row.at("Oauth").get<std::string>(),
                                 row.at("CloudUrl").get<std::string>(),
                                 row.at("CardUrl").get<std::string>()});
    }
    // Installed only after every row has been read, so a bad file leaves the old table and
    // selection untouched.
    SetDomains(std::move(domains));
}

void CloudService::SetDomains(std::vector<Domain> domains) {
    State& state = Static();
    // References to rows got from Domains() are no longer valid after this.
    state.domains = std::move(domains);
    state.loaded = true;
    state.current = Domain{};  // a selection belongs to the table it came from
}

void CloudService::SetDomainByLanguage(const std::string& language) {
    for (const auto& domain : Domains()) {
        // The match is exact, including case, and the first matching row wins. When none matches,
        // the previous selection stays and the throw below tells the caller.
        if (domain.Language == language) {
            Static().current = domain;
            return;
        }
    }
    throw std::invalid_argument("no cloud domain for the language code \"" + language + "\"");
}

CloudService::Domain CloudService::CurrentDomain() {
    // Before a selection this is a Domain with empty fields, which RequireSafeUrl turns into an
    // error.
    return Static().current;
}

// ---- sending

Task<HttpRequest::Ptr> CloudService::Send(HttpRequest::Ptr request, Progress progress,
                                          CancellationToken token, bool timeLimit) {
    using platform::engine::FrameLoop;
    // This is a plain function, not a coroutine: the request starts during the call, not at the
    // await. Upload relies on that to have all its files in flight together.
    platform::async::TaskCompletionSource<HttpRequest::Ptr> source;
    // A token cancelled beforehand means that nothing is sent; the caller gets a task that is
    // already cancelled.
    if (token.IsCancellationRequested()) {
        request->Abort();
        source.TrySetCanceled();
        return source.Task();
    }
    request->Send();

    // Everything the per-frame check needs after Send has returned. The hook shares ownership of
    // it, which keeps the request alive until the wait ends.
    struct Wait {
        HttpRequest::Ptr request;
        Progress progress;
        CancellationToken token;
        platform::async::TaskCompletionSource<HttpRequest::Ptr> source;
        bool timeLimit;
        double elapsed = 0;
        platform::engine::HookId hook = 0;
    };
    auto wait =
        std::make_shared<Wait>(Wait{request, std::move(progress), std::move(token), source, timeLimit});
    // One check per frame in the update phase, after the HTTP poll of that frame.
    wait->hook = FrameLoop::Get().Add(platform::engine::Phase::Update, [wait] {
        auto end = [&wait] { FrameLoop::Get().Remove(wait->hook); };
        HttpRequest& r = *wait->request;
        // An exception from the progress callback ends the wait: the hook is removed, the request
        // aborted and the error handed to whoever awaits the task.
        try {
            // Nothing is reported in the frame the request is found done, so a callback may not
            // see a final 1.
            if (!r.IsDone() && wait->progress) wait->progress(r.Progress());
        } catch (...) {
            end();
            r.Abort();
            wait->source.TrySetException(std::current_exception());
            return;
        }
        // Tested before completion, so a request that finishes in the same frame as the
        // cancellation still ends as cancelled.
        if (wait->token.IsCancellationRequested()) {
            end();
            r.Abort();
            wait->source.TrySetCanceled();
            return;
        }
        // Tested before the time limit, so an answer found in the very frame that would reach the
        // limit still counts.
        if (r.IsDone()) {
            end();
            if (r.IsTransportError() || r.IsHttpError()) {
                wait->source.TrySetException(
                    std::make_exception_ptr(RequestError(r.Error(), r.Status(), r.Body())));
            } else {
                wait->source.TrySetResult(wait->request);
            }
            return;
        }
        wait->elapsed += platform::engine::Time::DeltaTime();
        // The small tolerance absorbs rounding in the sum of frame times. With a limit of 1 s, ten
        // steps of 0.1 can add up to 0.9999999999999999, which still counts as reached.
        if (wait->timeLimit && wait->elapsed >= static_cast<double>(Timeout.count()) - 1e-6) {
            // The request runs on; whatever it answers later is not read.
            end();
            wait->source.TrySetException(std::make_exception_ptr(platform::async::TimeoutException(
                "The cloud request timed out after " + std::to_string(Timeout.count()) + " s: " + r.Url())));
        }
    });
    return source.Task();
}

void CloudService::ShowResponseMessage(const HttpRequest& request) {
    // Logs the URL and the full body of an answer. Token does not come through here, because its
    // body holds the tokens. Only a status of exactly 200 is coloured green.
    const long status = request.Status();
    std::string entry;
    entry += request.Url() + "\n";
    entry += std::string("responseCode: <color=") + (status == 200 ? "#00FF00" : "#FF0000") + ">" +
             std::to_string(status) + "</color>, text: <color=#FFFFFF>" + request.Body() + "</color>\n";
    entry += std::string("isDone: ") + Flag(request.IsDone()) + "\n";
    entry += std::string("isNetworkError: ") + Flag(request.IsTransportError()) + "\n";
    entry += std::string("isHttpError: ") + Flag(request.IsHttpError()) + "\n";
    entry += "error: " + (request.IsTransportError() ? request.Error() : std::string()) + "\n";
    platform::engine::Log::Info(entry);
}

CloudService::ResponseData CloudService::AnalyzeResponseData(const HttpRequest& request) {
    ShowResponseMessage(request);
    const ResponseData envelope = ResponseData::FromJson(ParseObject(request.Body()));
    // Text() has already turned a number into text, so 0 and "0" both mean success. A missing
    // "err" reads as empty and throws.
    if (envelope.Err != "0") throw EnvelopeError("err:" + envelope.Err + ", msg:" + envelope.Msg);
    // The returned Msg is the request's URL, not the server's message, which is seen only in the
    // error above and in the logged body.
    return ResponseData{envelope.Err, request.Url(), envelope.Data};
}

Task<CloudService::ResponseData> CloudService::Retry(HttpRequest::Ptr request) {
    // Sends a clone and leaves the request passed in alone. The answer is read as an app-API
    // envelope, so this does not suit a token request.
    auto done = co_await Send(request->Clone());
    co_return AnalyzeResponseData(*done);
}

// ---- the requests

Task<CloudService::TokenData> CloudService::Token(std::string account, std::string password,
                                                  Progress progress) {
    const Domain domain = CurrentDomain();
    // Checked before the password is put into a form.
    RequireSafeUrl(domain.Oauth, "token endpoint");
    platform::net::WebForm form;
    form.AddField("grant_type", "password");
    form.AddField("username", std::move(account));
    form.AddField("password", std::move(password));
    auto request = HttpRequest::Post(domain.Oauth, form);
    // HTTP Basic joins id and secret with a colon and encodes the pair in Base64. The receiver
    // splits at the first colon, so an Id must not contain one.
    request->SetHeader("Authorization",
                       "Basic " + platform::net::Base64::Encode(domain.Id + ":" + domain.Secret));
    request->SetHeader("content-type", platform::net::WebForm::kContentType);
    HttpRequest::Ptr done;
    try {
        done = co_await Send(request, std::move(progress));
    } catch (const RequestError& error) {
        // A cut-off answer may already hold the tokens: they stay out of the error.
        const std::string what = error.what();
        // Removes the body and the line break that RequestError appended. A 3-character
        // description with a 5-character body makes 9 characters, and 9 - 5 - 1 leaves 3.
        const std::string description = what.substr(0, what.size() - error.Body().size() - 1);
        // The status is carried over, because CloudModel::FailureOf decides by it.
        throw RequestError(description, error.Status(), WithoutTokens(error.Body()));
    }
    co_return ReadToken(done->Body());
}

Task<CloudService::ResponseData> CloudService::AutoLogin(std::string accessToken, std::string,
                                                         Progress progress) {
    // Only the access token is sent, in the header that AppApi sets.
    co_return co_await AppApi(CloudApiAutoLogin, "GET", {}, std::move(accessToken), std::move(progress));
}

Task<CloudService::ResponseData> CloudService::GetUser(std::string accessToken, std::string,
                                                       std::string product, Progress progress) {
    co_return co_await AppApi(
        std::string(CloudApiGetUser) + "&product=" + platform::net::Url::EscapeQueryValue(product), "GET", {},
        std::move(accessToken), std::move(progress));
}

Task<CloudService::ResponseData> CloudService::CreateFolder(std::string accessToken, std::string,
                                                            std::string product, Progress progress) {
    OrderedJson body;
    // Needs no URL escaping, as it travels in the JSON body. CloudModel reads "folderName" from
    // the answer's data.
    body["product"] = product;
    co_return co_await AppApi(CloudApiCreateFolder, "PUT", Compact(body), std::move(accessToken),
                              std::move(progress));
}

Task<CloudService::ResponseData> CloudService::UpdateFile(std::string accessToken, std::string refreshToken,
                                                          std::string folderName, std::string fileName,
                                                          Bytes bytes, Progress progress,
                                                          CancellationToken token) {
    (void)refreshToken;
    // Folder and file name go in the query because the body is the raw file content.
    const std::string path = std::string(CloudApiUpdateFile) +
                             "&folderName=" + platform::net::Url::EscapeQueryValue(folderName) +
                             "&fileName=" + platform::net::Url::EscapeQueryValue(fileName);
    // Built from an iterator pair, the string keeps zero bytes, so binary files arrive whole.
    co_return co_await AppApi(path, "PUT", std::string(bytes.begin(), bytes.end()), std::move(accessToken),
                              std::move(progress), std::move(token));
}

Task<CloudService::ResponseData> CloudService::UpdateFile(std::string accessToken, std::string refreshToken,
                                                          std::string folderName, std::string fileName,
                                                          Bytes bytes, Progress progress) {
    // The explicit token argument selects the overload above; without it this call would resolve
    // to itself.
    co_return co_await UpdateFile(std::move(accessToken), std::move(refreshToken), std::move(folderName),
                                  std::move(fileName), std::move(bytes), std::move(progress),
                                  CancellationToken::None());
}

Task<CloudService::ResponseData> CloudService::PublishWork(std::string accessToken, std::string,
                                                           std::string product, std::string folderName,
                                                           std::string title,
                                                           std::vector<std::string> changeList,
                                                           Progress progress) {
    OrderedJson body;
    body["folderName"] = folderName;
    body["title"] = title;
    // Set to an array first, so an empty list is sent as [] and not as null.
    body["change"] = OrderedJson::array();
    for (auto& entry : changeList) body["change"].push_back(entry);
    body["public"] = 1;
    body["product"] = product;
    co_return co_await AppApi(CloudApiPublishWork, "PUT", Compact(body), std::move(accessToken),
                              std::move(progress));
}

Task<CloudService::ResponseData> CloudService::Logout(std::string accessToken, std::string,
                                                      Progress progress) {
    // An error answer throws out of this task as it does for the other app-API calls.
    co_return co_await AppApi(CloudApiLogout, "GET", {}, std::move(accessToken), std::move(progress));
}

Task<CloudService::ResponseData> CloudService::QrLog(std::string accessToken, std::string,
                                                     std::string product, std::string activity,
                                                     std::string card, Progress progress) {
    OrderedJson body;
    // The values stay JSON strings, so a card number such as "0012" keeps its leading zeros.
    body["productNO"] = product;
    body["activityID"] = activity;
    body["cardNO"] = card;
    co_return co_await AppApi(CloudApiQrLog, "PUT", Compact(body), std::move(accessToken),
                              std::move(progress));
}

}  // namespace zorp::project::service
