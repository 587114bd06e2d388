#pragma once

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "tools/cloud-server/CloudServer.h"

namespace fuzz {

// Where the server stores uploads: in memory (tmpfs) when the machine has one, so clearing it after
// every input never waits on a busy disk. Removed when the run ends.
inline const std::filesystem::path& Storage() {
    struct Folder {
        std::filesystem::path path;
        Folder() {
            std::error_code error;
            const std::filesystem::path shm = "/dev/shm";
            const auto base = std::filesystem::is_directory(shm, error) && ::access("/dev/shm", W_OK) == 0
                                  ? shm
                                  : std::filesystem::temp_directory_path();
            path = base / ("fuzz-cloud-server-" + std::to_string(::getpid()));
            std::filesystem::remove_all(path, error);
            std::filesystem::create_directories(path);
        }
        ~Folder() {
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
    };
    static const Folder folder;
    return folder.path;
}

// One loopback cloud server for the whole run, with a client and a user the seeds know. It is never
// started: inputs go through its request handling in memory (CloudServer::ServeBytes), so an input
// costs no connection and no thread hand-over.
inline cloudserver::CloudServer& Server() {
    static std::unique_ptr<cloudserver::CloudServer> server = [] {
        cloudserver::Options options;
        options.storage = Storage();
        options.clients["FuzzClient"] = "FuzzSecret";
        options.users["reader@example.com"] =
            cloudserver::User{"orchard", "Reader", "1", "0001", "2099-12-31"};
        return std::make_unique<cloudserver::CloudServer>(options);
    }();
    return *server;
}

// A valid access token of the seeds' user, so inputs can reach the handlers behind the token check.
inline std::string IssueToken() {
    const std::string form = "grant_type=password&username=reader%40example.com&password=orchard";
    const std::string answer = Server().ServeBytes(
        "POST /oauth/token HTTP/1.1\r\nAuthorization: Basic RnV6ekNsaWVudDpGdXp6U2VjcmV0\r\n"
        "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
        std::to_string(form.size()) + "\r\nConnection: close\r\n\r\n" + form);
    const auto at = answer.find("\"access_token\":\"");
    return at == std::string::npos ? std::string("no-token") : answer.substr(at + 16, 32);
}

// The bytes as one connection's input, each "@TOKEN@" replaced by a valid access token; the answer
// as the server would have written it. Every input starts from a server that knows nothing (no
// tokens, folders or requests), so inputs do not depend on each other and the state does not grow.
inline std::string Serve(std::string_view bytes) {
    std::string input(bytes);
    static constexpr std::string_view kMark = "@TOKEN@";
    if (input.find(kMark) != std::string::npos) {
        const std::string token = IssueToken();
        for (auto at = input.find(kMark); at != std::string::npos; at = input.find(kMark, at + token.size()))
            input.replace(at, kMark.size(), token);
    }
    std::string answer = Server().ServeBytes(input);
    Server().Reset();
    return answer;
}

// What an input stored is removed before the next, so every input sees an empty storage (the
// server's names start again after its reset) and a long run fills nothing.
inline void Tidy() {
    for (const char* folder : {"works", "cards"}) {
        std::error_code ignored;
        for (const auto& entry : std::filesystem::directory_iterator(Storage() / folder, ignored))
            std::filesystem::remove_all(entry.path(), ignored);
    }
}

}  // namespace fuzz
