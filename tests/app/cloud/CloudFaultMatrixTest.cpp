// Every cloud call against every fault the loopback server can put on it: the outcome each flow
// reports, nothing reported as success that was not, no secret in the log, and an upload that
// failed can be sent again without leaving anything twice on the server.
#include <gmock/gmock.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/cloud/CloudModel.h"
#include "app/cloud/GreetingCardService.h"
#include "app/core/LockModel.h"
#include "app/core/ProjectModel.h"
#include "app/core/UserModel.h"
#include "platform/async/ThreadPool.h"
#include "platform/di/Lazy.h"
#include "platform/di/SignalBus.h"
#include "platform/engine/Application.h"
#include "platform/engine/Preferences.h"
#include "platform/engine/Time.h"
#include "platform/net/Base64.h"
#include "platform/net/HttpClient.h"
#include "platform/rx/Disposable.h"
#include "tests/app/cloud/CloudFixture.h"

namespace {

namespace fs = std::filesystem;
using cloudserver::Fault;
using cloudtest::CloudService;
using platform::async::Task;
using platform::engine::Application;
using platform::engine::Time;
using platform::net::HttpClient;
using zorp::Project::Model::CloudModel;
using zorp::Project::Model::LockModel;
using zorp::Project::Model::ProjectModel;
using zorp::Project::Model::UserModel;
using zorp::Project::Service::GreetingCardService;

enum Kind {
    Timeout,
    Hang,
    Status401,
    Status403,
    Status500,
    Status503,
    Refused,
    Malformed,
    WrongTypes,
    Dropped,
    Slow,
    KthFile
};
constexpr int kKinds = KthFile + 1;
const char* const kKindNames[kKinds] = {"timeout",     "hang",    "401",     "403",
                                        "500",         "503",     "refused", "malformed",
                                        "wrong types", "dropped", "slow",    "k-th file"};

enum class Flow { Login, Upload, Card };

// Looks like a token and is planted in broken token answers: it must not reach the log either.
constexpr const char* kPlantedToken = "f00dfeedcafe1234f00dfeedcafe1234";

struct Call {
    const char* name;
    Flow flow;
    const char* route;
    const char* target;  // narrows the fault to one kind of file
    // The outcome under each fault, in the order of Kind; "-" where the fault does not apply.
    // Login: "success" or the failure's name; upload: "success" or "failure"; card: "accepted",
    // "refused" (false), "error" (the task fails), or "waits" (no limit: still running after 400 s, then
    // accepted once the server lets the answer go).
    std::vector<const char*> outcomes;
};

// Bodies of the answers each flow's endpoints give for the faults that replace the answer.
struct Bodies {
    std::string error, refusal, malformed, wrongTypes;
};
Bodies BodiesFor(const Call& call) {
    if (call.flow == Flow::Card)
        return {R"({"error":1,"msg":"refused"})", R"({"error":1,"msg":"refused"})",
                R"({"error":0,"url":"127.0.0.1)", R"({"error":"none","url":5})"};
    if (std::string(call.route) == "token")
        return {R"({"error":"invalid_client"})", "",
                std::string(R"({"token_type":"Bearer","access_token":")") + kPlantedToken,
                R"({"access_token":null,"token_type":7,"expires_in":"3600"})"};
    return {R"({"err":"401","msg":"refused"})", R"({"err":"7","msg":"not now"})",
            R"({"err":"0","msg":"ok","data":{"folderName":"wo)",
            R"({"err":"0","msg":"ok","data":["folderName","url"]})"};
}

Fault FaultFor(const Call& call, Kind kind) {
    const Bodies bodies = BodiesFor(call);
    Fault fault{.route = call.route, .count = 1, .target = call.target};
    switch (kind) {
        case Timeout:
            fault.hold = true;  // nothing at all until released
            break;
        case Hang:
            fault.stall = true;  // the head and half the body, then nothing until released
            break;
        case Status401:
        case Status403:
        case Status500:
        case Status503:
            fault.status = kind == Status401 ? 401 : kind == Status403 ? 403 : kind == Status500 ? 500 : 503;
            fault.body = bodies.error;
            break;
        case Refused:  // a whole answer, status 200, that says no
            fault.body = bodies.refusal;
            break;
        case Malformed:
            fault.body = bodies.malformed;
            break;
        case WrongTypes:
            fault.body = bodies.wrongTypes;
            break;
        case Dropped:
            fault.drop = true;  // handled, then the answer is cut off half-way
            break;
        case Slow:
            fault.chunkBytes = 16;
            fault.chunkDelayMs = 3;
            break;
        case KthFile:
            fault.nth = 2;  // the second such file to arrive
            fault.status = 500;
            break;
    }
    return fault;
}

const std::vector<Call>& Calls() {
    // clang-format off
    //                     timeout  hang     401   403   500    503    refused  malformed wrong types dropped  slow  k-th file
    const char* T = "Timeout"; const char* B = "BadCredentials"; const char* U = "Unknown";
    const char* F = "failure"; const char* E = "error"; const char* W = "waits"; const char* S = "success";
    static const std::vector<Call> calls = {
        {"login: token",          Flow::Login,  "token",        "",     {T, T, B, B, U, U, "-", U, U, "Unconnected", S, "-"}},
        {"login: autoLogin",      Flow::Login,  "autoLogin",    "",     {T, T, B, B, U, U, B,   U, U, "Unconnected", S, "-"}},
        {"login: getUser",        Flow::Login,  "getUser",      "",     {T, T, B, B, U, U, B,   U, U, "Unconnected", S, "-"}},
        {"upload: token",         Flow::Upload, "token",        "",     {F, F, F, F, F, F, "-", F, F, F, S, "-"}},
        {"upload: autoLogin",     Flow::Upload, "autoLogin",    "",     {F, F, F, F, F, F, F,   F, F, F, S, "-"}},
        {"upload: createFolder",  Flow::Upload, "createFolder", "",     {F, F, F, F, F, F, F,   F, F, F, S, "-"}},
        {"upload: a picture",     Flow::Upload, "updateFile",   ".jpg", {F, F, F, F, F, F, F,   F, F, F, S, F}},
        {"upload: a recording",   Flow::Upload, "updateFile",   ".mp3", {F, F, F, F, F, F, F,   F, F, F, S, F}},
        {"upload: publishWork",   Flow::Upload, "publishWork",  "",     {F, F, F, F, F, F, F,   F, F, F, S, "-"}},
        {"card with a recording", Flow::Card,   "card",         "",     {W, W, E, E, E, E, "refused", E, E, E, "accepted", "-"}},
        {"card, picture only",    Flow::Card,   "card",         "",     {W, W, E, E, E, E, "refused", E, E, E, "accepted", "-"}},
    };
    // clang-format on
    return calls;
}

const std::vector<std::string> kUploadFiles = {"page-1.jpg", "page-2.jpg", "page-1.mp3", "page-2.mp3"};

class CloudFaultMatrixTest : public cloudtest::SignedInCloudTest {
  protected:
    void SetUp() override {
        CloudTest::SetUp();
        SignIn("Mia's Orchard");
        for (const auto& name : kUploadFiles) {
            const fs::path folder = DataDir() / (name.ends_with(".jpg") ? "Picture" : "Record");
            fs::create_directories(folder);
            std::ofstream(folder / name, std::ios::binary) << "content of " << name;
        }
        model->OnLoginSuccess().Subscribe([this](const auto&) { seen.push_back("success"); }).AddTo(subs);
        model->OnLoginFailure()
            .Subscribe([this](const CloudModel::LoginMessage& m) { seen.push_back(CloudModel::ToString(m)); })
            .AddTo(subs);
        model->OnUploadSuccess()
            .Subscribe([this](const std::string&) { seen.push_back("success"); })
            .AddTo(subs);
        model->OnUploadFailure()
            .Subscribe([this](const std::string&) { seen.push_back("failure"); })
            .AddTo(subs);
        Application::SetUrlOpener([this](const std::string& url) {
            opened.push_back(url);
            return true;
        });
    }
    void TearDown() override {
        Application::SetUrlOpener({});
        subs.Clear();
        CloudTest::TearDown();
    }

    // Frames until `done`, joining the file reads handed to the thread pool on the way.
    bool Settle(const std::function<bool()>& done) {
        for (int i = 0; i < kMaxFrames; ++i) {
            if (done()) return true;
            platform::async::ThreadPool::Get().WaitIdle();
            Frames(1);
        }
        return done();
    }

    // Starts the flow; `done` tells when it has ended.
    std::function<bool()> Start(const Call& call) {
        if (call.flow == Flow::Login) {
            auto task = std::make_shared<Task<void>>(model->Login());
            return [task] { return task->IsCompleted(); };
        }
        if (call.flow == Flow::Upload) {
            auto task = std::make_shared<Task<void>>(model->Upload());
            return [task] { return task->IsCompleted(); };
        }
        std::optional<GreetingCardService::Bytes> voice;
        if (std::string(call.name).find("recording") != std::string::npos)
            voice = GreetingCardService::Bytes(3000, 0x49);
        card = std::make_shared<Task<bool>>(
            GreetingCardService::Upload("Grandma", "Mia", "Happy birthday!", "zh-CN",
                                        GreetingCardService::Bytes{0xFF, 0xD8, 0xFF, 0xD9}, voice));
        return [task = card] { return task->IsCompleted(); };
    }

    std::string Outcome(const Call& call) const {
        if (call.flow != Flow::Card) {
            if (seen.size() != 1) return "events: " + testing::PrintToString(seen);
            return seen[0];
        }
        if (!card->IsCompleted()) return "waits";
        if (card->IsFaulted()) return "error";
        return card->Result() ? "accepted" : "refused";
    }

    // 300 s of frame time in 75 frames, with nothing to wait for on the sockets: the answer is held.
    void RunOutTheLimit() {
        HttpClient::Get().SetPollWait(std::chrono::milliseconds(0));
        Time::SetTimeScale(16.0f);
        Frames(75, 0.25);
        Time::SetTimeScale(1.0f);
        HttpClient::Get().SetPollWait(std::chrono::milliseconds(5));
    }

    // Lets every held answer go and waits until the server and the client are both done with them.
    void Quiesce() {
        server->ReleaseHeld();
        // The server's thread may lag far behind the frames on a loaded machine: each look gives it
        // a few milliseconds to finish what it is handling. No longer: it may be waiting for the
        // client, which only reads in frames.
        EXPECT_TRUE(Settle([&] {
            return server->WaitIdle(std::chrono::steady_clock::now() + std::chrono::milliseconds(5)) &&
                   HttpClient::Get().ActiveCount() == 0;
        })) << "held " << server->HeldCount() << ", serving " << server->Serving() << ", transfers "
            << HttpClient::Get().ActiveCount();
        Frames(2);
    }

    // Every secret the flows used: the password (also as the form sends it), the client secret and
    // its Basic credentials, every token the server issued, and the one planted in broken answers.
    // A token counts as leaked when any 12 characters of it in a row are in a line.
    void ExpectNoSecretInTheLog() const {
        constexpr std::size_t kRun = 12;
        const std::vector<std::string> whole = {
            cloudtest::kPassword, "p%40ss+word", cloudtest::kSecret,
            platform::net::Base64::Encode(std::string("PemblyCHS:") + cloudtest::kSecret)};
        std::set<std::string> runs;  // every 12 characters in a row of every token
        auto add = [&](const std::string& token) {
            for (std::size_t at = 0; at + kRun <= token.size(); ++at) runs.insert(token.substr(at, kRun));
        };
        add(kPlantedToken);
        for (const auto& t : server->AccessTokens()) add(t);
        for (const auto& t : server->RefreshTokens()) add(t);
        for (const auto& line : log.Lines()) {
            for (const auto& secret : whole) EXPECT_THAT(line, testing::Not(testing::HasSubstr(secret)));
            for (std::size_t at = 0; at + kRun <= line.size(); ++at)
                ASSERT_EQ(runs.count(line.substr(at, kRun)), 0u) << "a token in the log: " << line;
        }
    }

    std::set<std::string> Works() const {
        std::set<std::string> out;
        for (const auto& entry : fs::directory_iterator(server->Storage() / "works"))
            out.insert(entry.path().filename());
        return out;
    }

    // Since `before`: one published work, and every page file stored once, in that work's folder.
    void ExpectOneWorkWithEachFileOnce(const std::set<std::string>& before) const {
        int published = 0;
        std::map<std::string, int> copies;
        for (const auto& folder : Works()) {
            if (before.count(folder) != 0) continue;
            const fs::path path = server->Storage() / "works" / folder;
            if (fs::exists(path / "work.json")) {
                ++published;
                std::ifstream in(path / "work.json");
                const auto work = nlohmann::json::parse(in);
                EXPECT_THAT(work.at("files").get<std::vector<std::string>>(),
                            testing::UnorderedElementsAreArray(kUploadFiles));
            }
            for (const auto& file : fs::directory_iterator(path))
                if (file.path().filename() != "work.json") ++copies[file.path().filename()];
        }
        EXPECT_EQ(published, 1) << "one published work";
        std::map<std::string, int> once;
        for (const auto& name : kUploadFiles) once[name] = 1;
        EXPECT_EQ(copies, once) << "each page file once on the server";
    }

    platform::rx::CompositeDisposable subs;
    std::vector<std::string> seen;  // the flows' outcome events, by name
    std::vector<std::string> opened;
    std::shared_ptr<Task<bool>> card;
};

TEST_F(CloudFaultMatrixTest, EveryCallUnderEveryFault) {
    for (const Call& call : Calls()) {
        ASSERT_EQ(call.outcomes.size(), static_cast<std::size_t>(kKinds)) << call.name;
        for (int k = 0; k < kKinds; ++k) {
            const std::string expected = call.outcomes[static_cast<std::size_t>(k)];
            if (expected == "-") continue;
            const Kind kind = static_cast<Kind>(k);
            SCOPED_TRACE(std::string(call.name) + " x " + kKindNames[k]);
            seen.clear();
            opened.clear();
            server->ClearFaults();
            server->ClearRequests();
            log.Clear();
            const auto before = Works();

            server->AddFault(FaultFor(call, kind));
            const auto done = Start(call);
            if (kind == Timeout || kind == Hang) {
                ASSERT_TRUE(Settle([&] { return server->HeldCount() == 1; }));
                RunOutTheLimit();
            } else {
                ASSERT_TRUE(Settle(done));
            }
            EXPECT_EQ(Outcome(call), expected);

            // Late answers change nothing, except that a card without a limit reads its answer.
            const auto reported = seen;
            Quiesce();
            EXPECT_EQ(seen, reported) << "nothing is reported after the outcome";
            if (call.flow == Flow::Card) {
                ASSERT_TRUE(Settle(done));
                const bool accepted = expected == "accepted" || expected == "waits";
                EXPECT_EQ(Outcome(call), accepted ? "accepted" : expected);
                EXPECT_EQ(opened.size(), accepted ? 1u : 0u) << "a page is opened only for an accepted card";
            }
            if (call.flow == Flow::Login) {
                EXPECT_EQ(std::count(seen.begin(), seen.end(), "success"), expected == "success" ? 1 : 0);
            }
            ExpectNoSecretInTheLog();

            if (call.flow == Flow::Upload) {
                if (expected == "failure") {
                    // Sent again once the fault is gone: it succeeds and leaves nothing twice.
                    server->ClearFaults();
                    seen.clear();
                    const auto retry = Start(call);
                    ASSERT_TRUE(Settle(retry));
                    EXPECT_THAT(seen, testing::ElementsAre("success")) << "the retry";
                    Quiesce();
                }
                ExpectOneWorkWithEachFileOnce(before);
                ExpectNoSecretInTheLog();
            }
        }
    }
}

// A folder kept for the next try that the server no longer takes is dropped after one refusal, so
// the upload after that starts afresh instead of failing for good.
TEST_F(CloudFaultMatrixTest, AKeptFolderTheServerRefusesIsDroppedAfterOneTry) {
    const auto before = Works();
    server->AddFault(Fault{.route = "publishWork", .count = 1, .body = R"({"err":"5","msg":"busy"})"});
    auto done = Start(Calls()[3]);
    ASSERT_TRUE(Settle(done));
    server->AddFault(
        Fault{.route = "updateFile", .count = 1, .body = R"({"err":"404","msg":"no such folder"})"});
    done = Start(Calls()[3]);
    ASSERT_TRUE(Settle(done));
    EXPECT_EQ(server->Requests("createFolder").size(), 1u) << "the second try used the first one's folder";
    done = Start(Calls()[3]);
    ASSERT_TRUE(Settle(done));
    EXPECT_THAT(seen, testing::ElementsAre("failure", "failure", "success"));
    EXPECT_EQ(server->Requests("createFolder").size(), 2u) << "the third started afresh";
    Quiesce();
    int published = 0;
    for (const auto& folder : Works())
        if (before.count(folder) == 0)
            published += fs::exists(server->Storage() / "works" / folder / "work.json");
    EXPECT_EQ(published, 1);
}

}  // namespace
