#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/async/CancellationToken.h"
#include "platform/async/Task.h"
#include "platform/net/MultipartForm.h"
#include "platform/net/WebForm.h"

namespace platform::net {

class HttpClient;

enum class HttpResult {
    InProgress,      // not sent yet, or running
    Success,         // an answer with a status under 400
    TransportError,  // no complete answer: refused, reset, timed out, aborted, bad URL, TLS failure
    HttpError,       // an answer with a status of 400 or more; status and body are kept
};

// One HTTP request. Build it, set headers, Send() it on the main thread; the transfer runs in
// HttpClient, which polls once per frame and calls the completion there. Use through Ptr only.
// TLS peers are always verified, redirects are not followed, only http and https are spoken.
class HttpRequest : public std::enable_shared_from_this<HttpRequest> {
public:
    using Ptr = std::shared_ptr<HttpRequest>;
    using Bytes = std::vector<std::uint8_t>;
    using Completion = std::function<void(const HttpRequest&)>;

    static Ptr Get(std::string url);
    // POST of a URL-encoded form; Content-Type application/x-www-form-urlencoded.
    static Ptr Post(std::string url, const WebForm& form);
    // POST of a multipart form; Content-Type multipart/form-data with the form's boundary.
    static Ptr Post(std::string url, const MultipartForm& form);
    // POST of raw bytes with the given Content-Type.
    static Ptr Post(std::string url, std::string body, std::string contentType);
    // PUT of raw bytes; Content-Type application/octet-stream unless a Content-Type header is set.
    static Ptr Put(std::string url, const Bytes& body);
    static Ptr Put(std::string url, std::string body);

    ~HttpRequest();
    HttpRequest(const HttpRequest&) = delete;
    HttpRequest& operator=(const HttpRequest&) = delete;

    const std::string& Method() const { return method_; }
    const std::string& Url() const { return url_; }

    // Sets or replaces (by case-insensitive name) a request header. Before Send only.
    // A name or value with a line break throws std::invalid_argument.
    void SetHeader(const std::string& name, const std::string& value);
    std::optional<std::string> RequestHeader(const std::string& name) const;
    const std::string& RequestBody() const { return body_; }

    // An unsent copy with the same method, URL, headers, body and limit, to send again.
    Ptr Clone() const;

    // Real-time limit of the whole transfer in seconds (0: none); running out is a transport error.
    void SetTimeout(double seconds) { timeoutSeconds_ = seconds; }

    // Starts the transfer (main thread, once). `done` runs on the main thread in a later poll.
    void Send(Completion done = {});
    // Sends and completes with this request once it has ended, whatever the outcome (check Result()).
    // Cancelling `token` aborts the transfer and cancels the task at once; a token already
    // cancelled sends nothing.
    async::Task<Ptr> SendAsync(async::CancellationToken token = {});
    // Stops a running transfer: it ends as a transport error "Request aborted" and its completion
    // runs in the next poll. Does nothing once done.
    void Abort();

    bool IsSent() const { return sent_; }
    bool IsDone() const { return result_ != HttpResult::InProgress; }
    HttpResult Result() const { return result_; }
    bool IsTransportError() const { return result_ == HttpResult::TransportError; }
    bool IsHttpError() const { return result_ == HttpResult::HttpError; }
    bool WasAborted() const { return aborted_; }

    long Status() const { return status_; }  // 0 when no answer came
    const std::string& Body() const { return responseBody_; }
    Bytes BodyBytes() const { return Bytes(responseBody_.begin(), responseBody_.end()); }
    // The transport's description of what went wrong; for an HTTP error the status line
    // (for example "HTTP/1.1 404 Not Found"); empty on success.
    const std::string& Error() const { return error_; }
    std::optional<std::string> ResponseHeader(const std::string& name) const;

    // Progress fractions 0..1. Progress() covers the whole request (upload then answer) and is 1 once done.
    float UploadProgress() const;
    float DownloadProgress() const;
    float Progress() const;

private:
    friend class HttpClient;

    HttpRequest(std::string method, std::string url);
    struct Transfer;  // the libcurl side, kept out of this header

    void* Prepare();            // builds the curl handle before the transfer starts; returns it
    void* Handle() const;       // the curl handle while the transfer exists
    void Finish(int curlCode);  // curl reports the transfer done
    void MarkAborted();
    void Release();  // frees the curl side
    static std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* self);
    static std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* self);
    static int OnProgress(void* self, std::int64_t dlTotal, std::int64_t dlNow, std::int64_t ulTotal,
                          std::int64_t ulNow);

    std::string method_;
    std::string url_;
    std::vector<std::pair<std::string, std::string>> headers_;
    std::string body_;
    bool hasBody_ = false;
    std::string defaultContentType_;
    double timeoutSeconds_ = 0;

    std::unique_ptr<Transfer> transfer_;
    Completion completion_;
    bool sent_ = false;

    HttpResult result_ = HttpResult::InProgress;
    bool aborted_ = false;
    long status_ = 0;
    std::string statusLine_;
    std::string responseBody_;
    std::vector<std::pair<std::string, std::string>> responseHeaders_;
    std::string error_;
    std::int64_t dlTotal_ = 0, dlNow_ = 0, ulTotal_ = 0, ulNow_ = 0;
};

}  // namespace platform::net
