/*
 * Drives HTTP transfers through one libcurl multi handle that the frame loop polls. A started
 * request stays in active_ until its transfer ends or is aborted, while requests that end outside
 * a poll wait in finished_. Poll gathers both kinds into a local list and only then runs
 * completions, so a completion can start or abort requests without disturbing the containers being
 * walked.
 */
#include "platform/net/HttpClient.h"

#include <curl/curl.h>

#include <stdexcept>

#include "platform/engine/Log.h"

namespace platform::net {

HttpClient& HttpClient::Get() {
    static HttpClient client;
    return client;
}

HttpClient::HttpClient() {
    if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK)
        throw std::runtime_error("libcurl failed to initialise");
    multi_ = curl_multi_init();
    if (multi_ == nullptr) throw std::runtime_error("libcurl multi handle could not be created");
    engine::FrameLoop::Get().OnReset([this] {
        // Easy handles have to leave the multi handle before it is cleaned up, so the drop comes
        // first.
        DropAll();
        // A fresh multi handle also closes the cached connections, so nothing carries over.
        curl_multi_cleanup(static_cast<CURLM*>(multi_));
        multi_ = curl_multi_init();
        hook_ = 0;  // the loop drops its hooks too
        pollWait_ = std::chrono::milliseconds(0);
    });
}

HttpClient::~HttpClient() {
    DropAll();
    if (multi_ != nullptr) curl_multi_cleanup(static_cast<CURLM*>(multi_));
    curl_global_cleanup();
}

void HttpClient::Start(const HttpRequest::Ptr& request) {
    // The handle is null here if the reset hook could not create a new one, so creation is tried
    // again.
    if (multi_ == nullptr) multi_ = curl_multi_init();
    if (multi_ == nullptr) throw std::runtime_error("libcurl multi handle could not be created");
    CURL* easy = static_cast<CURL*>(request->Prepare());
    if (curl_multi_add_handle(static_cast<CURLM*>(multi_), easy) != CURLM_OK) {
        request->Release();
        throw std::runtime_error("libcurl refused the transfer");
    }
    // This reference keeps the request alive while libcurl holds raw pointers to it.
    active_[request.get()] = request;
    EnsureHook();
}

void HttpClient::Deliver(const HttpRequest::Ptr& request) {
    finished_.push_back(request);
    EnsureHook();
}

void HttpClient::EnsureHook() {
    if (hook_ == 0)
        hook_ = engine::FrameLoop::Get().Add(
            engine::Phase::Update, [this] { Poll(); }, kPollOrder);
}

void HttpClient::Abort(HttpRequest& request) {
    auto it = active_.find(&request);
    if (it == active_.end()) return;
    // Erasing the entry may drop the last other reference, so this one keeps the request valid to
    // the end.
    HttpRequest::Ptr keep = it->second;
    active_.erase(it);
    // Detach before Release, which destroys the easy handle.
    curl_multi_remove_handle(static_cast<CURLM*>(multi_), static_cast<CURL*>(keep->Handle()));
    keep->Release();
    keep->MarkAborted();
    finished_.push_back(std::move(keep));
}

void HttpClient::DropAll() {
    auto active = std::move(active_);
    active_.clear();
    for (auto& [raw, request] : active) {
        curl_multi_remove_handle(static_cast<CURLM*>(multi_), static_cast<CURL*>(request->Handle()));
        request->Release();
        request->MarkAborted();
        // A caller may still hold the request; clearing the completion also frees what it
        // captured.
        request->completion_ = nullptr;
    }
    for (auto& request : finished_) request->completion_ = nullptr;
    finished_.clear();
}

void HttpClient::Collect(std::vector<HttpRequest::Ptr>& done) {
    auto* multi = static_cast<CURLM*>(multi_);
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
        if (message->msg != CURLMSG_DONE) continue;
        CURL* easy = message->easy_handle;
        // Copied out now, because removing the easy handle invalidates the message.
        const CURLcode code = message->data.result;
        char* priv = nullptr;
        curl_easy_getinfo(easy, CURLINFO_PRIVATE, &priv);
        // The pointer stored by Prepare serves only as a lookup key and is not dereferenced.
        auto it = active_.find(reinterpret_cast<HttpRequest*>(priv));
        if (it == active_.end()) {
            curl_multi_remove_handle(multi, easy);
            continue;
        }
        HttpRequest::Ptr request = it->second;
        active_.erase(it);
        // Finish reads the status and error text from the transfer, so it must run before Release
        // frees them.
        request->Finish(static_cast<int>(code));
        curl_multi_remove_handle(multi, easy);
        request->Release();
        done.push_back(std::move(request));
    }
}

void HttpClient::Poll() {
    auto* multi = static_cast<CURLM*>(multi_);
    // Takes the waiting requests; those that a completion aborts below land in the emptied
    // finished_ and wait for the next poll.
    std::vector<HttpRequest::Ptr> done = std::move(finished_);
    finished_.clear();
    if (!active_.empty()) {
        int running = 0;
        curl_multi_perform(multi, &running);
        Collect(done);
        if (done.empty() && running > 0 && pollWait_.count() > 0) {
            // Nothing ended yet: wait (bounded) for socket activity, then advance once more.
            curl_multi_poll(multi, nullptr, 0, static_cast<int>(pollWait_.count()), nullptr);
            curl_multi_perform(multi, &running);
            Collect(done);
        }
    }
    for (auto& request : done) {
        if (!request->completion_) continue;
        // Moving the completion out makes it run once and breaks the ownership cycle that arises
        // when its captures hold the request.
        auto completion = std::move(request->completion_);
        request->completion_ = nullptr;
        engine::RunLogged([&] { completion(*request); }, "HTTP completion");
    }
}

}  // namespace platform::net
