// HTTP answers as the client reads them: a loopback peer answers each request with the input.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "fuzz/FuzzSupport.h"
#include "platform/net/HttpClient.h"
#include "platform/net/HttpRequest.h"

namespace {

// Accepts one connection per answer, reads the request's head, writes the answer, closes.
class Answerer {
  public:
    Answerer() {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(listener_, 16);
        socklen_t length = sizeof address;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        std::thread([this] { Run(); }).detach();
    }

    int Port() const { return port_; }

    void Next(std::string answer) {
        std::lock_guard lock(mutex_);
        answer_ = std::move(answer);
    }

  private:
    void Run() {
        for (;;) {
            const int fd = ::accept(listener_, nullptr, nullptr);
            if (fd < 0) continue;
            std::string head;
            char buffer[4096];
            while (head.find("\r\n\r\n") == std::string::npos) {
                pollfd waiting{fd, POLLIN, 0};
                if (::poll(&waiting, 1, 2000) <= 0) break;
                const auto n = ::recv(fd, buffer, sizeof buffer, 0);
                if (n <= 0) break;
                head.append(buffer, static_cast<std::size_t>(n));
            }
            std::string answer;
            {
                std::lock_guard lock(mutex_);
                answer = answer_;
            }
            std::size_t sent = 0;
            while (sent < answer.size()) {
                const auto n = ::send(fd, answer.data() + sent, answer.size() - sent, MSG_NOSIGNAL);
                if (n <= 0) break;
                sent += static_cast<std::size_t>(n);
            }
            ::shutdown(fd, SHUT_WR);
            ::close(fd);
        }
    }

    int listener_ = -1;
    int port_ = 0;
    std::mutex mutex_;
    std::string answer_;
};

Answerer& Peer() {
    static Answerer* peer = new Answerer();  // serves until the process ends
    return *peer;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::Quiet();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using platform::net::HttpClient;
    using platform::net::HttpRequest;
    Peer().Next(std::string(fuzz::Text(data, size)));
    auto request = HttpRequest::Get("http://127.0.0.1:" + std::to_string(Peer().Port()) + "/answer");
    request->SetTimeout(3.0);
    request->Send();
    HttpClient::Get().SetPollWait(std::chrono::milliseconds(2));
    const auto start = std::chrono::steady_clock::now();
    while (!request->IsDone()) {
        HttpClient::Get().Poll();
        if (std::chrono::steady_clock::now() - start > std::chrono::seconds(10)) __builtin_trap();  // no end
    }
    request->Status();
    request->Body();
    request->Error();
    request->ResponseHeader("Content-Type");
    request->Progress();
    return 0;
}
