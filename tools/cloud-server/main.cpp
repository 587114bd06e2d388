// The loopback cloud server for local use: serves the cloud protocol on 127.0.0.1 until stopped.
#include <pthread.h>
#include <sodium.h>

#include <charconv>
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/cloud-server/CloudServer.h"

namespace {

// Written by the signal handler and read by the wait at the end of main. A volatile sig_atomic_t
// is a type the language lets a handler write without a data race on its own thread.
volatile std::sig_atomic_t stopRequested = 0;

// Only sets the flag. Stopping the server and printing are left to main, because few library calls
// may be made from a signal handler.
void OnSignal(int) {
    stopRequested = 1;
}

// Turns 24 random bytes into 48 lowercase hex digits, so the token fits in an HTTP header
// unescaped. sodium_init() returns 1 when the library was already initialised, so only a negative
// result is an error.
std::string NewControlToken() {
    if (sodium_init() < 0) throw std::runtime_error("libsodium could not be initialised");
    unsigned char bytes[24];
    randombytes_buf(bytes, sizeof bytes);
    static constexpr char kHex[] = "0123456789abcdef";
    std::string token;
    for (unsigned char byte : bytes) {
        // High half first: the byte 0x3f adds "3" and then "f".
        token.push_back(kHex[byte >> 4]);
        token.push_back(kHex[byte & 15]);
    }
    return token;
}

// Goes to standard error even for --help, so standard output carries nothing but the running
// server's own lines.
void Usage() {
    std::cerr
        << "usage: cloud-server [--port N] [--storage DIR] [--client ID:SECRET]... [--user "
           "ACCOUNT:PASSWORD]...\n"
           "                    [--fail-file K] [--error ROUTE:STATUS] [--malformed ROUTE] [--delay "
           "ROUTE:MS]\n"
           "                    [--drop ROUTE] [--slow ROUTE:BYTES:MS] [--stall ROUTE] [--max-body MB]\n"
           "                    [--control]\n"
           "Routes: token autoLogin getUser createFolder updateFile publishWork logout qrLog card, or *.\n"
           "With --control it prints a control token; requests carrying it in X-Control-Token may then\n"
           "POST /control/fault with a JSON fault, POST /control/clear, POST /control/release and\n"
           "GET /control/requests (secrets in it are masked).\n";
}

// A bad flag: its message names the flag and the value.
struct BadFlag : std::invalid_argument {
    using std::invalid_argument::invalid_argument;
};

// Splits at the first colon, so the second half may hold colons itself: "ann:a:b" gives "ann" and
// "a:b". An empty second half is accepted, an empty first half is not. The outputs are left
// untouched on failure.
bool SplitPair(const std::string& text, std::string& first, std::string& second) {
    const auto colon = text.find(':');
    if (colon == std::string::npos || colon == 0) return false;
    first = text.substr(0, colon);
    second = text.substr(colon + 1);
    return true;
}

// A whole decimal number from `low` to `high`, or BadFlag naming `flag`.
int Number(const std::string& flag, const std::string& text, int low, int high) {
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [at, error] = std::from_chars(text.data(), end, value);
    // from_chars skips no blanks and takes no plus sign, and it reports a value too large for int
    // as an error. Comparing `at` with `end` refuses trailing text such as "80x".
    if (text.empty() || error != std::errc() || at != end || value < low || value > high) {
        throw BadFlag(flag + " wants a whole number from " + std::to_string(low) + " to " +
                      std::to_string(high) + ", not '" + text + "'");
    }
    return value;
}

// Returns the checked name so it can be assigned directly. A misspelt route stops the program
// here; as a fault it would simply match no request.
std::string Route(const std::string& flag, const std::string& text) {
    static const std::set<std::string> routes = {
        "token",       "autoLogin", "getUser", "createFolder", "updateFile",
        "publishWork", "logout",    "qrLog",   "card",         "*"};
    if (routes.count(text) == 0) throw BadFlag(flag + ": unknown route '" + text + "'");
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    cloudserver::Options options;
    std::vector<cloudserver::Fault> faults;
    try {
        for (int i = 1; i < argc; ++i) {
            const std::string flag = argv[i];
            // Captures `i` by reference, so taking a value also moves the loop past it. The next
            // argument is taken as it stands, even when it looks like a flag.
            auto value = [&]() -> std::string {
                if (i + 1 >= argc) throw BadFlag(flag + " needs a value");
                return argv[++i];
            };
            std::string a, b;
            if (flag == "--port") {
                options.port = Number(flag, value(), 0, 65535);
            } else if (flag == "--storage") {
                options.storage = value();
            } else if (flag == "--client") {
                if (!SplitPair(value(), a, b)) throw BadFlag("--client wants ID:SECRET");
                // Repeating an ID or an account replaces the earlier entry.
                options.clients[a] = b;
            } else if (flag == "--user") {
                if (!SplitPair(value(), a, b)) throw BadFlag("--user wants ACCOUNT:PASSWORD");
                // The account doubles as the nickname; level, serial and expiration are fixed,
                // since the flag has no place for them.
                options.users[a] = cloudserver::User{b, a, "1", "0001", "2099-12-31"};
            } else if (flag == "--fail-file") {
                cloudserver::Fault fault;
                fault.route = "updateFile";
                // Starts at 1 because an `nth` of 0 would mean every request. With K = 3 the first
                // two uploads pass and the third gets status 500.
                fault.nth = Number(flag, value(), 1, 1000000);
                fault.status = 500;
                faults.push_back(fault);
            } else if (flag == "--error") {
                if (!SplitPair(value(), a, b)) throw BadFlag("--error wants ROUTE:STATUS");
                cloudserver::Fault fault;
                fault.route = Route(flag, a);
                fault.status = Number(flag + " status", b, 100, 599);
                faults.push_back(fault);
            } else if (flag == "--malformed") {
                cloudserver::Fault fault;
                fault.route = Route(flag, value());
                // JSON cut off after a key, so a client's parser has to fail on it. The status
                // stays 0, which leaves the body alone to mark the deviation.
                fault.body = "{\"err\": \"0\", \"msg\": ";
                faults.push_back(fault);
            } else if (flag == "--delay") {
                if (!SplitPair(value(), a, b)) throw BadFlag("--delay wants ROUTE:MS");
                cloudserver::Fault fault;
                fault.route = Route(flag, a);
                fault.delayMs = Number(flag + " milliseconds", b, 0, 600000);
                faults.push_back(fault);
            } else if (flag == "--drop") {
                cloudserver::Fault fault;
                fault.route = Route(flag, value());
                fault.drop = true;
                faults.push_back(fault);
            } else if (flag == "--slow") {
                std::string rest, c;
                // Two splits make three fields: "card:512:100" gives "card" and "512:100", then
                // "512" and "100".
                if (!SplitPair(value(), a, rest) || !SplitPair(rest, b, c))
                    throw BadFlag("--slow wants ROUTE:BYTES:MS");
                cloudserver::Fault fault;
                fault.route = Route(flag, a);
                // At least 1, because 0 means the body goes out all at once.
                fault.chunkBytes = Number(flag + " bytes", b, 1, 1 << 20);
                fault.chunkDelayMs = Number(flag + " milliseconds", c, 0, 60000);
                faults.push_back(fault);
            } else if (flag == "--stall") {
                cloudserver::Fault fault;
                fault.route = Route(flag, value());
                fault.stall = true;
                faults.push_back(fault);
            } else if (flag == "--max-body") {
                // Megabytes to bytes: 16 becomes 16777216. The cast comes before the shift because
                // 4096 << 20 does not fit in a 32-bit int.
                options.maxBodyBytes = static_cast<std::size_t>(Number(flag, value(), 1, 4096)) << 20;
            } else if (flag == "--control") {
                options.controlToken = NewControlToken();
            } else if (flag == "--help" || flag == "-h") {
                Usage();
                return 0;
            } else {
                throw BadFlag("unknown flag " + flag);
            }
        }
    } catch (const std::exception& error) {
        std::cerr << "cloud-server: " << error.what() << "\n";
        Usage();
        // Exit code 2 means a bad command line; a server that cannot start gives 1.
        return 2;
    }
    if (options.clients.empty()) {
        std::cerr << "at least one --client ID:SECRET is needed (the app's cloud settings name them)\n";
        return 2;
    }
    // Left empty, the path would make the server use a fresh temporary folder. This one is
    // relative to the working directory.
    if (options.storage.empty()) options.storage = "cloud-server-data";

    // Block the stop signals before any server thread exists, so only the wait below receives them.
    sigset_t stopSignals, previous;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // Threads inherit the mask of the thread that creates them. A signal that comes during
    // start-up stays pending until sigsuspend() restores the previous mask, so it is not lost
    // between the test of the flag and the wait.
    pthread_sigmask(SIG_BLOCK, &stopSignals, &previous);
    // Without a handler the default action would end the process before Stop() could run.
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);

    cloudserver::CloudServer server(options);
    try {
        server.Start();
    } catch (const std::exception& error) {
        std::cerr << error.what() << "\n";
        return 1;
    }
    // Added before the address is printed, so a client that waits for that line meets the faults
    // from its first request.
    for (auto& fault : faults) server.AddFault(fault);
    if (options.users.empty())
        std::cout << "no --user given: every token request will be refused" << std::endl;
    std::cout << "cloud-server listening on " << server.BaseUrl() << " (storage " << server.Storage().string()
              << ")" << std::endl;
    if (!options.controlToken.empty()) std::cout << "control token " << options.controlToken << std::endl;
    // With --port 0 the number is known only after Start(). std::endl flushes, so a parent process
    // reading a pipe gets the line at once.
    std::cout << "port " << server.Port() << std::endl;
    while (stopRequested == 0) sigsuspend(&previous);
    server.Stop();
    return 0;
}
