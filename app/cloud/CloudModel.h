#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/cloud/CloudService.h"
#include "platform/async/CancellationTokenSource.h"
#include "platform/async/Task.h"
#include "platform/di/Inject.h"
#include "platform/rx/Observable.h"

namespace zorp::Project::Model {

class UserModel;

// The cloud account and the upload of the child's book, for the whole run. Every outcome leaves
// as an event on one of the streams; Login never fails towards its caller, Upload only while it
// gathers the stored page files. The streams replay nothing and never complete. Events are
// emitted on the main thread. Passwords and tokens are never logged.
class CloudModel {
  public:
    using CloudService = zorp::project::service::CloudService;
    using Bytes = CloudService::Bytes;
    // Upload name ("page-3.jpg") -> whole file content, in insertion order.
    using FileMap = std::vector<std::pair<std::string, Bytes>>;
    using Count = std::pair<std::int32_t, std::int32_t>;  // files done, files total

    enum class LoginMessage : std::int32_t {
        None = 0,
        Unconnected = 1,
        BadCredentials = 2,
        Timeout = 3,
        Unknown = 4
    };
    // The member's name, as the account panel shows it: "BadCredentials", "Timeout", ...
    static const char* ToString(LoginMessage message);

    using Inject = platform::di::Ctor<UserModel&>;
    // Selects the cloud domain of the stored language code for the whole run. A code that matches
    // no domain falls back to the table's first row with a warning rather than failing the
    // project context.
    explicit CloudModel(UserModel& userModel);
    CloudModel(const CloudModel&) = delete;
    CloudModel& operator=(const CloudModel&) = delete;
    ~CloudModel();

    platform::rx::Observable<platform::rx::Unit> OnLogin() const;
    platform::rx::Observable<CloudService::UserData> OnLoginSuccess() const;
    platform::rx::Observable<LoginMessage> OnLoginFailure() const;
    platform::rx::Observable<platform::rx::Unit> OnLogout() const;
    platform::rx::Observable<std::string> OnUploadSuccess() const;  // the published work's URL
    platform::rx::Observable<std::string> OnUploadFailure() const;  // the error's message
    // A login's request fractions 0..1, once per frame; an upload's whole percents 0..100 of files sent.
    platform::rx::Observable<float> OnProgress() const;
    // Upload: (0, total) once the files are gathered, then (done, total) after each file.
    platform::rx::Observable<Count> OnCount() const;

    // Token, automatic login and user record with the stored account and password. Ends in
    // OnLoginSuccess, or OnLoginFailure (logged) with Timeout (a request over its limit),
    // Unconnected (a request that got no HTTP status), BadCredentials (a refusal by the server:
    // HTTP 4xx or an app-API error answer) or Unknown (a server error, an unreadable answer, no
    // domain). Changes no stored setting.
    platform::async::Task<void> Login();
    // The failure a login's error reports.
    static LoginMessage FailureOf(const std::exception_ptr& error);
    // Clears the stored user settings, then fires OnLogout. Sends nothing.
    void Logout();
    // Sends every stored page picture and recording to a new cloud folder, all at once, and
    // publishes them as a work titled with the book name. Ends in OnUploadSuccess, or in one
    // OnUploadFailure with the sends still running aborted. The task fails only when gathering
    // the files fails, and then no event fires and nothing is sent.
    // An upload that failed after its folder was made leaves the folder to the next upload of the
    // same account and product: the files go there again (the server replaces them by name) and
    // the work is published once, even when the failure was a lost answer to a publish the server
    // had done. A refusal by the server (an app-API error answer) during an upload into a kept
    // folder drops it.
    platform::async::Task<void> Upload();

    void ProgressHandler(float progress);
    // Reads "Picture/*.jpg" then "Record/*.mp3" of the data folder, each file whole, off the main
    // thread; fires OnCount (0, n). Fails on a missing folder, an unreadable file, a name without
    // a page number or two files with one upload name.
    platform::async::Task<FileMap> GetUploadFiles(platform::async::CancellationTokenSource source);
    // "page-" + the first number in the file name (leading zeros dropped) + the extension:
    // ".../page-07.jpg" gives "page-7.jpg". std::invalid_argument without a number or beyond 32 bits.
    static std::string FixFileName(const std::string& path);
    // Takes the sends as they end (ties to the earliest in the list); after each fires OnCount and
    // reports the whole percent done to `progress`. Fails with the first failed send's error.
    platform::async::Task<void> ParallelUploadFiles(
        std::vector<platform::async::Task<CloudService::ResponseData>> tasks,
        CloudService::Progress progress);
    // The sends one after the other in list order; no progress.
    platform::async::Task<void> SequentialUploadFiles(
        std::vector<platform::async::Task<CloudService::ResponseData>> tasks);

  private:
    struct Streams;

    CloudService::Progress Receiver();

    std::unique_ptr<Streams> streams_;
    UserModel& userModel_;
    CloudService::TokenData tokenData_;
    // The folder of the last upload that failed after making it.
    struct Unfinished {
        std::string account;
        std::string product;
        std::string folder;
    };
    std::optional<Unfinished> unfinished_;
    // Ties running flows to this model: they stop at their next resumption once it is gone.
    std::shared_ptr<char> life_;
};

}  // namespace zorp::Project::Model
