#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace fuzz {

inline int LocalPort(int fd) {
    sockaddr_in address{};
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    return ntohs(address.sin_port);
}

// One try: sends `request`, ends the sending side and reads until the peer closes. Nothing when no
// answer came within `limitMs`.
inline std::optional<std::string> TryExchange(int port, std::string_view request, int limitMs) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) throw std::runtime_error("socket");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        std::fprintf(stderr, "no connection: %s\n", std::strerror(errno));
        ::close(fd);
        return std::nullopt;
    }
    std::size_t sent = 0;
    while (sent < request.size()) {
        const auto n = ::send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) break;  // the peer may close early on a bad request
        sent += static_cast<std::size_t>(n);
    }
    ::shutdown(fd, SHUT_WR);
    std::string answer;
    char buffer[4096];
    for (;;) {
        pollfd waiting{fd, POLLIN, 0};
        if (::poll(&waiting, 1, limitMs) <= 0) {
            tcp_info info{};
            socklen_t length = sizeof info;
            ::getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &length);
            std::fprintf(stderr, "no answer: connection state %u, %u bytes unacknowledged, local port %d\n",
                         static_cast<unsigned>(info.tcpi_state), info.tcpi_unacked, LocalPort(fd));
            ::close(fd);
            return std::nullopt;
        }
        const auto n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        answer.append(buffer, static_cast<std::size_t>(n));
    }
    // The server closed first; ending with a reset spares the server's side the TIME_WAIT state, or
    // a long run would use up every port pair and new connections would stall or be refused.
    linger abort{1, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
    ::close(fd);
    return answer;
}

// Sends `request` and reads the whole answer. On a loaded machine a loopback connection is now and
// then lost in the kernel (the client's FIN stays unacknowledged while every server worker idles)
// or refused, so a missing answer is tried once more; a peer that hangs on the input fails both times.
inline std::string Exchange(int port, std::string_view request) {
    if (auto answer = TryExchange(port, request, 5000)) return *answer;
    ::usleep(100000);
    if (auto answer = TryExchange(port, request, 30000)) return *answer;
    __builtin_trap();  // the peer hangs on this input
}

}  // namespace fuzz
