/*
 * Serves a small cloud service over loopback HTTP, with tokens, an app API, card uploads, echo and
 * status routes, and keeps works and cards as files. A request to these routes is described,
 * recorded with secrets masked, matched against the faults and then answered by its handler. A
 * fault can delay, hold, replace, cut or slow the answer. One mutex guards the shared state; wake_
 * rouses waiting requests and idle_ those waiting for quiet. Start runs the accept loop on a
 * thread, Stop wakes the waiters before joining it, and ServeBytes runs the same routes without a
 * socket.
 */
#include "tools/cloud-server/CloudServer.h"

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <sodium.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <regex>
#include <stdexcept>

namespace cloudserver {

namespace fs = std::filesystem;

namespace {

// One connection's socket with a deadline for reading each request: a peer that sends a byte now
// and then cannot keep a worker thread for longer than that. Writes wait a bounded time each.
class DeadlineStream : public httplib::Stream {
  public:
    DeadlineStream(int fd, int waitMs) : fd_(fd), waitMs_(waitMs) {}

    // Call this before each request. The deadline starts out as the clock's zero point, so until
    // then a read finds no time left and fails.
    void StartRequest(std::chrono::steady_clock::time_point deadline) { deadline_ = deadline; }

    bool is_readable() const override { return Wait(POLLIN, true); }
    bool is_writable() const override { return Wait(POLLOUT, false); }
    // Waits before every recv, so a silent peer cannot block the thread past the deadline. A
    // result of 0 means the peer has closed its side.
    ssize_t read(char* ptr, size_t size) override {
        if (!Wait(POLLIN, true)) return -1;
        return ::recv(fd_, ptr, size, 0);
    }
    ssize_t write(const char* ptr, size_t size) override {
        if (!Wait(POLLOUT, false)) return -1;
        // Without MSG_NOSIGNAL, writing to a connection the peer has closed would raise SIGPIPE,
        // which by default ends the whole process.
        return ::send(fd_, ptr, size, MSG_NOSIGNAL);
    }
    void get_remote_ip_and_port(std::string& ip, int& port) const override { Address(false, ip, port); }
    void get_local_ip_and_port(std::string& ip, int& port) const override { Address(true, ip, port); }
    socket_t socket() const override { return fd_; }

  private:
    // A read waits for the shorter of waitMs_ and the time left to the deadline: with 5000 ms
    // allowed and 2000 left it waits 2000. A write is bound by waitMs_ alone. Timeout and poll
    // error both give false.
    bool Wait(short events, bool reading) const {
        int timeout = waitMs_;
        if (reading) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                                  deadline_ - std::chrono::steady_clock::now())
                                  .count();
            // Must come before the poll, which takes a negative timeout as "wait for ever".
            if (left <= 0) return false;
            timeout = static_cast<int>(std::min<long long>(timeout, left));
        }
        pollfd waiting{fd_, events, 0};
        return ::poll(&waiting, 1, timeout) > 0;
    }
    // Fills in one end of the connection. If the socket cannot be asked, ip and port keep what the
    // caller put there. The storage type is large enough for an IPv4 or an IPv6 address, and the
    // family decides how it is read.
    void Address(bool local, std::string& ip, int& port) const {
        sockaddr_storage address{};
        socklen_t length = sizeof address;
        auto* raw = reinterpret_cast<sockaddr*>(&address);
        if ((local ? ::getsockname(fd_, raw, &length) : ::getpeername(fd_, raw, &length)) != 0) return;
        char text[INET6_ADDRSTRLEN] = {};
        if (address.ss_family == AF_INET) {
            const auto* v4 = reinterpret_cast<sockaddr_in*>(&address);
            ::inet_ntop(AF_INET, &v4->sin_addr, text, sizeof text);
            port = ntohs(v4->sin_port);
        } else if (address.ss_family == AF_INET6) {
            const auto* v6 = reinterpret_cast<sockaddr_in6*>(&address);
            ::inet_ntop(AF_INET6, &v6->sin6_addr, text, sizeof text);
            port = ntohs(v6->sin6_port);
        }
        ip = text;
    }

    int fd_;
    int waitMs_;
    std::chrono::steady_clock::time_point deadline_{};
};

// Set by a handler that left the request's body unread or refused it: its connection is not reused.
thread_local bool closeConnection = false;

// A connection made of bytes already in memory: reads give the input, then the end; writes are kept.
class MemoryStream : public httplib::Stream {
  public:
    // Keeps a reference and no copy, so the input must outlive the stream.
    explicit MemoryStream(const std::string& input) : input_(input) {}

    bool AtEnd() const { return offset_ >= input_.size(); }
    std::string& Written() { return written_; }

    bool is_readable() const override { return true; }
    bool is_writable() const override { return true; }
    ssize_t read(char* ptr, size_t size) override {
        // The offset never passes the end of the input, so the subtraction cannot wrap. At the end
        // n is 0, which a reader takes as a closed connection.
        const std::size_t n = std::min(size, input_.size() - offset_);
        std::copy_n(input_.data() + offset_, n, ptr);
        offset_ += n;
        return static_cast<ssize_t>(n);
    }
    ssize_t write(const char* ptr, size_t size) override {
        written_.append(ptr, size);
        return static_cast<ssize_t>(size);
    }
    void get_remote_ip_and_port(std::string& ip, int& port) const override {
        // There is no peer, so both ends report fixed loopback addresses.
        ip = "127.0.0.1";
        port = 40000;
    }
    void get_local_ip_and_port(std::string& ip, int& port) const override {
        ip = "127.0.0.1";
        port = 8765;
    }
    socket_t socket() const override { return INVALID_SOCKET; }

  private:
    const std::string& input_;
    std::size_t offset_ = 0;
    std::string written_;
};

}  // namespace

// httplib listens with a backlog of 5: a burst of simultaneous connects overflows it and the
// dropped ones retry only a second later. Widening it needs the listening socket. Connections are
// served here rather than by httplib's loop so that each request has a deadline for arriving.
class ListeningServer : public httplib::Server {
  public:
    explicit ListeningServer(int readSeconds) : readSeconds_(readSeconds) {}
    // Calling listen again on a listening socket only changes its backlog. The socket exists once
    // the server is bound, so this comes after the bind.
    void WidenBacklog() { ::listen(svr_sock_, SOMAXCONN); }

  private:
    // Takes over a freshly accepted socket on a worker thread and owns it: whichever way the loop
    // ends, the socket is shut down and closed below.
    bool process_and_close_socket(socket_t sock) override {
        DeadlineStream stream(sock, 5000);
        bool served = false;
        // Counts down the requests this connection may still carry. The last one is passed on as
        // such (left == 1), so httplib can close after it. A stopping server ends the loop between
        // two requests.
        for (std::size_t left = keep_alive_max_count_; left > 0 && is_running(); --left) {
            // Between requests the connection may idle for the keep-alive time.
            pollfd waiting{sock, POLLIN, 0};
            // Ends the connection on idle timeout or error. Waiting here, before the deadline is
            // set, means idle time does not count against the next request.
            if (::poll(&waiting, 1, static_cast<int>(keep_alive_timeout_sec_ * 1000)) <= 0) break;
            stream.StartRequest(std::chrono::steady_clock::now() + std::chrono::seconds(readSeconds_));
            // The flag belongs to the thread, and the thread serves many connections: a value left
            // from an earlier request would close this one too soon.
            closeConnection = false;
            bool closed = false;
            served = process_request(stream, left == 1, closed, nullptr);
            if (!served || closed || closeConnection) break;
        }
        ::shutdown(sock, SHUT_RDWR);
        ::close(sock);
        return served;
    }

  public:
    // The same request loop as a connection gets, over bytes in memory.
    std::string ServeBytes(const std::string& bytes) {
        // Answers are collected one after another, so input holding two requests gives two answers
        // in a single string. is_running is not asked, which lets this work on a server that was
        // never started.
        MemoryStream stream(bytes);
        for (std::size_t left = keep_alive_max_count_; left > 0 && !stream.AtEnd(); --left) {
            closeConnection = false;
            bool closed = false;
            if (!process_request(stream, left == 1, closed, nullptr) || closed || closeConnection) break;
        }
        return std::move(stream.Written());
    }

  private:
    int readSeconds_;
};
using Json = nlohmann::ordered_json;

namespace {

// Header names are the same in any case. The bytes go through unsigned char because std::tolower
// is undefined for negative values.
bool SameName(const std::string& a, const std::string& b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(),
                      [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
}

// Gives -1 for anything but a hex digit, which Decode tests before it uses the value.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Undoes URL form encoding: "a%20b+c" becomes "a b c". A percent sign without two hex digits after
// it, as in "%zz" or a trailing "%4", is kept as it stands.
std::string Decode(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '+') {
            out.push_back(' ');
        } else if (c == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 &&
                   HexValue(text[i + 2]) >= 0) {
            out.push_back(static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2])));
            // Steps over the two digits; the loop itself steps over the percent sign.
            i += 2;
        } else {
            out.push_back(c);
        }
    }
    return out;
}

// Our own decoder, so the server checks what the client sent independently of the client's code.
std::optional<std::string> DecodeBase64(const std::string& text) {
    static const std::string kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    // Strict on purpose of form: the text must come in whole groups of four, so input without its
    // padding is refused.
    if (text.size() % 4 != 0) return std::nullopt;
    std::string out;
    std::uint32_t buffer = 0;
    int bits = 0;
    std::size_t padding = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '=') {
            // Padding may stand only in the last two places: in a text of 8 characters, at index 6
            // or 7.
            if (i + 2 < text.size()) return std::nullopt;
            ++padding;
            continue;
        }
        // A character after padding, as in "ab=c", makes the text invalid.
        if (padding > 0) return std::nullopt;
        const auto at = kAlphabet.find(c);
        if (at == std::string::npos) return std::nullopt;
        // Each character adds six bits, and as soon as eight or more wait the oldest eight leave
        // as a byte. "TWFu" gives 24 bits and so the three bytes "Man". Bits already written stay
        // above the waiting ones and are cut off by the 0xFF mask.
        buffer = (buffer << 6) | static_cast<std::uint32_t>(at);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<char>((buffer >> bits) & 0xFF));
        }
    }
    return out;
}

// The length counts hex digits and not bytes: 32 digits carry 128 random bits.
std::string RandomHex(std::size_t length) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::random_device device;
    std::uniform_int_distribution<int> pick(0, 15);
    std::string out;
    for (std::size_t i = 0; i < length; ++i) out.push_back(kHex[pick(device)]);
    return out;
}

// Decides by the text alone and looks nothing up: a host name other than localhost is refused even
// if it resolves to a loopback address.
bool IsLoopbackHost(const std::string& host) {
    if (host == "localhost" || host == "::1") return true;
    static const std::regex quad(R"(127\.\d{1,3}\.\d{1,3}\.\d{1,3})");
    return std::regex_match(host, quad);
}

// For names that become part of a path. The first character cannot be a dot, no separator is
// possible, the length ends at 128, and two dots in a row are refused anywhere: "photo.jpg"
// passes, "a..b" and ".part" do not.
bool SafeName(const std::string& name) {
    static const std::regex pattern(R"([A-Za-z0-9_][A-Za-z0-9._-]{0,127})");
    return std::regex_match(name, pattern) && name.find("..") == std::string::npos;
}

// Written to a temporary file, then renamed, so a reader never sees half a file.
void WriteFile(const fs::path& path, const std::string& content) {
    const fs::path temp = path.string() + ".part";
    {
        // The inner block closes the stream, and so flushes it, before the rename moves the file
        // into place.
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(content.data(), static_cast<std::streamsize>(content.size()));
        if (!out) throw std::runtime_error("cannot write " + temp.string());
    }
    // The temporary file lies next to its target, so the rename stays within one file system and
    // replaces an earlier file in one step.
    fs::rename(temp, path);
}

// Builds the answer shape of the app API. A null data leaves the key out, whereas an empty object
// is kept and sent as {}.
std::string Envelope(const std::string& err, const std::string& msg, const Json& data = Json()) {
    Json out;
    out["err"] = err;
    out["msg"] = msg;
    if (!data.is_null()) out["data"] = data;
    return out.dump();
}

// Works character by character, so an entity just added is not escaped again. Single quotes pass
// unchanged, so the result suits element text and double-quoted attributes only.
std::string HtmlEscape(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '&':
                out += "&amp;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out.push_back(c);
        }
    }
    return out;
}

// Returns the first part of that name, or null. The pointer leads into the request and is valid
// only as long as its parts are left alone.
const RecordedPart* FindPart(const RecordedRequest& request, const std::string& name) {
    for (const auto& part : request.parts)
        if (part.name == name) return &part;
    return nullptr;
}

// A missing parameter and an empty one look alike to the caller.
std::string Param(const RecordedRequest& request, const std::string& name) {
    auto it = request.params.find(name);
    return it == request.params.end() ? std::string() : it->second;
}

// An exact comparison, so names must be URL-decoded before they are tested here.
bool IsSecretField(const std::string& name) {
    return name == "password" || name == "client_secret" || name == "access_token" || name == "refresh_token";
}

// rfind with position 0 tests the start only and does not search the rest of the text.
bool StartsWith(const std::string& text, const std::string& prefix) {
    return text.rfind(prefix, 0) == 0;
}

}  // namespace

// Keeps the fields in the order sent, repeats included, so that the caller can object to them.
// "a=1&b&&c=x=y" gives a with 1, b with an empty value and c with "x=y": empty pieces are skipped
// and the first equals sign splits.
std::vector<std::pair<std::string, std::string>> ParseForm(const std::string& body) {
    std::vector<std::pair<std::string, std::string>> fields;
    std::size_t start = 0;
    while (start <= body.size() && !body.empty()) {
        std::size_t end = body.find('&', start);
        if (end == std::string::npos) end = body.size();
        const std::string pair = body.substr(start, end - start);
        if (!pair.empty()) {
            const auto eq = pair.find('=');
            if (eq == std::string::npos) {
                fields.emplace_back(Decode(pair), "");
            } else {
                fields.emplace_back(Decode(pair.substr(0, eq)), Decode(pair.substr(eq + 1)));
            }
        }
        // After the last field this is one past the size, which ends the loop.
        start = end + 1;
    }
    return fields;
}

// The first header of that name wins when it was sent more than once.
std::optional<std::string> RecordedRequest::Header(const std::string& name) const {
    for (const auto& [n, v] : headers)
        if (SameName(n, name)) return v;
    return std::nullopt;
}

CloudServer::CloudServer(Options options) : options_(std::move(options)) {
    // A result of 1 only means that the library was initialised earlier, so just negative values
    // are failures.
    if (sodium_init() < 0) throw std::runtime_error("cloud server: libsodium could not be initialised");
    maskKey_.resize(crypto_generichash_KEYBYTES);
    // A fresh key for each server: equal secrets give equal masks within one server, but masks of
    // two servers cannot be compared.
    randombytes_buf(maskKey_.data(), maskKey_.size());
    if (options_.storage.empty()) {
        // Without a given folder the server makes up its own and deletes it at the end; a folder
        // from the options is left in place. Neither is created before Build runs.
        storage_ = fs::temp_directory_path() / ("cloud-server-" + RandomHex(12));
        ownsStorage_ = true;
    } else {
        storage_ = options_.storage;
    }
}

CloudServer::~CloudServer() {
    // The workers must be gone before the folder is, or a request could still write into it.
    Stop();
    if (ownsStorage_) {
        // The error code keeps remove_all from throwing out of a destructor.
        std::error_code ignored;
        fs::remove_all(storage_, ignored);
    }
}

// An IPv6 address needs brackets in a URL, or its colons would run into the port. The port is the
// one Start has bound.
std::string CloudServer::BaseUrl() const {
    const std::string host = options_.host == "::1" ? "[::1]" : options_.host;
    return "http://" + host + ":" + std::to_string(port_);
}

void CloudServer::Build() {
    // Both Start and ServeBytes come through here, so the server and its routes are made by
    // whichever is called first and then shared.
    if (server_) return;
    fs::create_directories(storage_ / "works");
    fs::create_directories(storage_ / "cards");
    server_ = std::make_unique<ListeningServer>(std::max(1, options_.readSeconds));
    // A held request occupies its worker until it is released, hence many threads. httplib takes
    // ownership of the queue.
    server_->new_task_queue = [] { return new httplib::ThreadPool(64); };
    server_->set_keep_alive_timeout(1);
    server_->set_tcp_nodelay(true);  // answers go out in pieces; do not let them wait for acks
    server_->set_payload_max_length(options_.maxBodyBytes);
    Routes();
}

std::string CloudServer::ServeBytes(const std::string& bytes) {
    Build();
    // Build creates nothing but a ListeningServer, which is what makes the cast valid.
    return static_cast<ListeningServer&>(*server_).ServeBytes(bytes);
}

void CloudServer::Start() {
    // Stop does not clear this flag, so a server that has run cannot be started a second time.
    if (started_) throw std::runtime_error("cloud server already started");
    if (options_.port < 0 || options_.port > 65535) {
        throw std::runtime_error("cloud server port must be 0 to 65535, not " +
                                 std::to_string(options_.port));
    }
    if (!IsLoopbackHost(options_.host)) {
        throw std::runtime_error("cloud server binds to loopback addresses only, not " + options_.host);
    }
    Build();
    auto* listening = static_cast<ListeningServer*>(server_.get());
    // Port 0 lets the system choose a free port, which port_ then holds. Either way a failed bind
    // leaves port_ at -1.
    if (options_.port > 0) {
        port_ = server_->bind_to_port(options_.host, options_.port) ? options_.port : -1;
    } else {
        port_ = server_->bind_to_any_port(options_.host);
    }
    if (port_ <= 0) {
        // Dropping the server lets a later Start build a new one in place of one that failed to
        // bind.
        server_.reset();
        throw std::runtime_error("cloud server cannot bind " + options_.host + ":" +
                                 std::to_string(options_.port));
    }
    listening->WidenBacklog();
    started_ = true;
    // Tells the loop at the end that listening is already over. Without it Start would spin for
    // ever if the accept loop returned before it was seen running. It is shared because the thread
    // lives on after Start returns.
    auto ended = std::make_shared<std::atomic<bool>>(false);
    thread_ = std::thread([this, ended] {
        server_->listen_after_bind();
        *ended = true;
    });
    // Stop() must not race the start of the accept loop; the socket already listens.
    while (!server_->is_running() && !*ended) std::this_thread::yield();
}

void CloudServer::Stop() {
    {
        std::lock_guard lock(mutex_);
        // Set under the lock, so that a request about to go to sleep in Wait cannot miss it.
        stopping_ = true;
    }
    wake_.notify_all();
    // Comes after the wake-up: a held request could otherwise keep its worker, and the join below,
    // waiting for up to holdSeconds. The joinable test lets Stop run twice, or without a Start.
    if (server_) server_->stop();
    if (thread_.joinable()) thread_.join();
}

void CloudServer::AddFault(Fault fault) {
    std::lock_guard lock(mutex_);
    // Order matters: when several faults fit a request, the one added first is applied.
    faults_.push_back(FaultState{std::move(fault)});
}

void CloudServer::ClearFaults() {
    std::lock_guard lock(mutex_);
    faults_.clear();
}

void CloudServer::ReleaseHeld() {
    {
        std::lock_guard lock(mutex_);
        // A counter and not a flag: each held request waits for the number to change from what it
        // saw on arrival. One call frees those held now, and requests that arrive later wait for
        // the next call.
        ++releases_;
    }
    wake_.notify_all();
}

int CloudServer::HeldCount() const {
    std::lock_guard lock(mutex_);
    return held_;
}

int CloudServer::Serving() const {
    std::lock_guard lock(mutex_);
    return serving_;
}

bool CloudServer::WaitIdle(std::chrono::steady_clock::time_point deadline) const {
    std::unique_lock lock(mutex_);
    // Gives true as soon as nothing is held or being served, and false if the deadline passes
    // first.
    return idle_.wait_until(lock, deadline, [this] { return held_ == 0 && serving_ == 0; });
}

std::vector<RecordedRequest> CloudServer::Requests() const {
    std::lock_guard lock(mutex_);
    // Returns copies, so the caller can go through them without the lock while new requests come
    // in.
    return {requests_.begin(), requests_.end()};
}

std::vector<RecordedRequest> CloudServer::Requests(const std::string& route) const {
    std::lock_guard lock(mutex_);
    std::vector<RecordedRequest> out;
    for (const auto& r : requests_)
        if (r.route == route) out.push_back(r);
    return out;
}

void CloudServer::ClearRequests() {
    std::lock_guard lock(mutex_);
    requests_.clear();
    // Must go back to zero together with the list, since Record trims by this total.
    recordedBytes_ = 0;
}

// Replaces a secret by a keyed 16-byte hash, written as 32 hex digits. Two records can still be
// compared for the same password or token, while the value itself is not kept.
std::string CloudServer::Mask(const std::string& secret) const {
    unsigned char hash[16];
    crypto_generichash(hash, sizeof hash, reinterpret_cast<const unsigned char*>(secret.data()),
                       secret.size(), reinterpret_cast<const unsigned char*>(maskKey_.data()),
                       maskKey_.size());
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out = "masked:";
    for (unsigned char byte : hash) {
        // The high half of the byte first: 0xA7 becomes "a7".
        out.push_back(kHex[byte >> 4]);
        out.push_back(kHex[byte & 15]);
    }
    return out;
}

// Works on its own copy of the request and returns it, so the handler still sees the real values.
RecordedRequest CloudServer::Masked(RecordedRequest request) const {
    // Fields of a URL-encoded text keep their raw form; only a secret's value is replaced.
    auto maskForm = [this](const std::string& text) {
        std::string out;
        std::size_t start = 0;
        // Empty fields and separators survive, so only the secret differs from what was sent:
        // "a=1&password=x&" becomes "a=1&password=masked:...&".
        while (start <= text.size()) {
            std::size_t end = text.find('&', start);
            if (end == std::string::npos) end = text.size();
            const std::string field = text.substr(start, end - start);
            const auto eq = field.find('=');
            // The name is decoded before the test, so "pass%77ord" is masked as well.
            if (eq != std::string::npos && IsSecretField(Decode(field.substr(0, eq)))) {
                out += field.substr(0, eq + 1) + Mask(field.substr(eq + 1));
            } else {
                out += field;
            }
            if (end < text.size()) out.push_back('&');
            start = end + 1;
        }
        return out;
    };
    for (auto& [name, value] : request.headers) {
        if (SameName(name, "Authorization") || SameName(name, "Proxy-Authorization") ||
            SameName(name, "X-Control-Token")) {
            // The scheme stays readable: "Bearer abc" becomes "Bearer masked:...". A value without
            // a space is masked whole.
            const auto space = value.find(' ');
            value = space == std::string::npos ? Mask(value)
                                               : value.substr(0, space + 1) + Mask(value.substr(space + 1));
        }
    }
    const auto type = request.Header("Content-Type");
    // Only URL-encoded bodies are searched for secrets; other bodies and multipart contents are
    // recorded as they came.
    if (type && StartsWith(*type, "application/x-www-form-urlencoded")) request.body = maskForm(request.body);
    if (const auto query = request.target.find('?'); query != std::string::npos)
        request.target = request.target.substr(0, query + 1) + maskForm(request.target.substr(query + 1));
    for (auto& [name, value] : request.params)
        if (IsSecretField(name)) value = Mask(value);
    return request;
}

void CloudServer::Record(RecordedRequest request) {
    // Measured first, because the request is moved away below.
    std::size_t size = request.body.size();
    for (const auto& part : request.parts) size += part.content.size();
    std::lock_guard lock(mutex_);
    requests_.push_back(Masked(std::move(request)));
    recordedBytes_ += size;
    // Drops the oldest requests until the total fits, but never the newest, even if it exceeds the
    // limit alone. With a limit of 100, bodies of 60 and 50 make 110, so the first goes and 50
    // remain.
    while (recordedBytes_ > options_.maxRecordedBytes && requests_.size() > 1) {
        std::size_t dropped = requests_.front().body.size();
        for (const auto& part : requests_.front().parts) dropped += part.content.size();
        // Masking can change a body's length after it was counted, so what is taken off is capped:
        // the unsigned total must not wrap below zero.
        recordedBytes_ -= std::min(dropped, recordedBytes_);
        requests_.pop_front();
    }
}

// Only decides whether a body is worth keeping. The handlers check the credentials again and word
// the refusal. The route is the registered one, "api", since Serve has not yet put the task's name
// in its place.
bool CloudServer::Authenticated(const std::string& route, const RecordedRequest& request) const {
    if (route == "token") {
        const auto header = request.Header("Authorization");
        if (!header || !StartsWith(*header, "Basic ")) return false;
        const auto credentials = DecodeBase64(header->substr(6));
        const auto colon = credentials ? credentials->find(':') : std::string::npos;
        if (colon == std::string::npos) return false;
        // Split at the first colon, so a secret may contain colons but a client id may not.
        auto client = options_.clients.find(credentials->substr(0, colon));
        return client != options_.clients.end() && client->second == credentials->substr(colon + 1);
    }
    if (route == "api") return Account(request).has_value();
    return true;
}

std::set<std::string> CloudServer::AccessTokens() const {
    std::lock_guard lock(mutex_);
    std::set<std::string> out;
    for (const auto& [token, account] : tokens_) out.insert(token);
    return out;
}

// Forgets all of it under one lock, so no request sees a half-cleared state. The counts of held
// and served requests stay, because running requests still take themselves off. Files stay on disk
// too, and NewName steps past the folders already there.
void CloudServer::Reset() {
    std::lock_guard lock(mutex_);
    faults_.clear();
    requests_.clear();
    recordedBytes_ = 0;
    tokens_.clear();
    refreshTokens_.clear();
    issued_.clear();
    folders_.clear();
    folderOrder_.clear();
    counters_.clear();
}

bool CloudServer::HasAccessToken(const std::string& token) const {
    std::lock_guard lock(mutex_);
    return tokens_.count(token) != 0;
}

std::set<std::string> CloudServer::RefreshTokens() const {
    std::lock_guard lock(mutex_);
    return refreshTokens_;
}

std::optional<Fault> CloudServer::MatchFault(const std::string& route, const std::string& target) {
    std::lock_guard lock(mutex_);
    std::optional<Fault> chosen;
    for (auto& state : faults_) {
        if (state.fault.route != "*" && state.fault.route != route) continue;
        if (!state.fault.target.empty() && target.find(state.fault.target) == std::string::npos) continue;
        // Every fault that fits counts the request, even when an earlier fault has been chosen for
        // it. A fault with nth 2 therefore means the second request that fits, whatever the other
        // faults did.
        ++state.seen;
        // An nth of 0 means every fitting request, and a negative count means no limit.
        const bool turn = state.fault.nth == 0 || state.seen == state.fault.nth;
        const bool left = state.fault.count < 0 || state.applied < state.fault.count;
        if (!chosen && turn && left) {
            ++state.applied;
            chosen = state.fault;
        }
    }
    return chosen;
}

CloudServer::Waited CloudServer::Wait(int delayMs, bool hold) {
    std::unique_lock lock(mutex_);
    // Waiting on the condition and not sleeping lets Stop cut the delay short, and the lock is
    // free meanwhile.
    if (delayMs > 0) wake_.wait_for(lock, std::chrono::milliseconds(delayMs), [this] { return stopping_; });
    if (hold && !stopping_) {
        // Every held request keeps a worker thread: past the limit there would be none left for
        // the release itself.
        if (held_ >= options_.maxHeld) return Waited::Refused;
        ++held_;
        // Remembers the release count on arrival, so a release that happened earlier does not let
        // this request through.
        const auto generation = releases_;
        const bool released = wake_.wait_for(lock, std::chrono::seconds(options_.holdSeconds),
                                             [&] { return stopping_ || releases_ != generation; });
        // The wait has taken the lock again by now, so the count is changed under it.
        --held_;
        // Neither released nor stopping within holdSeconds: the request is refused and does not
        // keep its thread any longer.
        if (!released) return Waited::Refused;
    }
    return stopping_ ? Waited::Stopping : Waited::Go;
}

namespace {

// Covers what is known before the body is read; ReadContent adds the body, Serve the parameters
// and matches.
RecordedRequest Describe(const std::string& route, const httplib::Request& req) {
    RecordedRequest out;
    out.route = route;
    out.method = req.method;
    out.target = req.target;
    out.path = req.path;
    for (const auto& [name, value] : req.headers) {
        // httplib adds the peer's addresses as headers of its own; they were not sent.
        if (name == "REMOTE_ADDR" || name == "REMOTE_PORT" || name == "LOCAL_ADDR" || name == "LOCAL_PORT")
            continue;
        out.headers.emplace_back(name, value);
    }
    return out;
}

// The body (or the parts of a multipart body) through httplib's content reader, in the order sent.
// False when it is larger than `limit` (reading stops there). Without `keep` it is read and dropped.
bool ReadContent(const httplib::Request& req, const httplib::ContentReader& reader, RecordedRequest& out,
                 std::size_t limit, bool keep) {
    std::size_t total = 0;
    // Counts before anything is stored, and a false result makes httplib stop reading. With a
    // limit of 10 and two pieces of 6, the second makes 12: it is not stored, but bodySize says
    // 12.
    auto count = [&](std::size_t length) {
        total += length;
        out.bodySize = total;
        return total <= limit;
    };
    if (req.is_multipart_form_data()) {
        reader(
            [&](const httplib::MultipartFormData& file) {
                // Called once at the start of each part; the data that follows belongs to the part
                // added last.
                if (keep) out.parts.push_back(RecordedPart{file.name, file.filename, file.content_type, {}});
                return true;
            },
            [&](const char* data, std::size_t length) {
                if (!count(length)) return false;
                if (keep && !out.parts.empty()) out.parts.back().content.append(data, length);
                return true;
            });
    } else {
        reader([&](const char* data, std::size_t length) {
            if (!count(length)) return false;
            if (keep) out.body.append(data, length);
            return true;
        });
    }
    return total <= limit;
}

// Empty when the length is absent, as with a chunked body, or not plain digits.
std::optional<std::size_t> DeclaredLength(const httplib::Request& req) {
    if (!req.has_header("Content-Length")) return std::nullopt;
    const std::string text = req.get_header_value("Content-Length");
    // Nineteen digits stay below 2^64, so the conversion cannot overflow.
    if (text.empty() || text.size() > 19 || text.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    return static_cast<std::size_t>(std::stoull(text));
}

}  // namespace

void CloudServer::Routes() {
    using httplib::ContentReader;
    using httplib::Request;
    using httplib::Response;
    auto& svr = *server_;

    // Wraps a handler so that the body is read, within the limit, before Serve runs. The returned
    // function copies the route and the handler, because it is called long after this one has
    // returned.
    auto withBody = [this](std::string route, Answer (CloudServer::*handler)(const RecordedRequest&)) {
        return [this, route, handler](const Request& req, Response& res, const ContentReader& reader) {
            RecordedRequest rec = Describe(route, req);
            auto tooLarge = [&] {
                // Part of the body is still on its way. On a reused connection those bytes would
                // be read as the start of the next request.
                closeConnection = true;
                rec.parts.clear();
                rec.body.clear();
                // The missing handler makes Serve record the request and nothing more, so the
                // answer is set here afterwards.
                Serve(std::move(rec), req, res, nullptr);
                res.status = 413;
                res.set_content("the body is larger than " + std::to_string(options_.maxBodyBytes) + " bytes",
                                "text/plain");
            };
            if (const auto declared = DeclaredLength(req); declared && *declared > options_.maxBodyBytes) {
                rec.bodySize = *declared;
                return tooLarge();  // refused unread
            }
            // Nothing of an unauthenticated body is kept; it is read only to keep the exchange tidy.
            const bool keep = Authenticated(route, rec);
            // Catches a body that announced no length and turns out too large while it is being
            // read.
            if (!ReadContent(req, reader, rec, options_.maxBodyBytes, keep)) return tooLarge();
            Serve(std::move(rec), req, res, handler);
        };
    };
    // The same for requests without a body, which go straight to Serve.
    auto withoutBody = [this](std::string route, Answer (CloudServer::*handler)(const RecordedRequest&)) {
        return [this, route, handler](const Request& req, Response& res) {
            Serve(Describe(route, req), req, res, handler);
        };
    };

    // The optional first group lets these paths sit below any prefix. The names given here are
    // what faults and recorded requests use, except for "api", which Serve replaces by the task.
    svr.Post(R"((/.*)?/oauth/token)", withBody("token", &CloudServer::TokenEndpoint));
    svr.Get(R"((/.*)?/index\.php)", withoutBody("api", &CloudServer::AppApi));
    svr.Put(R"((/.*)?/index\.php)", withBody("api", &CloudServer::AppApi));
    svr.Post(R"((/.*)?/index\.php)", withBody("api", &CloudServer::AppApi));
    svr.Post(R"((/.*)?/cardshare/FileSave\.php)", withBody("card", &CloudServer::CardEndpoint));
    svr.Get("/echo", withoutBody("echo", &CloudServer::Echo));
    svr.Post("/echo", withBody("echo", &CloudServer::Echo));
    svr.Put("/echo", withBody("echo", &CloudServer::Echo));
    svr.Get(R"(/status/(\d{3}))", withoutBody("status", &CloudServer::StatusEndpoint));
    svr.Post(R"(/status/(\d{3}))", withBody("status", &CloudServer::StatusEndpoint));
    svr.Put(R"(/status/(\d{3}))", withBody("status", &CloudServer::StatusEndpoint));
    svr.Get(R"(/works/([A-Za-z0-9_-]+)/?)", withoutBody("work", &CloudServer::WorkPage));
    svr.Get(R"(/cards/([A-Za-z0-9_-]+)/?)", withoutBody("cardPage", &CloudServer::CardPage));

    if (options_.controlToken.empty()) return;  // no control without a token
    auto allowed = [this](const Request& req, Response& res) {
        const std::string given = req.get_header_value("X-Control-Token");
        const std::string& expected = options_.controlToken;
        // sodium_memcmp compares a fixed number of bytes, so the lengths must match first. Its
        // running time does not depend on where the texts differ.
        if (given.size() == expected.size() &&
            sodium_memcmp(given.data(), expected.data(), given.size()) == 0)
            return true;
        res.status = 401;
        res.set_content("the control endpoints need the X-Control-Token given at start", "text/plain");
        return false;
    };
    svr.Get("/control/requests", [this, allowed](const Request& req, Response& res) {
        if (allowed(req, res)) Control(req, res, {});
    });
    svr.Post(R"(/control/(fault|clear|release))",
             [this, allowed](const Request& req, Response& res, const ContentReader& reader) {
                 std::string body;
                 bool fits = true;
                 reader([&](const char* data, std::size_t length) {
                     // A piece that would take the body past 65536 bytes is not appended, and the
                     // false result ends the reading.
                     fits = body.size() + length <= 64 * 1024;
                     if (fits) body.append(data, length);
                     return fits;
                 });
                 if (!allowed(req, res)) return;
                 if (!fits) {
                     closeConnection = true;
                     res.status = 413;
                     return;
                 }
                 Control(req, res, body);
             });
}

void CloudServer::Serve(RecordedRequest rec, const httplib::Request& req, httplib::Response& res,
                        Answer (CloudServer::*handler)(const RecordedRequest&)) {
    // A request with task=getUser is recorded and matched against faults as "getUser". Without a
    // task the route is empty and AppApi answers that the task is unknown.
    if (rec.route == "api") {
        // The app API is one path; its routes are its tasks.
        auto it = req.params.find("task");
        rec.route = it == req.params.end() ? "" : it->second;
    }
    for (const auto& [name, value] : req.params) rec.params.emplace(name, value);
    // Index 0 is the whole path, so the first captured group is at index 1, where the handlers
    // look for it.
    for (const auto& match : req.matches) rec.matches.push_back(match.str());
    if (handler == nullptr) {  // refused before reading: recorded, not answered here
        Record(std::move(rec));
        return;
    }
    // Counts the request for as long as Serve runs, on every way out of it, the early returns
    // included. The notification comes after the lock is released, so a woken waiter can take it
    // at once.
    struct Serving {
        CloudServer& server;
        explicit Serving(CloudServer& s) : server(s) {
            std::lock_guard lock(server.mutex_);
            ++server.serving_;
        }
        ~Serving() {
            {
                std::lock_guard lock(server.mutex_);
                --server.serving_;
            }
            server.idle_.notify_all();
        }
        Serving(const Serving&) = delete;
        Serving& operator=(const Serving&) = delete;
    } serving(*this);
    // Recorded before the fault is applied, so a request that is being held can already be seen in
    // Requests().
    Record(rec);
    const auto fault = MatchFault(rec.route, rec.target);
    if (fault) {
        const Waited waited = Wait(fault->delayMs, fault->hold);
        if (waited == Waited::Stopping) {
            res.status = 503;
            return;
        }
        if (waited == Waited::Refused) {
            res.status = 503;
            res.set_content("held too long, or too many requests held", "text/plain");
            return;
        }
    }
    Answer answer;
    // A fault with its own status or body takes the handler's place, so nothing is stored and no
    // token is issued. With a status alone the text is "injected failure"; with a body alone the
    // status is 200.
    if (fault && (fault->status != 0 || fault->body)) {
        answer.status = fault->status != 0 ? fault->status : 200;
        answer.body = fault->body.value_or("injected failure");
        if (!fault->body) answer.contentType = "text/plain";
    } else {
        try {
            answer = (this->*handler)(rec);
        } catch (const std::exception& error) {
            answer = Answer{500, std::string("server error: ") + error.what(), "text/plain", {}};
        }
    }
    res.status = answer.status;
    for (const auto& [name, value] : answer.headers) res.set_header(name, value);
    // The handler has already run, so its effects remain and only the answer is lost. A body of
    // 100 bytes is announced as 164, and 50 of them are sent.
    if (fault && fault->drop) {
        // Promise more than is sent, then give up: the client sees the connection cut.
        auto partial = std::make_shared<std::string>(answer.body.substr(0, answer.body.size() / 2));
        res.set_content_provider(answer.body.size() + 64, answer.contentType,
                                 [partial](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                     if (offset == 0 && !partial->empty())
                                         sink.write(partial->data(), partial->size());
                                     // Returning false tells httplib to give up on the answer,
                                     // which closes the connection early.
                                     return false;
                                 });
        return;
    }
    if (fault && (fault->stall || fault->chunkBytes > 0)) {
        // Out in pieces: a slow answer waits between them, a hung one after its first half.
        auto body = std::make_shared<std::string>(std::move(answer.body));
        // Without a piece size a stalled answer splits in half, rounded up: 7 bytes go out as 4
        // and then 3.
        const std::size_t piece =
            fault->chunkBytes > 0 ? static_cast<std::size_t>(fault->chunkBytes) : (body->size() + 1) / 2;
        const int pause = fault->chunkDelayMs;
        const bool stall = fault->stall;
        res.set_content_provider(
            body->size(), answer.contentType,
            [this, body, piece, pause, stall](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                // The offset is the number of bytes already sent, so the first piece leaves
                // without a wait.
                if (offset > 0) {
                    // A stalled answer is held once, after its first piece, until ReleaseHeld lets
                    // it go; otherwise there is just the pause.
                    const Waited waited = stall && offset < piece + 1 ? Wait(0, true) : Wait(pause, false);
                    if (waited != Waited::Go) return false;  // the connection is cut
                }
                // Ten bytes in pieces of 4 go out as 4, 4 and 2. When stalled they go as 4 and,
                // after the release, the remaining 6 together.
                const std::size_t n =
                    stall && offset > 0 ? body->size() - offset : std::min(piece, body->size() - offset);
                return sink.write(body->data() + offset, n);
            });
        return;
    }
    res.set_content(answer.body, answer.contentType);
}

// Finds the account behind a bearer token. It returns a copy, because the entry may be erased by a
// logout or a newer login once the lock is free.
std::optional<std::string> CloudServer::Account(const RecordedRequest& req) const {
    const auto header = req.Header("Authorization");
    if (!header || header->rfind("Bearer ", 0) != 0) return std::nullopt;
    std::lock_guard lock(mutex_);
    auto it = tokens_.find(header->substr(7));
    if (it == tokens_.end()) return std::nullopt;
    return it->second;
}

std::string CloudServer::NewToken() {
    return RandomHex(32);
}

// Takes the lock itself, so it must not be called with the lock held. The parent folder has to
// exist.
std::string CloudServer::NewName(const fs::path& parent, const std::string& prefix) {
    std::lock_guard lock(mutex_);
    for (;;) {
        const std::string name = prefix + std::to_string(++counters_[prefix]);
        std::error_code error;
        // Creating the folder doubles as the test for a free name: an existing folder gives false
        // without an error and the next number is tried. With work-1 and work-2 on disk and a
        // fresh counter, the result is work-3.
        if (fs::create_directory(parent / name, error)) return name;
        // A real failure has to leave the loop here, or it would go on counting without end.
        if (error)
            throw std::runtime_error("cannot create " + (parent / name).string() + ": " + error.message());
    }
}

// Checks in a fixed order, each with its own OAuth error: the client, the form, the grant type,
// then the account. Tokens are made only after all of them pass.
CloudServer::Answer CloudServer::TokenEndpoint(const RecordedRequest& req) {
    auto oauthError = [](int status, const std::string& code, const std::string& description) {
        Json body;
        body["error"] = code;
        body["error_description"] = description;
        Answer answer{status, body.dump(), "application/json", {{"Cache-Control", "no-store"}}};
        // HTTP requires a 401 answer to name the authentication scheme it expects.
        if (status == 401) answer.headers.emplace_back("WWW-Authenticate", "Basic realm=\"cloud\"");
        return answer;
    };

    // Client authentication (HTTP Basic): id and secret must match a registered client.
    const auto authorization = req.Header("Authorization");
    if (!authorization || authorization->rfind("Basic ", 0) != 0) {
        return oauthError(401, "invalid_client", "client authentication required");
    }
    const auto credentials = DecodeBase64(authorization->substr(6));
    // Text that is not Base64 and text without a colon end in the same refusal.
    const auto colon = credentials ? credentials->find(':') : std::string::npos;
    if (colon == std::string::npos) return oauthError(401, "invalid_client", "malformed client credentials");
    const std::string id = credentials->substr(0, colon);
    const std::string secret = credentials->substr(colon + 1);
    auto client = options_.clients.find(id);
    if (client == options_.clients.end() || client->second != secret) {
        return oauthError(401, "invalid_client", "unknown client or wrong secret");
    }

    const auto type = req.Header("Content-Type");
    if (!type || type->rfind("application/x-www-form-urlencoded", 0) != 0) {
        return oauthError(400, "invalid_request", "the body must be a URL-encoded form");
    }
    std::map<std::string, std::string> fields;
    for (auto& [name, value] : ParseForm(req.body)) {
        // A second value for a name is refused and not silently preferred or ignored.
        if (fields.count(name) != 0) return oauthError(400, "invalid_request", "repeated parameter " + name);
        fields[name] = value;
    }
    if (fields["grant_type"] != "password") {
        return oauthError(400, "unsupported_grant_type", "only the password grant is offered");
    }
    auto user = options_.users.find(fields["username"]);
    if (fields.count("username") == 0 || fields.count("password") == 0 || user == options_.users.end() ||
        user->second.password != fields["password"]) {
        // An unknown account and a wrong password get the same answer, so it does not tell which
        // accounts exist.
        return oauthError(400, "invalid_grant", "wrong account or password");
    }

    const std::string access = NewToken();
    const std::string refresh = NewToken();
    {
        std::lock_guard lock(mutex_);
        tokens_[access] = user->first;
        refreshTokens_.insert(refresh);
        issued_.emplace_back(access, refresh);
        // The oldest logins lose both of their tokens together. With a maximum of 2, the third
        // login drops the first pair. At least one pair is kept, so the tokens about to be
        // returned are valid even with a maximum of 0.
        while (issued_.size() > std::max<std::size_t>(1, options_.maxTokens)) {
            tokens_.erase(issued_.front().first);
            refreshTokens_.erase(issued_.front().second);
            issued_.pop_front();
        }
    }
    Json body;
    body["access_token"] = access;
    body["token_type"] = "Bearer";
    body["expires_in"] = 3600;
    body["refresh_token"] = refresh;
    body["scope"] = "app";
    return Answer{
        200, body.dump(), "application/json", {{"Cache-Control", "no-store"}, {"Pragma", "no-cache"}}};
}

// Answers with HTTP 200 and puts its errors into the envelope, apart from a missing or invalid
// token, which is a real 401. The option is checked first, then the token, the task and the
// method.
CloudServer::Answer CloudServer::AppApi(const RecordedRequest& req) {
    auto reply = [](const std::string& err, const std::string& msg, const Json& data = Json()) {
        return Answer{200, Envelope(err, msg, data)};
    };
    if (Param(req, "option") != "com_pembly_api") return reply("404", "unknown option");
    const auto account = Account(req);
    if (!account) return Answer{401, Envelope("401", "invalid or missing token")};

    const std::string task = req.route;
    // Also the list of known tasks. A new one needs an entry here and a branch of its own before
    // the end of the function, where whatever is left is handled as qrLog.
    const std::map<std::string, std::string> methods = {
        {"autoLogin", "GET"},  {"logout", "GET"},      {"getUser", "GET"}, {"createFolder", "PUT"},
        {"updateFile", "PUT"}, {"publishWork", "PUT"}, {"qrLog", "PUT"},
    };
    auto method = methods.find(task);
    if (method == methods.end()) return reply("404", "unknown task");
    if (method->second != req.method) return reply("405", task + " expects " + method->second);

    auto jsonBody = [&req]() -> std::optional<Json> {
        // Parses without exceptions: broken JSON and JSON that is not an object both give no
        // value.
        Json body = Json::parse(req.body, nullptr, false);
        if (body.is_discarded() || !body.is_object()) return std::nullopt;
        return body;
    };
    // A field of another type counts as missing.
    auto text = [](const Json& body, const char* name) -> std::optional<std::string> {
        auto it = body.find(name);
        if (it == body.end() || !it->is_string()) return std::nullopt;
        return it->get<std::string>();
    };
    // Locks the mutex, so call it without holding the lock. Another account's folder is treated
    // exactly like one that does not exist.
    auto ownedFolder = [&](const std::string& folder) {
        std::lock_guard lock(mutex_);
        auto it = folders_.find(folder);
        return it != folders_.end() && it->second == *account;
    };

    if (task == "autoLogin") return reply("0", "ok", Json::object());
    if (task == "logout") {
        std::lock_guard lock(mutex_);
        // The header can be used without a test, because Account has already found a token in it.
        tokens_.erase(req.Header("Authorization")->substr(7));
        return reply("0", "ok");
    }
    if (task == "getUser") {
        // Tokens are issued only to accounts found in the same table, so the lookup finds its
        // entry.
        const User& user = options_.users.at(*account);
        Json data;
        data["account"] = *account;
        data["nickname"] = user.nickname;
        data["level"] = user.level;
        data["serial"] = user.serial;
        data["expiration"] = user.expiration;
        data["product"] = Param(req, "product");
        return reply("0", "ok", data);
    }
    if (task == "createFolder") {
        auto body = jsonBody();
        if (!body || !text(*body, "product")) return reply("400", "body must be {\"product\":...}");
        // Stays outside the locked block below, since NewName takes the same lock.
        const std::string folder = NewName(storage_ / "works", "work-");
        {
            std::lock_guard lock(mutex_);
            folders_[folder] = *account;
            folderOrder_.push_back(folder);
            // The oldest folders lose their owner here but not their files: uploads to them are
            // answered with 404, while a published page can still be read.
            while (folderOrder_.size() > std::max<std::size_t>(1, options_.maxFolders)) {
                folders_.erase(folderOrder_.front());
                folderOrder_.pop_front();
            }
        }
        Json data;
        data["folderName"] = folder;
        return reply("0", "ok", data);
    }
    if (task == "updateFile") {
        const std::string folder = Param(req, "folderName");
        const std::string file = Param(req, "fileName");
        // Comes before the name is used in a path. Only names made by NewName have an owner, so no
        // other folder text gets as far as the file system.
        if (!ownedFolder(folder)) return reply("404", "no such folder");
        if (!SafeName(file)) return reply("400", "bad file name");
        WriteFile(storage_ / "works" / folder / file, req.body);
        return reply("0", "ok");
    }
    if (task == "publishWork") {
        auto body = jsonBody();
        if (!body) return reply("400", "body must be a JSON object");
        const auto folder = text(*body, "folderName");
        const auto title = text(*body, "title");
        const auto product = text(*body, "product");
        auto change = body->find("change");
        auto isPublic = body->find("public");
        // All five fields are required. The change list may be empty, and public must be an
        // integer, so a JSON true is refused.
        if (!folder || !title || !product || change == body->end() || !change->is_array() ||
            isPublic == body->end() || !isPublic->is_number_integer()) {
            return reply("400", "publishWork needs folderName, title, change, public and product");
        }
        if (!ownedFolder(*folder)) return reply("404", "no such folder");
        // Each entry is checked as a name before it is looked up on disk, and one bad entry
        // refuses the whole publication before anything is written.
        for (const auto& entry : *change) {
            if (!entry.is_string() || !SafeName(entry.get<std::string>()) ||
                !fs::exists(storage_ / "works" / *folder / entry.get<std::string>())) {
                return reply("404", "change lists a file that was not uploaded");
            }
        }
        Json work;
        work["title"] = *title;
        work["product"] = *product;
        work["public"] = *isPublic;
        work["files"] = *change;
        // This file is what makes the work visible: WorkPage answers 404 until it exists.
        WriteFile(storage_ / "works" / *folder / "work.json", work.dump());
        Json data;
        data["url"] = BaseUrl() + "/works/" + *folder;
        return reply("0", "ok", data);
    }
    // qrLog
    auto body = jsonBody();
    if (!body || !text(*body, "productNO") || !text(*body, "activityID") || !text(*body, "cardNO")) {
        return reply("400", "qrLog needs productNO, activityID and cardNO");
    }
    return reply("0", "ok");
}

// Refusals also come with HTTP 200, marked by error 1 in the body. The language and a picture sent
// as a named file are required; the audio and the texts are optional.
CloudServer::Answer CloudServer::CardEndpoint(const RecordedRequest& req) {
    auto refuse = [](const std::string& why) {
        Json body;
        body["error"] = 1;
        body["msg"] = why;
        return Answer{200, body.dump()};
    };
    const RecordedPart* languages = FindPart(req, "Languages");
    const RecordedPart* image = FindPart(req, "Card_Img");
    if (languages == nullptr || languages->content.empty()) return refuse("Languages missing");
    if (image == nullptr || image->fileName.empty() || image->content.empty())
        return refuse("Card_Img missing");
    const RecordedPart* audio = FindPart(req, "Card_Audio");

    // Made only after the checks, so a refused upload leaves no folder behind.
    const std::string id = NewName(storage_ / "cards", "card-");
    const fs::path folder = storage_ / "cards" / id;
    Json card;
    for (const char* name : {"To_User", "From_User", "Count_Text"}) {
        const RecordedPart* part = FindPart(req, name);
        card[name] = part != nullptr ? part->content : std::string();
    }
    card["Languages"] = languages->content;
    card["audio"] = audio != nullptr;
    WriteFile(folder / "image.jpg", image->content);
    if (audio != nullptr) WriteFile(folder / "audio.mp3", audio->content);
    // Written last: CardPage looks for this file, so the page appears only when the picture and
    // the audio are in place.
    WriteFile(folder / "card.json", card.dump());

    Json body;
    body["error"] = 0;
    // The address without its scheme, as the card protocol has it.
    body["url"] = BaseUrl().substr(std::string("http://").size()) + "/cards/" + id;
    return Answer{200, body.dump()};
}

// Sends the body back under the content type it came with, and the method in a header, so a client
// can compare what arrived.
CloudServer::Answer CloudServer::Echo(const RecordedRequest& req) {
    Answer answer{200, req.body, "application/octet-stream"};
    if (const auto type = req.Header("Content-Type")) answer.contentType = *type;
    answer.headers.emplace_back("X-Echo-Method", req.method);
    return answer;
}

CloudServer::Answer CloudServer::StatusEndpoint(const RecordedRequest& req) {
    // The route lets through exactly three digits, so the conversion cannot fail.
    const int status = std::stoi(req.matches.at(1));
    return Answer{status, "status " + std::to_string(status), "text/plain"};
}

CloudServer::Answer CloudServer::WorkPage(const RecordedRequest& req) {
    // The route's pattern allows only letters, digits, underscore and hyphen, so the name can hold
    // neither a dot nor a separator.
    const std::string folder = req.matches.at(1);
    std::ifstream in(storage_ / "works" / folder / "work.json", std::ios::binary);
    if (!in) return Answer{404, "no such work", "text/plain"};
    const Json work = Json::parse(in, nullptr, false);
    // The parse above does not throw; a damaged file shows up here as a discarded value.
    if (work.is_discarded()) return Answer{500, "unreadable work", "text/plain"};
    std::string html = "<!doctype html><title>" + HtmlEscape(work.value("title", "")) + "</title><ul>";
    for (const auto& file : work.value("files", Json::array()))
        html += "<li>" + HtmlEscape(file.get<std::string>());
    html += "</ul>";
    return Answer{200, html, "text/html; charset=utf-8"};
}

CloudServer::Answer CloudServer::CardPage(const RecordedRequest& req) {
    std::ifstream in(storage_ / "cards" / req.matches.at(1) / "card.json", std::ios::binary);
    if (!in) return Answer{404, "no such card", "text/plain"};
    const Json card = Json::parse(in, nullptr, false);
    if (card.is_discarded()) return Answer{500, "unreadable card", "text/plain"};
    // The texts come from whoever sent the card, so each is escaped before it goes into the page.
    return Answer{200,
                  "<!doctype html><p>" + HtmlEscape(card.value("From_User", "")) + " &rarr; " +
                      HtmlEscape(card.value("To_User", "")) + "<p>" +
                      HtmlEscape(card.value("Count_Text", "")),
                  "text/html; charset=utf-8"};
}

// Called once the control token has been accepted. GET lists the recorded requests, and POST acts
// by the last part of its path.
void CloudServer::Control(const httplib::Request& req, httplib::Response& res, const std::string& body) {
    if (req.method == "GET") {
        Json list = Json::array();
        // Works on a copy, so the lock is not held while the list is built. Secrets were already
        // masked when the requests were recorded.
        for (const auto& r : Requests()) {
            Json entry;
            entry["route"] = r.route;
            entry["method"] = r.method;
            entry["target"] = r.target;
            Json headers = Json::array();
            for (const auto& [name, value] : r.headers) headers.push_back(Json::array({name, value}));
            entry["headers"] = headers;
            entry["body"] = r.body;  // text view; binary bodies show replacement characters
            Json parts = Json::array();
            for (const auto& p : r.parts) {
                parts.push_back(Json{{"name", p.name},
                                     {"fileName", p.fileName},
                                     {"contentType", p.contentType},
                                     {"size", p.content.size()}});
            }
            entry["parts"] = parts;
            list.push_back(entry);
        }
        // By default dump throws on bytes that are not UTF-8, so one binary body would spoil the
        // whole list.
        res.set_content(list.dump(-1, ' ', false, Json::error_handler_t::replace), "application/json");
        return;
    }
    const std::string action = req.matches.size() > 1 ? req.matches[1].str() : std::string();
    if (action == "clear") {
        ClearFaults();
        ClearRequests();
    } else if (action == "release") {
        ReleaseHeld();
    } else {
        // The route admits only fault, clear and release, so what remains is a new fault.
        const Json spec = Json::parse(body, nullptr, false);
        if (spec.is_discarded() || !spec.is_object() || !spec.contains("route")) {
            res.status = 400;
            res.set_content("a fault is a JSON object with at least \"route\"", "text/plain");
            return;
        }
        Fault fault;
        fault.route = spec.value("route", "");
        // Left out, nth and count mean every fitting request without limit:
        // {"route":"token","status":500} makes each token request fail until the faults are
        // cleared.
        fault.nth = spec.value("nth", 0);
        fault.count = spec.value("count", -1);
        fault.status = spec.value("status", 0);
        if (spec.contains("body") && spec["body"].is_string()) fault.body = spec["body"].get<std::string>();
        fault.delayMs = spec.value("delayMs", 0);
        fault.hold = spec.value("hold", false);
        fault.drop = spec.value("drop", false);
        fault.target = spec.value("target", "");
        fault.chunkBytes = spec.value("chunkBytes", 0);
        fault.chunkDelayMs = spec.value("chunkDelayMs", 0);
        fault.stall = spec.value("stall", false);
        AddFault(std::move(fault));
    }
    res.set_content("ok", "text/plain");
}

}  // namespace cloudserver
