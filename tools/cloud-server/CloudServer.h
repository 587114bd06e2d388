#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace cloudserver {

// One part of a multipart request as the server parsed it.
struct RecordedPart {
    std::string name;
    std::string fileName;
    std::string contentType;
    std::string content;
};

// A request as it reached the server.
struct RecordedRequest {
    std::string route;  // "token", "autoLogin", "getUser", "createFolder", "updateFile", "publishWork",
                        // "logout", "qrLog", "card", "echo", "status", or "" for anything else
    std::string method;
    std::string target;  // path and query exactly as sent
    std::string path;
    std::vector<std::pair<std::string, std::string>> headers;  // as sent, sorted by name
    // Secrets are recorded masked (see CloudServer::Mask): the credentials of an Authorization
    // header, and the password, secret and token fields of a URL-encoded body or query.
    std::string body;          // raw body (empty for multipart requests: see parts)
    std::size_t bodySize = 0;  // bytes of body as received, before any masking
    std::vector<RecordedPart> parts;
    std::multimap<std::string, std::string> params;  // query parameters, decoded
    std::vector<std::string> matches;                // the route pattern's groups

    std::optional<std::string> Header(const std::string& name) const;
};

// A deviation from the normal answer for requests of one route.
struct Fault {
    std::string route;  // a route name as in RecordedRequest, or "*" for every route
    int nth = 0;        // only the nth matching request after the fault was added (1-based); 0: every one
    int count = -1;     // how many requests it applies to at most; -1: no limit
    int status = 0;     // answer with this status instead of handling the request (0: handle it)
    std::optional<std::string> body;  // answer with this body instead of handling the request
    int delayMs = 0;                  // wait this long before answering
    bool hold = false;                // wait until ReleaseHeld() or Stop() before answering
    bool drop = false;                // cut the connection in the middle of the answer
    // Only requests whose target (path and query as sent) contains this text; empty: any.
    std::string target;
    // A slow answer: the body goes out in pieces of chunkBytes, chunkDelayMs apart (0: all at once).
    int chunkBytes = 0;
    int chunkDelayMs = 0;
    // A hung answer: the head and half the body go out, then nothing until ReleaseHeld() (the
    // rest follows) or Stop(). Counts as a hold.
    bool stall = false;
};

struct User {
    std::string password;
    std::string nickname;
    std::string level;
    std::string serial;
    std::string expiration;
};

struct Options {
    std::string host = "127.0.0.1";              // a loopback address; anything else is refused
    int port = 0;                                // 0: any free port
    std::filesystem::path storage;               // uploaded works and cards; empty: a fresh temporary folder
    std::map<std::string, std::string> clients;  // OAuth client id -> client secret
    std::map<std::string, User> users;           // account -> user
    // The /control/* endpoints are served only with a token, sent as "X-Control-Token".
    std::string controlToken;
    std::size_t maxBodyBytes = 16u << 20;       // larger bodies are refused (413) before anything is kept
    std::size_t maxRecordedBytes = 256u << 20;  // the request log drops its oldest entries beyond this
    int readSeconds = 10;                       // a request (head and body) has to arrive within this
    int maxHeld = 32;       // holds beyond this answer 503 at once, so a release can still get in
    int holdSeconds = 120;  // a hold ends with 503 after this
    // Tokens and folders kept at most; beyond it the oldest are forgotten, so a server that runs
    // for long (or a fuzz run) does not grow without end.
    std::size_t maxTokens = 10000;
    std::size_t maxFolders = 10000;
};

// The cloud service on a loopback port: OAuth 2.0 password-grant tokens with HTTP Basic client
// authentication, the app API with Bearer tokens and the "err"/"msg"/"data" envelope, and the
// greeting-card form. It records every request and can be told to misbehave. Also serves
// "/echo" (answers the request body) and "/status/<code>" for tests of the HTTP layer.
class CloudServer {
  public:
    explicit CloudServer(Options options);
    ~CloudServer();
    CloudServer(const CloudServer&) = delete;
    CloudServer& operator=(const CloudServer&) = delete;

    // Binds and starts serving on a background thread; throws std::runtime_error when it cannot.
    void Start();
    void Stop();

    int Port() const { return port_; }
    std::string BaseUrl() const;  // "http://127.0.0.1:<port>"
    const std::filesystem::path& Storage() const { return storage_; }

    void AddFault(Fault fault);
    void ClearFaults();
    void ReleaseHeld();
    int HeldCount() const;  // requests waiting in a hold right now
    // Requests being handled right now (held ones included): once it is 0 after a release, every
    // late request has had its effect on the storage.
    int Serving() const;
    // Waits, until `deadline` at most, for no request to be held or handled: the server's thread
    // may lag far behind a busy caller. False when the deadline came first.
    bool WaitIdle(std::chrono::steady_clock::time_point deadline) const;

    // What a secret is recorded as: a keyed hash that differs for every server, so tests compare
    // Mask(expected) with what was recorded and nothing recorded gives the secret back.
    std::string Mask(const std::string& secret) const;

    std::vector<RecordedRequest> Requests() const;
    std::vector<RecordedRequest> Requests(const std::string& route) const;
    void ClearRequests();

    // Tokens issued and still valid.
    std::set<std::string> AccessTokens() const;
    bool HasAccessToken(const std::string& token) const;
    // Every refresh token issued (and still kept).
    std::set<std::string> RefreshTokens() const;

    // Forgets every token, folder, fault and recorded request, as at start; the storage on disk
    // stays. Held requests are not released.
    void Reset();

    // Reads `bytes` as if they came in on one connection (requests one after the other while the
    // connection is kept alive) and returns what would have been written back. No socket is used;
    // the server need not be started. For fuzzing the request handling without the network.
    std::string ServeBytes(const std::string& bytes);

  private:
    struct FaultState {
        Fault fault;
        int seen = 0;
        int applied = 0;
    };
    struct Answer {
        int status = 200;
        std::string body;
        std::string contentType = "application/json";
        std::vector<std::pair<std::string, std::string>> headers;
    };

    void Build();  // the HTTP server with its routes, once
    void Routes();
    void Serve(RecordedRequest rec, const httplib::Request& req, httplib::Response& res,
               Answer (CloudServer::*handler)(const RecordedRequest&));
    std::optional<Fault> MatchFault(const std::string& route, const std::string& target);
    enum class Waited { Go, Stopping, Refused };
    Waited Wait(int delayMs, bool hold);

    Answer TokenEndpoint(const RecordedRequest& req);
    Answer AppApi(const RecordedRequest& req);
    Answer CardEndpoint(const RecordedRequest& req);
    Answer Echo(const RecordedRequest& req);
    Answer StatusEndpoint(const RecordedRequest& req);
    Answer WorkPage(const RecordedRequest& req);
    Answer CardPage(const RecordedRequest& req);
    void Control(const httplib::Request& req, httplib::Response& res, const std::string& body);

    std::optional<std::string> Account(const RecordedRequest& req) const;  // of a valid Bearer token
    std::string NewToken();
    std::string NewName(const std::filesystem::path& parent, const std::string& prefix);

    RecordedRequest Masked(RecordedRequest request) const;
    void Record(RecordedRequest request);
    bool Authenticated(const std::string& route, const RecordedRequest& request) const;

    Options options_;
    std::string maskKey_;
    std::filesystem::path storage_;
    bool ownsStorage_ = false;
    std::unique_ptr<httplib::Server> server_;
    bool started_ = false;
    std::thread thread_;
    int port_ = 0;

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    mutable std::condition_variable idle_;  // held_ or serving_ fell
    bool stopping_ = false;
    std::uint64_t releases_ = 0;
    int held_ = 0;
    int serving_ = 0;
    std::vector<FaultState> faults_;
    std::deque<RecordedRequest> requests_;
    std::size_t recordedBytes_ = 0;
    std::map<std::string, std::string> tokens_;  // access token -> account
    std::set<std::string> refreshTokens_;
    std::deque<std::pair<std::string, std::string>> issued_;  // access and refresh token, oldest first
    std::deque<std::string> folderOrder_;                     // oldest first
    std::map<std::string, std::string> folders_;              // folder name -> account
    std::map<std::string, int> counters_;
};

// Reads a URL-encoded form body ('+' is a blank, %XX a byte); fields keep their order.
std::vector<std::pair<std::string, std::string>> ParseForm(const std::string& body);

}  // namespace cloudserver
