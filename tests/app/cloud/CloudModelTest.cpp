/*
 * Runs the cloud model's login, logout and upload flows over HTTP against the loopback server and
 * checks what comes out of them. A test arranges stored files, user settings and server faults,
 * starts a flow, then steps frames until its task completes. The results are read from three
 * places: the recorded events, the requests the server saw and the captured log. Tables of cases
 * reuse one model and call Restart between rows, so whatever the model itself remembers carries
 * over from row to row.
 */
#include <gmock/gmock.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "app/cloud/CloudModel.h"
#include "app/core/LockModel.h"
#include "app/core/ProjectModel.h"
#include "app/core/UserModel.h"
#include "platform/async/TaskCompletionSource.h"
#include "platform/async/ThreadPool.h"
#include "platform/di/Lazy.h"
#include "platform/di/SignalBus.h"
#include "platform/engine/Preferences.h"
#include "platform/engine/Time.h"
#include "platform/net/HttpClient.h"
#include "platform/rx/Disposable.h"
#include "tests/app/cloud/CloudFixture.h"

namespace {

namespace fs = std::filesystem;
using cloudserver::Fault;
using cloudtest::CloudService;
using platform::async::Task;
using platform::engine::LogLevel;
using platform::net::HttpClient;
using testing::ElementsAre;
using testing::HasSubstr;
using zorp::Project::Model::CloudModel;
using zorp::Project::Model::LockModel;
using zorp::Project::Model::ProjectModel;
using zorp::Project::Model::UserModel;
using LoginMessage = CloudModel::LoginMessage;
using Count = CloudModel::Count;

// Everything the model emits, in one record.
struct Events {
    std::vector<std::string> order;  // stream names as they fired
    std::vector<CloudService::UserData> users;
    std::vector<LoginMessage> failures;
    std::vector<std::string> urls;
    std::vector<std::string> uploadFailures;
    std::vector<float> progress;
    std::vector<Count> counts;
    // The handlers capture this, so a record must stay at its address. Declared last, the
    // subscriptions are destroyed before the vectors that the handlers write to.
    platform::rx::CompositeDisposable subscriptions;

    explicit Events(CloudModel& model) {
        model.OnLogin().Subscribe([this] { order.push_back("login"); }).AddTo(subscriptions);
        model.OnLoginSuccess()
            .Subscribe([this](const CloudService::UserData& user) {
                order.push_back("loginSuccess");
                users.push_back(user);
            })
            .AddTo(subscriptions);
        model.OnLoginFailure()
            .Subscribe([this](const LoginMessage& message) {
                order.push_back("loginFailure");
                failures.push_back(message);
            })
            .AddTo(subscriptions);
        model.OnLogout().Subscribe([this] { order.push_back("logout"); }).AddTo(subscriptions);
        model.OnUploadSuccess()
            .Subscribe([this](const std::string& url) {
                order.push_back("uploadSuccess");
                urls.push_back(url);
            })
            .AddTo(subscriptions);
        model.OnUploadFailure()
            .Subscribe([this](const std::string& message) {
                order.push_back("uploadFailure");
                uploadFailures.push_back(message);
            })
            .AddTo(subscriptions);
        // Progress and counts stay out of the order list, so a test can compare that list exactly
        // without knowing how many frames a request took.
        model.OnProgress()
            .Subscribe([this](const float& value) { progress.push_back(value); })
            .AddTo(subscriptions);
        model.OnCount()
            .Subscribe([this](const Count& count) { counts.push_back(count); })
            .AddTo(subscriptions);
    }
};

class CloudModelTest : public cloudtest::SignedInCloudTest {
  protected:
    static constexpr const char* kBook = "Mia's Orchard";

    void SetUp() override {
        // The domains must be in place before SignIn makes the model, and the model must exist
        // before Events can subscribe to it.
        CloudTest::SetUp();
        SignIn(kBook);
        events = std::make_unique<Events>(*model);
        // Both folders have to exist even when empty, because an upload faults if one is missing.
        fs::create_directories(DataDir() / "Picture");
        fs::create_directories(DataDir() / "Record");
        // Making the model logs the chosen domain; clearing here leaves only the lines of the test
        // itself.
        log.Clear();
    }

    // Steps frames until `done` holds, bounded by a frame count. The file reads run on the
    // thread pool, so each frame first joins the work handed to it.
    bool Settle(const std::function<bool()>& done, int maxFrames = kMaxFrames) {
        // The condition is tested before stepping, so a flow that is already done costs no frame.
        for (int i = 0; i < maxFrames; ++i) {
            if (done()) return true;
            platform::async::ThreadPool::Get().WaitIdle();
            Frames(1);
        }
        // Catches a condition that came true in the very last frame.
        return done();
    }
    template <class T>
    bool Finish(const Task<T>& task) {
        return Settle([&] { return task.IsCompleted(); });
    }

    // The server keeps the matching request unanswered until ReleaseHeld, which lets a test look
    // at a flow halfway through; HeldCount tells when the request has arrived.
    void Hold(const std::string& route) { server->AddFault(Fault{.route = route, .hold = true}); }

    void WriteFile(const std::string& folder, const std::string& name, const std::string& content) {
        // Binary mode keeps the bytes exact, which the uploads of NUL bytes and the size check
        // rely on.
        std::ofstream out(DataDir() / folder / name, std::ios::binary);
        out << content;
    }
    // Empties the folders but puts them back, since a missing one is a failure case of its own.
    // This also restores a folder that an earlier row removed.
    void ClearFiles() {
        for (const char* folder : {"Picture", "Record"}) {
            fs::remove_all(DataDir() / folder);
            fs::create_directories(DataDir() / folder);
        }
    }
    static std::string ReadFile(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    std::vector<std::string> Routes() const {
        std::vector<std::string> routes;
        for (const auto& r : server->Requests()) routes.push_back(r.route);
        return routes;
    }

    // No password or token the server issued appears in any log line.
    void ExpectNoSecretsLogged() const {
        for (const auto& line : log.Lines()) {
            EXPECT_THAT(line, testing::Not(HasSubstr(cloudtest::kPassword)));
            for (const auto& token : server->AccessTokens()) {
                EXPECT_THAT(line, testing::Not(HasSubstr(token)));
            }
        }
    }

    bool HasError() const {
        const auto entries = log.Entries();
        return std::any_of(entries.begin(), entries.end(),
                           [](const auto& e) { return e.level == LogLevel::Error; });
    }

    // A fresh record of the events for the next case of a table.
    void Restart() {
        // The new record subscribes before the old one is destroyed, which is harmless as nothing
        // fires in between. The model, the user settings and the stored files are left as they
        // are, so a row that needs others must set them itself.
        events = std::make_unique<Events>(*model);
        server->ClearFaults();
        server->ClearRequests();
        log.Clear();
    }

    // Being a member of the derived class, it is destroyed before the model in the base class.
    std::unique_ptr<Events> events;
};

// ---- construction

TEST_F(CloudModelTest, TheStoredLanguageChoosesTheDomainAndAnUnknownOneFallsBackToTheFirstRow) {
    struct Case {
        const char* stored;
        const char* domain;
        bool warned;
    };
    const Case cases[] = {
        {"zh-TW", "zh-TW", false},
        {"zh-CN", "zh-CN", false},
        {"zh-cn", "zh-CN", true},  // codes match exactly
        {"fr-FR", "zh-CN", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        log.Clear();
        // Starts from the other domain, so a constructor that selected nothing would be noticed:
        // the zh-TW row begins on zh-CN, the remaining rows on zh-TW.
        CloudService::SetDomainByLanguage(c.domain == std::string("zh-CN") ? "zh-TW" : "zh-CN");
        user->SetDefaultLanguage(c.stored);
        CloudModel fresh(*user);
        EXPECT_EQ(CloudService::CurrentDomain().Language, c.domain);
        // Compared for equality, so a known code must stay without a warning just as an unknown
        // one must cause it.
        EXPECT_EQ(log.Contains(LogLevel::Warning, std::string("\"") + c.stored + "\""), c.warned);
        EXPECT_TRUE(log.Contains(LogLevel::Info, CloudService::CurrentDomain().ToString()));
        EXPECT_FALSE(log.Contains(cloudtest::kSecret)) << "the client secret is not logged";
    }

    // The fallback domain serves: a login with the unknown code succeeds against the first row.
    server->ClearRequests();
    // This model was made before the loop, yet it uses the domain that the last row, fr-FR, left
    // selected, because the selection is shared. A request to the other domain would have a target
    // starting with "/tw".
    auto task = model->Login();
    ASSERT_TRUE(Finish(task));
    EXPECT_THAT(events->order, ElementsAre("login", "loginSuccess"));
    ASSERT_FALSE(server->Requests().empty());
    EXPECT_EQ(server->Requests().front().target, "/oauth/token");
}

TEST_F(CloudModelTest, WithoutAnyDomainTheModelIsStillMadeAndALoginFails) {
    CloudService::SetDomains({});
    CloudModel fresh(*user);
    EXPECT_TRUE(HasError());
    // The fixture's own record listens to another model, so this one needs a record of its own.
    Events seen(fresh);
    auto task = fresh.Login();
    ASSERT_TRUE(Finish(task));
    // The failure is told by the event alone; the task still completes normally, and with no
    // domain there is no server to send to.
    EXPECT_TRUE(task.IsCompletedSuccessfully());
    EXPECT_THAT(seen.failures, ElementsAre(LoginMessage::Unknown));
    EXPECT_TRUE(server->Requests().empty());
}

TEST_F(CloudModelTest, LoginMessagesAreShownByTheirMemberNames) {
    EXPECT_STREQ(CloudModel::ToString(LoginMessage::None), "None");
    EXPECT_STREQ(CloudModel::ToString(LoginMessage::Unconnected), "Unconnected");
    EXPECT_STREQ(CloudModel::ToString(LoginMessage::BadCredentials), "BadCredentials");
    EXPECT_STREQ(CloudModel::ToString(LoginMessage::Timeout), "Timeout");
    EXPECT_STREQ(CloudModel::ToString(LoginMessage::Unknown), "Unknown");
    // The number is pinned along with the names, so reordering the enumerators fails here.
    EXPECT_EQ(static_cast<int>(LoginMessage::Timeout), 3);
}

// ---- login and logout

TEST_F(CloudModelTest, ALoginGetsATokenLogsInAndReadsTheUserWhileReportingRequestFractions) {
    // getUser is the last of the three requests. Holding it keeps exactly one request running
    // while the frames below are counted.
    Hold("getUser");
    auto task = model->Login();
    EXPECT_THAT(events->order, ElementsAre("login")) << "the attempt is announced at once";
    ASSERT_TRUE(Settle([&] { return server->HeldCount() == 1; }));
    // The requests before this one have reported progress too, in a number of frames that varies,
    // so only the growth from here on is compared.
    const std::size_t before = events->progress.size();
    Frames(5);
    EXPECT_EQ(events->progress.size(), before + 5) << "one fraction a frame while a request runs";
    server->ReleaseHeld();
    ASSERT_TRUE(Finish(task));
    ASSERT_TRUE(task.IsCompletedSuccessfully());

    EXPECT_THAT(events->order, ElementsAre("login", "loginSuccess"));
    ASSERT_EQ(events->users.size(), 1u);
    const auto& u = events->users[0];
    EXPECT_EQ(u.Account, cloudtest::kAccount);
    EXPECT_EQ(u.Nickname, "Reader");
    EXPECT_EQ(u.Level, "2");
    EXPECT_EQ(u.Serial, "S-42");
    EXPECT_EQ(u.Expiration, "2030-01-01");
    // A login reports fractions from 0 to 1 on the same stream where an upload reports percents up
    // to 100.
    for (float p : events->progress) {
        EXPECT_GE(p, 0.0f);
        EXPECT_LE(p, 1.0f);
    }

    EXPECT_THAT(Routes(), ElementsAre("token", "autoLogin", "getUser"));
    const auto getUser = server->Requests("getUser");
    ASSERT_EQ(getUser.size(), 1u);
    EXPECT_EQ(getUser[0].params.find("product")->second, "QL208");
    const auto bearer = getUser[0].Header("Authorization");
    ASSERT_TRUE(bearer.has_value());
    const auto tokens = server->AccessTokens();
    // The server records the header with its token masked, so the issued tokens go through the
    // same masking before they are compared.
    EXPECT_TRUE(std::any_of(tokens.begin(), tokens.end(), [&](const std::string& token) {
        return *bearer == "Bearer " + server->Mask(token);
    }));
    EXPECT_EQ(server->Requests("autoLogin")[0].Header("Authorization"), bearer) << "one token for the flow";
    ExpectNoSecretsLogged();
}

// Only a refusal by the server is BadCredentials (the account panel erases the stored login for
// it); no HTTP status is Unconnected, and a server error or unreadable answer Unknown.
TEST_F(CloudModelTest, EveryLoginFailureOtherThanATimeoutIsLoggedAndReportedByWhatTheServerSaid) {
    struct Case {
        const char* name;
        std::string account;
        std::string password;
        Fault fault;
        std::vector<std::string> routes;
        LoginMessage message;
    };
    // Unlike any other text here, so that finding it in a log line proves a leak;
    // ExpectNoSecretsLogged looks only for the right password and the tokens.
    constexpr const char* kWrongPassword = "Zq9-not-it";
    const std::string account = cloudtest::kAccount;
    const std::string password = cloudtest::kPassword;
    // The empty account is still sent, as its route list shows: the server refuses it, not the
    // model. An err other than 0 in a readable answer counts as a refusal, while a 500 or 503 does
    // not, because it says nothing about the credentials.
    const std::vector<Case> cases = {
        {"wrong password", account, kWrongPassword, {}, {"token"}, LoginMessage::BadCredentials},
        {"empty account", "", password, {}, {"token"}, LoginMessage::BadCredentials},
        {"token endpoint error",
         account,
         password,
         Fault{.route = "token", .status = 500},
         {"token"},
         LoginMessage::Unknown},
        {"envelope error",
         account,
         password,
         Fault{.route = "autoLogin", .body = R"({"err":"7","msg":"nope"})"},
         {"token", "autoLogin"},
         LoginMessage::BadCredentials},
        {"HTTP error",
         account,
         password,
         Fault{.route = "getUser", .status = 503},
         {"token", "autoLogin", "getUser"},
         LoginMessage::Unknown},
        {"unreadable answer",
         account,
         password,
         Fault{.route = "getUser", .body = "<html>"},
         {"token", "autoLogin", "getUser"},
         LoginMessage::Unknown},
        {"connection cut",
         account,
         password,
         Fault{.route = "autoLogin", .drop = true},
         {"token", "autoLogin"},
         LoginMessage::Unconnected},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        // Set for every row, as the first two rows leave a wrong password or an empty account
        // behind.
        user->SetUserAccount(c.account);
        user->SetUserPassword(c.password);
        // An empty route marks a row where the server behaves normally and the credentials alone
        // cause the failure.
        if (!c.fault.route.empty()) server->AddFault(c.fault);

        auto task = model->Login();
        ASSERT_TRUE(Finish(task));
        EXPECT_TRUE(task.IsCompletedSuccessfully()) << "a login never fails towards its caller";
        EXPECT_THAT(events->order, ElementsAre("login", "loginFailure"));
        EXPECT_THAT(events->failures, ElementsAre(c.message));
        EXPECT_TRUE(HasError()) << "the error is logged";
        EXPECT_EQ(Routes(), c.routes) << "nothing is sent after the failed request";
        // The model changes no stored setting; the account panel erases them.
        EXPECT_EQ(user->UserAccount(), c.account);
        EXPECT_EQ(user->UserPassword(), c.password);
        ExpectNoSecretsLogged();
        for (const auto& line : log.Lines()) EXPECT_THAT(line, testing::Not(HasSubstr(kWrongPassword)));
    }
}

TEST_F(CloudModelTest, ALoginWithNobodyListeningIsReportedAsUnconnected) {
    user->SetUserAccount(cloudtest::kAccount);
    user->SetUserPassword(cloudtest::kPassword);
    server->Stop();  // the port now refuses connections
    auto task = model->Login();
    ASSERT_TRUE(Finish(task));
    EXPECT_THAT(events->failures, ElementsAre(LoginMessage::Unconnected));
    // Failing to connect says nothing about the account, so the stored login must survive it.
    EXPECT_EQ(user->UserAccount(), cloudtest::kAccount);
}

TEST_F(CloudModelTest, ALoginRequestOverItsLimitInFrameTimeIsReportedAsTimeoutWithoutALogEntry) {
    for (const char* route : {"token", "autoLogin", "getUser"}) {
        SCOPED_TRACE(route);
        Restart();
        // Waiting up to 5 ms in a poll gives the real network time to move while frames are
        // stepped, so the request reaches the server within the frame limit.
        HttpClient::Get().SetPollWait(std::chrono::milliseconds(5));
        // Normal speed until the request is held, so that little of its limit is used up before
        // the count below begins.
        platform::engine::Time::SetTimeScale(1.0f);
        Hold(route);
        auto task = model->Login();
        ASSERT_TRUE(Settle([&] { return server->HeldCount() == 1; }));
        HttpClient::Get().SetPollWait(
            std::chrono::milliseconds(0));  // the answer is held: nothing to wait for

        // 4 s of frame time a frame: the 75th frame reaches 300 s.
        platform::engine::Time::SetTimeScale(16.0f);
        // 0.25 s at a scale of 16 is 4 s, so 70 frames make 280 s. The 20 s left over absorb the
        // frame time that passed while the request was on its way.
        Frames(70, 0.25);
        EXPECT_FALSE(task.IsCompleted());
        EXPECT_THAT(events->failures, testing::IsEmpty());
        // Five more frames add the missing 20 s and bring the total to 300 s.
        Frames(5, 0.25);
        ASSERT_TRUE(task.IsCompleted());
        EXPECT_TRUE(task.IsCompletedSuccessfully());
        EXPECT_THAT(events->order, ElementsAre("login", "loginFailure"));
        EXPECT_THAT(events->failures, ElementsAre(LoginMessage::Timeout));
        EXPECT_FALSE(HasError());
        EXPECT_FALSE(log.Contains("Timeout")) << "a timeout is not logged";

        // The late answer changes nothing.
        platform::engine::Time::SetTimeScale(1.0f);
        HttpClient::Get().SetPollWait(std::chrono::milliseconds(5));
        server->ReleaseHeld();
        // Waits until the client has no request left, so the released answer has been dealt with
        // before the events are compared, and the next route starts with an idle client.
        ASSERT_TRUE(Settle([] { return HttpClient::Get().ActiveCount() == 0; }));
        Frames(3);
        EXPECT_THAT(events->order, ElementsAre("login", "loginFailure"));
    }
}

TEST_F(CloudModelTest, LogoutClearsTheStoredAccountBeforeItsEventKeepsTheLockAndSendsNothing) {
    user->SetLockPassword("1234");
    std::vector<std::string> seenAtEvent;
    // Reads the settings inside the handler, since a look after Logout returns could not tell
    // whether they were cleared before or after the event.
    platform::rx::ScopedDisposable subscription = model->OnLogout().Subscribe([&] {
        seenAtEvent = {user->UserAccount(), user->UserPassword(), user->LockPassword()};
    });
    model->Logout();
    EXPECT_THAT(seenAtEvent, ElementsAre("", "", "1234")) << "the parental lock outlives a logout";
    EXPECT_THAT(events->order, ElementsAre("logout"));
    EXPECT_FALSE(user->HasLogin());
    EXPECT_EQ(user->ProductNumber(), "QL208") << "the product number stays";
    // Gives a request that Logout might have started the frames it needs to show up at the server.
    Frames(3);
    EXPECT_TRUE(server->Requests().empty());
}

// ---- upload

TEST_F(CloudModelTest, AnUploadSendsEveryStoredPictureAndRecordingAndPublishesThemUnderTheBookName) {
    // The number loses its leading zeros on the way: page-07.jpg is sent and stored as page-7.jpg.
    WriteFile("Picture", "page-1.jpg", "picture one");
    WriteFile("Picture", "page-07.jpg", "picture seven");
    // The explicit length of 11 keeps the NUL and what follows; taken as a plain C string the
    // content would end after "rec".
    WriteFile("Record", "page-1.mp3", std::string("rec\0ord one", 11));
    WriteFile("Record", "page-2.mp3", std::string(70000, 'x'));
    // Only .jpg files in Picture and .mp3 files in Record are taken, so these last two do not
    // count and the total is 4.
    WriteFile("Picture", "notes.txt", "not a picture");
    WriteFile("Record", "page-3.wav", "not a recording");

    auto task = model->Upload();
    ASSERT_TRUE(Finish(task));
    ASSERT_TRUE(task.IsCompletedSuccessfully());

    EXPECT_THAT(events->order, ElementsAre("uploadSuccess")) << "no login stream fires";
    // A count of 0 is announced before the first send is done, so four files give five counts but
    // only four percents, in steps of 100 / 4 = 25.
    EXPECT_THAT(events->counts, ElementsAre(Count{0, 4}, Count{1, 4}, Count{2, 4}, Count{3, 4}, Count{4, 4}));
    EXPECT_THAT(events->progress, ElementsAre(25.0f, 50.0f, 75.0f, 100.0f));
    EXPECT_THAT(Routes(), ElementsAre("token", "autoLogin", "createFolder", "updateFile", "updateFile",
                                      "updateFile", "updateFile", "publishWork"));

    const auto publish = server->Requests("publishWork");
    ASSERT_EQ(publish.size(), 1u);
    const auto body = nlohmann::json::parse(publish[0].body);
    const std::string folder = body.at("folderName");
    ASSERT_EQ(events->urls.size(), 1u);
    EXPECT_EQ(events->urls[0], server->BaseUrl() + "/works/" + folder);
    EXPECT_EQ(body.at("title"), kBook);
    EXPECT_EQ(body.at("product"), "QL208");
    // Pictures first, then recordings; within a folder in listing order.
    const std::vector<std::string> change = body.at("change");
    // Asserted first, because the ranges below step two elements into the list.
    ASSERT_EQ(change.size(), 4u);
    // The order in which a directory is listed is unspecified, so only the split between pictures
    // and recordings is checked, not the order within each.
    EXPECT_THAT(std::vector<std::string>(change.begin(), change.begin() + 2),
                testing::UnorderedElementsAre("page-1.jpg", "page-7.jpg"));
    EXPECT_THAT(std::vector<std::string>(change.begin() + 2, change.end()),
                testing::UnorderedElementsAre("page-1.mp3", "page-2.mp3"));

    const fs::path work = server->Storage() / "works" / folder;
    EXPECT_EQ(ReadFile(work / "page-1.jpg"), "picture one");
    EXPECT_EQ(ReadFile(work / "page-7.jpg"), "picture seven");
    EXPECT_EQ(ReadFile(work / "page-1.mp3"), std::string("rec\0ord one", 11));
    EXPECT_EQ(ReadFile(work / "page-2.mp3"), std::string(70000, 'x'));
    EXPECT_FALSE(fs::exists(work / "page-3.wav"));
    EXPECT_TRUE(log.Contains("size: 70000"));
    EXPECT_TRUE(log.Contains("4 / 4 ... 100%"));
    EXPECT_FALSE(HasError());
    ExpectNoSecretsLogged();
}

TEST_F(CloudModelTest, UploadPercentsAreWholeNumbersRoundedHalfToEven) {
    struct Case {
        int files;
        std::vector<float> percents;
    };
    // Ties go to the even neighbour: of 8 files, 1 is 12.5 and gives 12, 3 are 37.5 and give 38, 5
    // are 62.5 and give 62, 7 are 87.5 and give 88. With 3 files, 66.67 simply rounds up to 67.
    // Without files no percent is reported, yet the upload still succeeds and publishes an empty
    // list.
    const std::vector<Case> cases = {
        {0, {}},
        {3, {33, 67, 100}},
        {8, {12, 25, 38, 50, 62, 75, 88, 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.files);
        Restart();
        ClearFiles();
        for (int i = 1; i <= c.files; ++i) WriteFile("Picture", "page-" + std::to_string(i) + ".jpg", "p");

        auto task = model->Upload();
        ASSERT_TRUE(Finish(task));
        ASSERT_TRUE(task.IsCompletedSuccessfully());
        EXPECT_EQ(events->progress, c.percents);
        // One more than the files, for the opening count of 0; an empty upload reports just
        // Count{0, 0}.
        ASSERT_EQ(events->counts.size(), static_cast<std::size_t>(c.files + 1));
        for (int i = 0; i <= c.files; ++i)
            EXPECT_EQ(events->counts[static_cast<std::size_t>(i)], (Count{i, c.files}));
        EXPECT_THAT(events->order, ElementsAre("uploadSuccess"));
        const auto publish = server->Requests("publishWork");
        ASSERT_EQ(publish.size(), 1u);
        EXPECT_EQ(nlohmann::json::parse(publish[0].body).at("change").size(),
                  static_cast<std::size_t>(c.files));
    }
}

TEST_F(CloudModelTest, AFailedFileSendIsReportedOnceAbortsTheSendsStillRunningAndPublishesNothing) {
    for (int i = 1; i <= 10; ++i) WriteFile("Picture", "page-" + std::to_string(i) + ".jpg", "picture");
    // The first two sends to arrive are answered, the third is held and then refused, the rest
    // are kept waiting far longer than the test runs.
    server->AddFault(Fault{.route = "updateFile", .count = 2});
    // Holding the refusal back lets the test bring all ten sends to the server before the failure
    // strikes.
    server->AddFault(Fault{.route = "updateFile", .nth = 3, .status = 500, .hold = true});
    server->AddFault(Fault{.route = "updateFile", .delayMs = 600000});

    auto task = model->Upload();
    // Three counts are 0, 1 and 2 of 10: both answered sends have been taken, and the upload now
    // waits on the held one.
    ASSERT_TRUE(Settle([&] { return server->HeldCount() == 1 && events->counts.size() == 3; }));
    ASSERT_TRUE(Settle([&] { return server->Requests("updateFile").size() == 10; }));
    // Ten sends less the two answered: one held and seven delayed.
    EXPECT_EQ(HttpClient::Get().ActiveCount(), 8u);
    server->ReleaseHeld();
    ASSERT_TRUE(Finish(task));
    ASSERT_TRUE(task.IsCompletedSuccessfully()) << "a reported failure completes the upload";
    Frames(2);

    ASSERT_THAT(events->order, ElementsAre("uploadFailure"));
    EXPECT_THAT(events->uploadFailures[0], HasSubstr("injected failure"));
    // The delay is 600 s, so these sends cannot have ended by being answered.
    EXPECT_EQ(HttpClient::Get().ActiveCount(), 0u) << "the sends still running were aborted";
    EXPECT_TRUE(server->Requests("publishWork").empty());
    // What was reported for the files done before stands.
    EXPECT_THAT(events->counts, ElementsAre(Count{0, 10}, Count{1, 10}, Count{2, 10}));
    EXPECT_THAT(events->progress, ElementsAre(10.0f, 20.0f));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "injected failure"));

    // Further frames give the aborted sends the chance to raise a failure event of their own,
    // which must not happen.
    Frames(10);
    EXPECT_THAT(events->order, ElementsAre("uploadFailure")) << "one failure event only";
    ExpectNoSecretsLogged();
}

TEST_F(CloudModelTest, AFailedUploadRequestIsLoggedAndReportedWithItsMessage) {
    struct Case {
        const char* name;
        Fault fault;
        const char* message;
        std::vector<std::string> routes;
    };
    // The rows depend on their order, since they share one model. The row without a URL gets as
    // far as making a folder, which is why the last row's routes lack createFolder; moved to the
    // front, that row would have to list it.
    const std::vector<Case> cases = {
        {"token refused",
         Fault{.route = "token", .status = 401, .body = R"({"error":"invalid_grant"})"},
         "invalid_grant",
         {"token"}},
        {"automatic login refused",
         Fault{.route = "autoLogin", .body = R"({"err":"7","msg":"nope"})"},
         "err:7, msg:nope",
         {"token", "autoLogin"}},
        {"folder without a name",
         Fault{.route = "createFolder", .body = R"({"err":"0","msg":"ok","data":{}})"},
         "folderName",
         {"token", "autoLogin", "createFolder"}},
        {"publish without a URL",
         Fault{.route = "publishWork", .body = R"({"err":"0","msg":"ok","data":{}})"},
         "url",
         {"token", "autoLogin", "createFolder", "updateFile", "updateFile", "publishWork"}},
        // The upload before failed after making its folder: this one sends into that folder again.
        {"publish error",
         Fault{.route = "publishWork", .status = 500},
         "injected failure",
         {"token", "autoLogin", "updateFile", "updateFile", "publishWork"}},
    };
    // One file of each kind makes the two updateFile requests in the routes. Restart leaves the
    // files alone, so writing them once serves all rows.
    WriteFile("Picture", "page-1.jpg", "one");
    WriteFile("Record", "page-1.mp3", "one");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        server->AddFault(c.fault);
        auto task = model->Upload();
        ASSERT_TRUE(Finish(task));
        EXPECT_TRUE(task.IsCompletedSuccessfully());
        EXPECT_THAT(events->order, ElementsAre("uploadFailure"));
        ASSERT_EQ(events->uploadFailures.size(), 1u);
        // Only a part is compared, as the message may say more; for an answer lacking a field, the
        // part is the name of that field.
        EXPECT_THAT(events->uploadFailures[0], HasSubstr(c.message));
        EXPECT_TRUE(log.Contains(LogLevel::Error, c.message));
        EXPECT_EQ(Routes(), c.routes);
        ExpectNoSecretsLogged();
    }
}

TEST_F(CloudModelTest, GatheringFailuresFailTheUploadBeforeAnyRequestAndFireNothing) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> files;  // folder, name
        bool removeRecordFolder;
    };
    // page-01.jpg is reduced to page-1.jpg and so collides with the file already of that name.
    // 2147483648 is one more than a signed 32-bit number can hold.
    const std::vector<Case> cases = {
        {"missing folder", {{"Picture", "page-1.jpg"}}, true},
        {"no page number", {{"Picture", "page-1.jpg"}, {"Picture", "cover.jpg"}}, false},
        {"one name twice", {{"Picture", "page-1.jpg"}, {"Picture", "page-01.jpg"}}, false},
        {"number beyond 32 bits", {{"Record", "page-2147483648.mp3"}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        ClearFiles();
        for (const auto& [folder, name] : c.files) WriteFile(folder, name, "content");
        if (c.removeRecordFolder) fs::remove_all(DataDir() / "Record");

        auto task = model->Upload();
        ASSERT_TRUE(Finish(task));
        // A failure while gathering reaches the caller through the task and stays out of events
        // and log. A failed request is the reverse: it is logged and fires uploadFailure, and the
        // task completes normally.
        EXPECT_TRUE(task.IsFaulted());
        EXPECT_TRUE(events->order.empty());
        EXPECT_TRUE(events->counts.empty());
        EXPECT_TRUE(events->progress.empty());
        EXPECT_FALSE(HasError());
        // A request sent in spite of the failure would need some frames to arrive, so they are run
        // before the server is asked.
        Frames(3);
        EXPECT_TRUE(server->Requests().empty());
    }
}

TEST_F(CloudModelTest, FixFileNameKeepsTheExtensionAndTheFirstNumberWithoutLeadingZeros) {
    struct Case {
        const char* path;
        const char* key;
    };
    // The result starts with "page-" whatever the file was called: rec12-34.mp3 takes its first
    // number, 12, and becomes page-12.mp3. In /d.v2/page-5 neither the dot nor the digit of the
    // folder counts, so the name has no extension and the number is 5.
    const Case good[] = {
        {"/data/Picture/page-3.jpg", "page-3.jpg"},        {"/data/Picture/page-07.jpg", "page-7.jpg"},
        {"/data/Record/page-000.mp3", "page-0.mp3"},       {"rec12-34.mp3", "page-12.mp3"},
        {"/d/page-2147483647.jpg", "page-2147483647.jpg"}, {"/d.v2/page-5", "page-5"},
    };
    for (const Case& c : good) EXPECT_EQ(CloudModel::FixFileName(c.path), c.key) << c.path;
    // The 2 in /data2 must not stand in for the number missing from the file name. The last two
    // names go beyond 32 and beyond 64 bits.
    for (const char* bad : {"/data/Picture/cover.jpg", "/data2/Picture/page-.jpg", "/d/page-2147483648.jpg",
                            "/d/page-99999999999999999999.jpg"}) {
        // A number too large gives the same exception type as a missing one, not
        // std::out_of_range.
        EXPECT_THROW(CloudModel::FixFileName(bad), std::invalid_argument) << bad;
    }
}

TEST_F(CloudModelTest, SequentialUploadFilesTakesTheSendsInListOrderAndStopsAtAFailure) {
    using platform::async::TaskCompletionSource;
    // Completion sources stand in for real sends, so the test decides in which order they finish.
    TaskCompletionSource<CloudService::ResponseData> first, second, third;
    auto task = model->SequentialUploadFiles({first.Task(), second.Task(), third.Task()});
    second.TrySetResult(CloudService::ResponseData{"0", "second", {}});
    Frames(2);
    EXPECT_TRUE(events->counts.empty()) << "the first in the list is waited for first";
    first.TrySetResult(CloudService::ResponseData{"0", "first", {}});
    Frames(2);
    // Completing the first releases the second as well, which was already done, so both counts
    // follow. Called directly, the method gives no opening Count{0, 3}; that belongs to a whole
    // upload.
    EXPECT_THAT(events->counts, ElementsAre(Count{1, 3}, Count{2, 3}));
    EXPECT_TRUE(log.Contains("Msg:first"));
    third.TrySetException(std::make_exception_ptr(std::runtime_error("third failed")));
    Frames(2);
    // The error of the failed send comes through with its message unchanged, and the method fires
    // no failure event for it.
    ASSERT_TRUE(task.IsFaulted());
    EXPECT_EQ(ErrorText(task), "third failed");
    EXPECT_THAT(events->counts, ElementsAre(Count{1, 3}, Count{2, 3}));
    // Percents are not reported here either, only counts; they appear when a whole upload runs.
    EXPECT_TRUE(events->progress.empty());
}

}  // namespace
