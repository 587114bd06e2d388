/*
 * Builds, sends and tracks a single HTTP request. The factories set method, body and default
 * content type, and Send hands the request to HttpClient. The client calls Prepare to create the
 * libcurl handle; static callbacks then collect the response and byte counts, and Finish or
 * MarkAborted records the outcome. Release frees the handle but leaves the outcome readable. A
 * request goes out at most once, so a repeat needs Clone.
 */
#include "platform/net/HttpRequest.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <stdexcept>
#include <type_traits>

#include "platform/async/TaskCompletionSource.h"
#include "platform/engine/FrameLoop.h"
#include "platform/net/HttpClient.h"

namespace platform::net {

static_assert(std::is_same_v<curl_off_t, std::int64_t>, "the progress callback's signature relies on this");

// Owns the libcurl side of one transfer. The header list and error buffer live here because
// libcurl keeps pointers to them instead of copies, so they must last as long as the transfer.
struct HttpRequest::Transfer {
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    char errors[CURL_ERROR_SIZE] = {};

    ~Transfer() {
        if (headers != nullptr) curl_slist_free_all(headers);
        if (easy != nullptr) curl_easy_cleanup(easy);
    }
};

namespace {

// Compares header names without regard to case. The lambda takes unsigned char because tolower is
// undefined for negative values other than EOF.
bool SameName(const std::string& a, const std::string& b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(),
                      [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
}

// Strips whitespace at both ends, including the line break libcurl leaves on header lines; blank
// text gives an empty string.
std::string Trim(std::string_view text) {
    std::size_t begin = 0, end = text.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(text[begin])) != 0) ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1])) != 0) --end;
    return std::string(text.substr(begin, end - begin));
}

// A total of 0 means the size is not known and gives 0 instead of a division by zero. 50 of 200
// gives 0.25.
float Fraction(std::int64_t now, std::int64_t total) {
    if (total <= 0) return 0.0f;
    return std::clamp(static_cast<float>(static_cast<double>(now) / static_cast<double>(total)), 0.0f, 1.0f);
}

}  // namespace

HttpRequest::HttpRequest(std::string method, std::string url)
    : method_(std::move(method)), url_(std::move(url)) {}

HttpRequest::~HttpRequest() = default;

HttpRequest::Ptr HttpRequest::Get(std::string url) {
    // Send and SendAsync call shared_from_this, so a request must be owned by a shared pointer
    // from the start.
    return Ptr(new HttpRequest("GET", std::move(url)));
}

HttpRequest::Ptr HttpRequest::Post(std::string url, const WebForm& form) {
    Ptr request(new HttpRequest("POST", std::move(url)));
    request->body_ = form.Encode();
    // Kept apart from the body's length, so that an empty body still goes out with a Content-Type.
    request->hasBody_ = true;
    request->defaultContentType_ = WebForm::kContentType;
    return request;
}

HttpRequest::Ptr HttpRequest::Post(std::string url, const MultipartForm& form) {
    Ptr request(new HttpRequest("POST", std::move(url)));
    // Body and content type come from the same Encode call because the type names the boundary
    // used in the body.
    auto encoded = form.Encode();
    request->body_ = std::move(encoded.body);
    request->hasBody_ = true;
    request->defaultContentType_ = std::move(encoded.contentType);
    return request;
}

HttpRequest::Ptr HttpRequest::Post(std::string url, std::string body, std::string contentType) {
    Ptr request(new HttpRequest("POST", std::move(url)));
    request->body_ = std::move(body);
    request->hasBody_ = true;
    request->defaultContentType_ = std::move(contentType);
    return request;
}

HttpRequest::Ptr HttpRequest::Put(std::string url, const Bytes& body) {
    return Put(std::move(url), std::string(body.begin(), body.end()));
}

HttpRequest::Ptr HttpRequest::Put(std::string url, std::string body) {
    Ptr request(new HttpRequest("PUT", std::move(url)));
    request->body_ = std::move(body);
    request->hasBody_ = true;
    request->defaultContentType_ = "application/octet-stream";
    return request;
}

void HttpRequest::SetHeader(const std::string& name, const std::string& value) {
    if (sent_) throw std::logic_error("headers of a sent request cannot change");
    auto breaks = [](const std::string& s) { return s.find_first_of("\r\n") != std::string::npos; };
    // A line break would end the header early and begin another, and a colon would move the end of
    // the name.
    if (name.empty() || breaks(name) || breaks(value) || name.find(':') != std::string::npos) {
        throw std::invalid_argument("invalid HTTP header");
    }
    // Setting a name again replaces the value in place and keeps the first spelling: "accept"
    // after "Accept" still sends one "Accept" line.
    for (auto& [n, v] : headers_) {
        if (SameName(n, name)) {
            v = value;
            return;
        }
    }
    headers_.emplace_back(name, value);
}

std::optional<std::string> HttpRequest::RequestHeader(const std::string& name) const {
    for (const auto& [n, v] : headers_)
        if (SameName(n, name)) return v;
    // Mirrors Prepare, which adds the default type only when there is a body and no explicit
    // header.
    if (hasBody_ && SameName(name, "Content-Type")) return defaultContentType_;
    return std::nullopt;
}

std::optional<std::string> HttpRequest::ResponseHeader(const std::string& name) const {
    // Repeated headers stay as separate entries; the first match is returned.
    for (const auto& [n, v] : responseHeaders_)
        if (SameName(n, name)) return v;
    return std::nullopt;
}

void HttpRequest::Send(Completion done) {
    if (sent_) throw std::logic_error("a request is sent once");
    // The client's containers have no lock and are worked on by the frame loop, so other threads
    // are turned away.
    if (!engine::FrameLoop::Get().IsMainThread())
        throw std::logic_error("requests are sent from the main thread");
    sent_ = true;
    completion_ = std::move(done);
    if (aborted_) {
        // Aborted before it went out: nothing to transfer, the completion still comes in a poll.
        HttpClient::Get().Deliver(shared_from_this());
        return;
    }
    HttpClient::Get().Start(shared_from_this());
}

// The task ends with the finished request or as cancelled, whichever comes first. A failed
// transfer is still a result, so the caller must check the request's outcome.
async::Task<HttpRequest::Ptr> HttpRequest::SendAsync(async::CancellationToken token) {
    async::TaskCompletionSource<Ptr> source;
    if (token.IsCancellationRequested()) {
        Abort();
        source.TrySetCanceled();
        return source.Task();
    }
    // The token is registered only after Send, so the completion gets a shared slot that is filled
    // in later. This works because Send does not run the completion itself; that waits for a poll.
    auto registration = std::make_shared<rx::Disposable>();
    Send([source, registration](const HttpRequest& request) mutable {
        registration->Dispose();
        // A const request yields a pointer to const; the factories create the object non-const, so
        // the cast is valid.
        source.TrySetResult(std::const_pointer_cast<HttpRequest>(request.shared_from_this()));
    });
    // Weak, so a long-lived token does not keep the request and its response in memory.
    std::weak_ptr<HttpRequest> weak = shared_from_this();
    *registration = token.Register([source, weak]() mutable {
        // Abort only queues the completion, so the task is already cancelled when that completion
        // tries to set a result.
        if (auto request = weak.lock()) request->Abort();
        source.TrySetCanceled();
    });
    return source.Task();
}

HttpRequest::Ptr HttpRequest::Clone() const {
    // Copies the setup and nothing of the outcome; an aborted or finished request gives a copy
    // that can be sent.
    Ptr copy(new HttpRequest(method_, url_));
    copy->headers_ = headers_;
    copy->body_ = body_;
    copy->hasBody_ = hasBody_;
    copy->defaultContentType_ = defaultContentType_;
    copy->timeoutSeconds_ = timeoutSeconds_;
    return copy;
}

void HttpRequest::Abort() {
    if (IsDone()) return;
    // The client does not know an unsent request, so the mark is enough; a later Send sees it and
    // goes through Deliver.
    if (!sent_) {
        MarkAborted();
        return;
    }
    HttpClient::Get().Abort(*this);
}

void* HttpRequest::Handle() const {
    return transfer_ ? transfer_->easy : nullptr;
}

void* HttpRequest::Prepare() {
    transfer_ = std::make_unique<Transfer>();
    CURL* easy = curl_easy_init();
    if (easy == nullptr) throw std::runtime_error("libcurl could not create a transfer");
    // Owned by transfer_ from here on, so the handle is still freed if a later step throws.
    transfer_->easy = easy;

    curl_easy_setopt(easy, CURLOPT_URL, url_.c_str());
    curl_easy_setopt(easy, CURLOPT_PRIVATE, static_cast<void*>(this));
    // Keeps libcurl from using signals for timeouts, which do not mix well with threads.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer_->errors);
    // Other schemes fail in libcurl and end as a transport error.
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    // A redirect is returned as it is: Finish counts a 3xx answer as Success, and following it is
    // up to the caller.
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    // Peer and host verification are libcurl's defaults; they are never switched off here.
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &HttpRequest::OnBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, static_cast<void*>(this));
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &HttpRequest::OnHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, static_cast<void*>(this));
    // libcurl calls the progress function only while this option is 0.
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &HttpRequest::OnProgress);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, static_cast<void*>(this));
    if (timeoutSeconds_ > 0) {
        // libcurl takes 0 as no limit, so a product that truncates to 0 is raised to 1 ms.
        curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, std::max(1L, static_cast<long>(timeoutSeconds_ * 1000.0)));
    }

    if (method_ == "GET") {
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    } else {
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
        // An explicit size lets the body hold zero bytes, where libcurl would otherwise stop
        // counting. The data is not copied, so body_ must stay unchanged until the transfer ends.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body_.size()));
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, body_.data());
        // PUT uses the same in-memory body path as POST, with only the verb replaced.
        if (method_ != "POST") curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method_.c_str());
    }

    auto add = [this](const std::string& line) {
        // On failure the append returns null and leaves the old list intact, so the member is
        // replaced only after the check.
        curl_slist* next = curl_slist_append(transfer_->headers, line.c_str());
        if (next == nullptr) throw std::runtime_error("libcurl could not store a header");
        transfer_->headers = next;
    };
    bool hasType = false, hasExpect = false;
    for (const auto& [name, value] : headers_) {
        hasType = hasType || SameName(name, "Content-Type");
        hasExpect = hasExpect || SameName(name, "Expect");
        // "Name;" is libcurl's way to send a header with an empty value.
        add(value.empty() ? name + ";" : name + ": " + value);
    }
    // Without this line libcurl would label the body as a URL-encoded form.
    if (hasBody_ && !hasType) add("Content-Type: " + defaultContentType_);
    // An empty Expect stops libcurl from waiting for "100 Continue" before larger bodies.
    if (!hasExpect) add("Expect:");
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, transfer_->headers);
    return easy;
}

// A handle that was added to the multi handle must be removed from it before this call.
void HttpRequest::Release() {
    transfer_.reset();
}

// Turns libcurl's code into the outcome. A status of 400 or above is an HttpError although the
// transfer itself worked; TransportError means libcurl reported a failure.
void HttpRequest::Finish(int curlCode) {
    long status = 0;
    if (transfer_) curl_easy_getinfo(transfer_->easy, CURLINFO_RESPONSE_CODE, &status);
    status_ = status;
    const auto code = static_cast<CURLcode>(curlCode);
    if (code == CURLE_OK) {
        if (status_ >= 400) {
            result_ = HttpResult::HttpError;
            // With no captured status line, a 404 reads "HTTP/1.1 404".
            error_ = statusLine_.empty() ? "HTTP/1.1 " + std::to_string(status_) : statusLine_;
        } else {
            result_ = HttpResult::Success;
        }
        return;
    }
    result_ = HttpResult::TransportError;
    error_ = curl_easy_strerror(code);
    // The buffer starts empty and may stay so; its text is appended only when it differs from the
    // general message.
    const std::string detail = transfer_ ? Trim(transfer_->errors) : std::string();
    if (!detail.empty() && detail != error_) error_ += ": " + detail;
}

void HttpRequest::MarkAborted() {
    aborted_ = true;
    result_ = HttpResult::TransportError;
    error_ = "Request aborted";
}

std::size_t HttpRequest::OnBody(char* data, std::size_t size, std::size_t count, void* self) {
    auto* request = static_cast<HttpRequest*>(self);
    request->responseBody_.append(data, size * count);
    // libcurl may deliver a body in many pieces, and returning any other count makes it fail the
    // transfer.
    return size * count;
}

std::size_t HttpRequest::OnHeader(char* data, std::size_t size, std::size_t count, void* self) {
    auto* request = static_cast<HttpRequest*>(self);
    const std::string_view line(data, size * count);
    if (line.rfind("HTTP/", 0) == 0) {
        // A new status line (an interim answer came first): start the header list over.
        request->statusLine_ = Trim(line);
        request->responseHeaders_.clear();
    } else if (auto colon = line.find(':'); colon != std::string_view::npos) {
        // Splits at the first colon, so "X: a:b" gives "X" and "a:b". The blank line that ends the
        // headers has no colon and is skipped.
        request->responseHeaders_.emplace_back(Trim(line.substr(0, colon)), Trim(line.substr(colon + 1)));
    }
    return size * count;
}

int HttpRequest::OnProgress(void* self, std::int64_t dlTotal, std::int64_t dlNow, std::int64_t ulTotal,
                            std::int64_t ulNow) {
    auto* request = static_cast<HttpRequest*>(self);
    request->dlTotal_ = dlTotal;
    request->dlNow_ = dlNow;
    request->ulTotal_ = ulTotal;
    request->ulNow_ = ulNow;
    // A nonzero return would make libcurl abort the transfer.
    return 0;
}

float HttpRequest::UploadProgress() const {
    if (result_ == HttpResult::Success || result_ == HttpResult::HttpError) return 1.0f;
    if (!sent_) return 0.0f;
    if (body_.empty()) return 1.0f;
    // Until libcurl reports an upload total, the body size stands in for it.
    return Fraction(ulNow_, ulTotal_ > 0 ? ulTotal_ : static_cast<std::int64_t>(body_.size()));
}

float HttpRequest::DownloadProgress() const {
    if (result_ == HttpResult::Success || result_ == HttpResult::HttpError) return 1.0f;
    // Stays at 0 while the answer's length is unknown, then jumps to 1 once Finish records an HTTP
    // answer.
    return Fraction(dlNow_, dlTotal_);
}

float HttpRequest::Progress() const {
    if (IsDone()) return 1.0f;
    if (!sent_) return 0.0f;
    if (body_.empty()) return DownloadProgress();
    // Each direction counts for half: a fully sent body and a quarter of the answer give 0.5 +
    // 0.125 = 0.625.
    return 0.5f * UploadProgress() + 0.5f * DownloadProgress();
}

}  // namespace platform::net
