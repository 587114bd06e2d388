#pragma once

#include <chrono>
#include <cstddef>
#include <unordered_map>
#include <vector>

#include "platform/engine/FrameLoop.h"
#include "platform/net/HttpRequest.h"

namespace platform::net {

// Runs every HttpRequest's transfer on libcurl's multi interface. A frame hook (update phase,
// before ordinary updates) polls it once per frame; finished requests' completions run there,
// on the main thread. Any number of requests may run at once. FrameLoop::Reset drops every
// transfer without calling its completion.
class HttpClient {
public:
    static constexpr int kPollOrder = -1000;

    static HttpClient& Get();
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    std::size_t ActiveCount() const { return active_.size(); }

    // How long one poll may wait on the sockets while transfers run and none has finished.
    // 0 (the default, and after a reset) never holds the frame up; tests that step frames against
    // a local server set a few milliseconds so a bounded number of frames covers the answer.
    void SetPollWait(std::chrono::milliseconds wait) { pollWait_ = wait; }
    std::chrono::milliseconds PollWait() const { return pollWait_; }

    // One poll: advance the transfers, then run the completions of those that ended.
    void Poll();

private:
    friend class HttpRequest;

    HttpClient();
    void Start(const HttpRequest::Ptr& request);
    void Abort(HttpRequest& request);
    void Deliver(const HttpRequest::Ptr& request);  // an already ended request: completion in the next poll
    void EnsureHook();
    void DropAll();
    void Collect(std::vector<HttpRequest::Ptr>& done);

    void* multi_ = nullptr;
    std::unordered_map<HttpRequest*, HttpRequest::Ptr> active_;
    std::vector<HttpRequest::Ptr> finished_;  // ended outside a poll; completions run in the next one
    engine::HookId hook_ = 0;
    std::chrono::milliseconds pollWait_{0};
};

}  // namespace platform::net
