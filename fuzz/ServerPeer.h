#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "tools/cloud-server/CloudServer.h"

namespace fuzz {

// One loopback cloud server for the whole run, with a client and a user the seeds know. It is not
// started: inputs go through its request handling in memory (CloudServer::ServeBytes), so one input
// costs no connection and no thread hand-over.
inline cloudserver::CloudServer& Server() {
    static std::unique_ptr<cloudserver::CloudServer> server = [] {
        cloudserver::Options options;
        options.clients["FuzzClient"] = "FuzzSecret";
        options.users["reader@example.com"] =
            cloudserver::User{"orchard", "Reader", "1", "0001", "2099-12-31"};
        return std::make_unique<cloudserver::CloudServer>(options);
    }();
    return *server;
}

// The bytes as one connection's input; the answer as the server would have written it.
inline std::string Serve(std::string_view bytes) {
    return Server().ServeBytes(std::string(bytes));
}

// What the requests stored is dropped now and then, so a long run does not fill the disk or memory.
inline void Tidy() {
    static int runs = 0;
    auto& server = Server();
    server.ClearRequests();
    if (++runs % 256 != 0) return;
    for (const char* folder : {"works", "cards"}) {
        std::error_code ignored;
        std::filesystem::remove_all(server.Storage() / folder, ignored);
        std::filesystem::create_directories(server.Storage() / folder, ignored);
    }
}

}  // namespace fuzz
