#pragma once

#include <chrono>
#include <functional>
#include <memory>

#include "platform/net/HttpClient.h"
#include "tests/support/FrameDriver.h"
#include "tools/cloud-server/CloudServer.h"

namespace testsupport {

// A frame-loop test with the loopback cloud server running on a background thread.
// Waits step frames (each poll may wait a few milliseconds on the sockets) and are bounded
// by a frame count, never by time.
class LoopbackTest : public FrameTest {
protected:
    static constexpr int kMaxFrames = 3000;

    static cloudserver::Options DefaultOptions() {
        cloudserver::Options options;
        options.clients = {{"PemblyCHS", "TestClientSecret0001"}, {"PemblyCHT", "TestClientSecret0001"}};
        options.users = {
            {"reader@example.com", cloudserver::User{"p@ss word", "Reader", "2", "S-42", "2030-01-01"}}};
        return options;
    }

    void SetUp() override {
        FrameTest::SetUp();
        server = std::make_unique<cloudserver::CloudServer>(Options());
        server->Start();
        platform::net::HttpClient::Get().SetPollWait(std::chrono::milliseconds(5));
    }

    // Fixtures that need other accounts or clients override this.
    virtual cloudserver::Options Options() { return DefaultOptions(); }

    std::string Url(const std::string& path) const { return server->BaseUrl() + path; }

    // Steps frames until `done` holds; false when the frame budget ran out first.
    bool StepUntil(const std::function<bool()>& done, int maxFrames = kMaxFrames) {
        for (int i = 0; i < maxFrames; ++i) {
            if (done()) return true;
            Frames(1);
        }
        return done();
    }

    // The server outlives the base TearDown, whose loop reset closes the client's connections.
    std::unique_ptr<cloudserver::CloudServer> server;
};

}  // namespace testsupport
