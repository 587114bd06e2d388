/*
 * Posts a greeting card as a multipart form, reads the JSON reply and hands the resulting page to
 * the browser. Upload takes the target from CloudService's current domain and lets
 * CloudService::Send do the waiting, then decides the outcome from the reply's "error" and "url"
 * members. One subject, held behind Progress(), carries fractions from Upload to the subscribers
 * of OnProgress, so concurrent uploads would share that stream.
 */
#include "app/cloud/GreetingCardService.h"

#include <cmath>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "app/cloud/CloudService.h"
#include "app/cloud/JsonNumber.h"
#include "platform/engine/Application.h"
#include "platform/engine/FrameLoop.h"
#include "platform/engine/Log.h"
#include "platform/net/HttpRequest.h"
#include "platform/net/MultipartForm.h"
#include "platform/net/Url.h"

namespace zorp::Project::Service {

using platform::engine::Log;
using zorp::project::service::CloudService;

namespace {

platform::rx::Subject<float>& Progress() {
    // The initializer runs once, on first use, so the reset handler is registered a single time.
    // The handler can replace the subject without a capture because the pointer is static.
    static std::unique_ptr<platform::rx::Subject<float>> progress = [] {
        // A loop reset (tests) starts a new run: the stream is fresh again.
        platform::engine::FrameLoop::Get().OnReset(
            [] { progress = std::make_unique<platform::rx::Subject<float>>(); });
        return std::make_unique<platform::rx::Subject<float>>();
    }();
    return *progress;
}

// "error" as a 32-bit integer: a whole number, a numeric text or a boolean can be read.
std::int32_t ErrorCode(const nlohmann::json& answer) {
    auto it = answer.find("error");
    if (it == answer.end()) throw std::runtime_error("the card answer has no \"error\" member");
    // Handled here because JsonToInt32 rejects booleans: false counts as 0, which Upload takes as
    // accepted, and true as 1.
    if (it->is_boolean()) return it->get<bool>() ? 1 : 0;
    return zorp::project::service::JsonToInt32(*it, "the card answer's \"error\"");
}

}  // namespace

platform::rx::Observable<float> GreetingCardService::OnProgress() {
    return Progress().AsObservable();
}

platform::async::Task<bool> GreetingCardService::Upload(std::string toText, std::string fromText,
                                                        std::string contentText, std::string languages,
                                                        Bytes pictureData, std::optional<Bytes> recordData) {
    platform::net::MultipartForm form;
    form.AddField("To_User", std::move(toText));
    form.AddField("From_User", std::move(fromText));
    form.AddField("Count_Text", std::move(contentText));
    form.AddField("Languages", std::move(languages));
    form.AddFile("Card_Img", std::move(pictureData), kPictureFileName);
    // Tests whether the optional is set, not its size: an empty but present vector still reaches
    // AddFile.
    if (recordData) form.AddFile("Card_Audio", std::move(*recordData), kRecordFileName);

    const std::string url = CloudService::CurrentDomain().CardUrl;
    Log::Info("[ Upload ] Post greeting card form to " + url);
    // Checked before the request is built, so no card data leaves over plain http to a remote
    // host.
    if (!platform::net::Url::IsSecureOrLoopback(url)) {
        throw std::runtime_error("refusing to post the card to " + url +
                                 ": it must be https, or http to a loopback address");
    }

    auto request = platform::net::HttpRequest::Post(url, form);
    // Reports reach the stream through the main loop's queue, one frame later.
    auto report = [](float fraction) {
        // The fraction is captured by value because the posted call runs after this lambda has
        // returned.
        platform::engine::FrameLoop::Get().Post([fraction] { Progress().OnNext(fraction); });
    };
    // The final false lifts Send's time limit, so a slow upload is not cut off at
    // CloudService::Timeout. A transport or HTTP error throws here, skipping OnCompleted and
    // leaving the stream open.
    auto done = co_await CloudService::Send(request, report, {}, false);

    // Comes before the answer is parsed, so the stream also completes when the server refuses the
    // card or replies with unreadable JSON.
    Progress().OnCompleted();
    Log::Info("[ Upload ] Done!");
    const nlohmann::json answer = nlohmann::json::parse(done->Body());
    if (!answer.is_object())
        throw std::runtime_error("the card answer is not a JSON object: " + done->Body());
    if (ErrorCode(answer) != 0) {
        Log::Info("[ Server ] Unknown Error");
        co_return false;
    }
    Log::Info("[ Server ] Done!");
    auto member = answer.find("url");
    // A missing or non-text "url" becomes an empty page, which the check below turns into an
    // exception.
    const std::string page =
        member != answer.end() && member->is_string() ? member->get<std::string>() : std::string();
    Log::Info("[ Server ] url: http://" + page);
    const std::string address = "http://" + page;
    // Only a plain web address goes to the browser.
    if (page.empty() || page.find_first_of(" \t\r\n\"'<>\\") != std::string::npos ||
        !platform::engine::Application::IsWebUrl(address) || platform::net::Url::Host(address).empty()) {
        // The server has already reported success by now, so this failure does not mean the card
        // was rejected.
        throw std::runtime_error("the card answer's \"url\" is not a web address: " + page);
    }
    platform::engine::Application::OpenURL(address);
    co_return true;
}

}  // namespace zorp::Project::Service
