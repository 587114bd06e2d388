/*
 * Puts the cloud service in front of a loopback HTTP server and builds the models that a cloud
 * flow runs on. Both domains end at the same server and differ in host and path, so a recorded
 * request target tells which one was used. The domain table and the current domain are shared
 * static state, which SetUp installs afresh for a test. SetUp has to come before SignIn, since
 * making the cloud model already selects a domain.
 */
#pragma once

#include <exception>
#include <memory>
#include <string>

#include "app/cloud/CloudModel.h"
#include "app/cloud/CloudService.h"
#include "app/core/LockModel.h"
#include "app/core/ProjectModel.h"
#include "app/core/UserModel.h"
#include "platform/async/Task.h"
#include "platform/di/Lazy.h"
#include "platform/di/SignalBus.h"
#include "platform/engine/Preferences.h"
#include "tests/platform/net/LoopbackFixture.h"

namespace cloudtest {

using zorp::project::service::CloudService;

constexpr const char* kSecret = "TestClientSecret0001";
constexpr const char* kAccount = "reader@example.com";
constexpr const char* kPassword = "p@ss word";

// The loopback server as both cloud domains: zh-CN at 127.0.0.1, zh-TW at localhost under "/tw".
class CloudTest : public testsupport::LoopbackTest {
  protected:
    void SetUp() override {
        LoopbackTest::SetUp();
        const std::string cn = server->BaseUrl();
        const std::string tw = "http://localhost:" + std::to_string(server->Port()) + "/tw";
        // Row order matters: a language code without a row of its own falls back to the first one.
        CloudService::SetDomains({
            {"zh-CN", "PemblyCHS", kSecret, cn + "/oauth/token", cn + "/", cn + "/cardshare/FileSave.php"},
            {"zh-TW", "PemblyCHT", kSecret, tw + "/oauth/token", tw + "/", tw + "/cardshare/FileSave.php"},
        });
        CloudService::SetDomainByLanguage("zh-CN");
    }

    template <class T>
    bool Await(const platform::async::Task<T>& task, int maxFrames = kMaxFrames) {
        return StepUntil([&] { return task.IsCompleted(); }, maxFrames);
    }

    // A token from the server for the test account.
    std::string AccessToken() {
        // A refused login records a test failure and yields an empty string. The requests and log
        // lines of this step are dropped so that a test counts only its own.
        auto token = CloudService::Token(kAccount, kPassword);
        EXPECT_TRUE(Await(token));
        server->ClearRequests();
        log.Clear();
        return token.IsCompletedSuccessfully() ? token.Result().AccessToken : std::string();
    }

    template <class T>
    static std::string ErrorText(const platform::async::Task<T>& task) {
        if (!task.Error()) return "(no error)";
        try {
            // An exception_ptr can only be inspected by throwing it again and catching it.
            std::rethrow_exception(task.Error());
        } catch (const std::exception& error) {
            return error.what();
        }
    }

    // E comes first because it cannot be deduced: callers name it and leave T to the argument.
    // Types derived from E match too.
    template <class E, class T>
    static bool FailedWith(const platform::async::Task<T>& task) {
        if (!task.Error()) return false;
        try {
            std::rethrow_exception(task.Error());
        } catch (const E&) {
            return true;
        } catch (...) {
            return false;
        }
    }
};

// A parent signed in on the zh-CN domain with a named book: the models a cloud flow runs on.
class SignedInCloudTest : public CloudTest {
  protected:
    using CloudModel = zorp::Project::Model::CloudModel;
    using LockModel = zorp::Project::Model::LockModel;
    using ProjectModel = zorp::Project::Model::ProjectModel;
    using UserModel = zorp::Project::Model::UserModel;

    void SignIn(const std::string& book) {
        // Set before the models are made, because the CloudModel constructor picks the domain from
        // the user's stored language.
        platform::engine::Preferences::SetString(UserModel::DEFAULT_LANGUAGE_KEY, "zh-CN");
        project = std::make_unique<ProjectModel>(ProjectModel::Settings{});
        // The lock needs the user and the user needs the lock. The Lazy breaks that circle, but
        // must not be resolved until the user below exists.
        lock = std::make_unique<LockModel>(
            bus, LockModel::Settings{},
            platform::di::Lazy<UserModel>([this]() -> UserModel& { return *user; }));
        user = std::make_unique<UserModel>(*project, *lock);
        user->SetUserAccount(kAccount);
        user->SetUserPassword(kPassword);
        user->SetBookName(book);
        model = std::make_unique<CloudModel>(*user);
    }

    // Members are destroyed in reverse order, so the cloud model goes before the user it was made
    // from, and the bus goes last.
    platform::di::SignalBus bus;
    std::unique_ptr<ProjectModel> project;
    std::unique_ptr<LockModel> lock;
    std::unique_ptr<UserModel> user;
    std::unique_ptr<CloudModel> model;
};

}  // namespace cloudtest
