// The loopback cloud server for local use: serves the cloud protocol on 127.0.0.1 until stopped.
#include <pthread.h>

#include <csignal>
#include <cstdlib>
#include <iostream>
#include <string>

#include "tools/cloud-server/CloudServer.h"

namespace {

volatile std::sig_atomic_t stopRequested = 0;

void OnSignal(int) {
    stopRequested = 1;
}

void Usage() {
    std::cerr
        << "usage: cloud-server [--port N] [--storage DIR] [--client ID:SECRET]... [--user "
           "ACCOUNT:PASSWORD]...\n"
           "                    [--fail-file K] [--error ROUTE:STATUS] [--malformed ROUTE] [--delay "
           "ROUTE:MS]\n"
           "                    [--drop ROUTE]\n"
           "Routes: token autoLogin getUser createFolder updateFile publishWork logout qrLog card, or *.\n"
           "Faults can also be set while it runs: POST /control/fault with a JSON fault,\n"
           "POST /control/clear, POST /control/release, GET /control/requests.\n";
}

bool SplitPair(const std::string& text, std::string& first, std::string& second) {
    const auto colon = text.find(':');
    if (colon == std::string::npos || colon == 0) return false;
    first = text.substr(0, colon);
    second = text.substr(colon + 1);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    cloudserver::Options options;
    std::vector<cloudserver::Fault> faults;
    try {
        for (int i = 1; i < argc; ++i) {
            const std::string flag = argv[i];
            auto value = [&]() -> std::string {
                if (i + 1 >= argc) throw std::invalid_argument(flag + " needs a value");
                return argv[++i];
            };
            std::string a, b;
            if (flag == "--port") {
                options.port = std::stoi(value());
            } else if (flag == "--storage") {
                options.storage = value();
            } else if (flag == "--client") {
                if (!SplitPair(value(), a, b)) throw std::invalid_argument("--client wants ID:SECRET");
                options.clients[a] = b;
            } else if (flag == "--user") {
                if (!SplitPair(value(), a, b)) throw std::invalid_argument("--user wants ACCOUNT:PASSWORD");
                options.users[a] = cloudserver::User{b, a, "1", "0001", "2099-12-31"};
            } else if (flag == "--fail-file") {
                cloudserver::Fault fault;
                fault.route = "updateFile";
                fault.nth = std::stoi(value());
                fault.status = 500;
                faults.push_back(fault);
            } else if (flag == "--error") {
                if (!SplitPair(value(), a, b)) throw std::invalid_argument("--error wants ROUTE:STATUS");
                cloudserver::Fault fault;
                fault.route = a;
                fault.status = std::stoi(b);
                faults.push_back(fault);
            } else if (flag == "--malformed") {
                cloudserver::Fault fault;
                fault.route = value();
                fault.body = "{\"err\": \"0\", \"msg\": ";
                faults.push_back(fault);
            } else if (flag == "--delay") {
                if (!SplitPair(value(), a, b)) throw std::invalid_argument("--delay wants ROUTE:MS");
                cloudserver::Fault fault;
                fault.route = a;
                fault.delayMs = std::stoi(b);
                faults.push_back(fault);
            } else if (flag == "--drop") {
                cloudserver::Fault fault;
                fault.route = value();
                fault.drop = true;
                faults.push_back(fault);
            } else if (flag == "--help" || flag == "-h") {
                Usage();
                return 0;
            } else {
                throw std::invalid_argument("unknown flag " + flag);
            }
        }
    } catch (const std::exception& error) {
        std::cerr << error.what() << "\n";
        Usage();
        return 2;
    }
    if (options.clients.empty()) {
        std::cerr << "at least one --client ID:SECRET is needed (the app's cloud settings name them)\n";
        return 2;
    }
    if (options.storage.empty()) options.storage = "cloud-server-data";

    // Block the stop signals before any server thread exists, so only the wait below receives them.
    sigset_t stopSignals, previous;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, &previous);
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);

    cloudserver::CloudServer server(options);
    try {
        server.Start();
    } catch (const std::exception& error) {
        std::cerr << error.what() << "\n";
        return 1;
    }
    for (auto& fault : faults) server.AddFault(fault);
    if (options.users.empty())
        std::cout << "no --user given: every token request will be refused" << std::endl;
    std::cout << "cloud-server listening on " << server.BaseUrl() << " (storage " << server.Storage().string()
              << ")" << std::endl;
    std::cout << "port " << server.Port() << std::endl;
    while (stopRequested == 0) sigsuspend(&previous);
    server.Stop();
    return 0;
}
