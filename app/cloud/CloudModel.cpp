/*
 * Runs the cloud login and the upload of the stored book files as coroutines over CloudService,
 * and turns their outcomes into stream events. Login and Upload both fetch a token, pass it to
 * AutoLogin and then make their own requests; errors of these requests are caught into a local and
 * reported after the try block. Upload gathers its files first, starts one send per file and lets
 * ParallelUploadFiles count them. The folder kept in unfinished_ links one upload to the next.
 * After an await a flow tests a weak pointer to life_ before touching the model, which may be
 * gone.
 */
#include "app/cloud/CloudModel.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <exception>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <system_error>

#include "app/core/UserModel.h"
#include "app/helpers/FileHelper.h"
#include "platform/async/RunOnThreadPool.h"
#include "platform/async/TimeoutException.h"
#include "platform/async/WhenAny.h"
#include "platform/di/TypeName.h"
#include "platform/engine/Log.h"
#include "platform/rx/Observable.h"

namespace zorp::Project::Model {

namespace fs = std::filesystem;
using platform::async::CancellationTokenSource;
using platform::async::Task;
using platform::engine::Log;
using platform::rx::Observable;
using platform::rx::Subject;
using platform::rx::Unit;
using ResponseData = CloudModel::CloudService::ResponseData;

// The header only forward-declares this struct, so the subjects stay out of reach of callers, who
// get them as observables through the On... methods.
struct CloudModel::Streams {
    Subject<CloudService::UserData> loginSuccess;
    Subject<LoginMessage> loginFailure;
    Subject<Unit> login;
    Subject<Unit> logout;
    Subject<std::string> uploadSuccess;
    Subject<std::string> uploadFailure;
    Subject<float> progress;
    Subject<Count> count;
};

namespace {

// The kind and the message of an error, as one log entry.
std::string FullText(const std::exception_ptr& error) {
    // Rethrowing is the way to get at the object behind an exception_ptr; the catch by reference
    // keeps the dynamic type, so typeid names the real class.
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return platform::di::TypeName(typeid(e)) + ": " + e.what();
    } catch (...) {
        return "unknown error";
    }
}

// True only for an error answer of the app API. A RequestError gives false even with a 4xx status,
// so this is narrower than what FailureOf reports as BadCredentials.
bool IsRefusal(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const CloudModel::CloudService::EnvelopeError&) {
        return true;
    } catch (...) {
        return false;
    }
}

// A member of an answer's data read as text: a string without its quotes, anything else as JSON.
std::string MemberText(const nlohmann::json& data, const char* name) {
    // An answer without data leaves a null value here, which is no object and so ends in this
    // error too.
    if (!data.is_object())
        throw std::runtime_error(std::string("the answer has no data with \"") + name + "\"");
    auto it = data.find(name);
    if (it == data.end() || it->is_null()) {
        throw std::runtime_error(std::string("the answer's data has no \"") + name + "\"");
    }
    return it->is_string() ? it->get<std::string>() : it->dump();
}

// Regular files of `folder` with exactly this extension, in the file system's order. A missing
// folder is an error.
std::vector<fs::path> List(const fs::path& folder, const std::string& extension) {
    std::vector<fs::path> paths;
    for (const auto& entry : fs::directory_iterator(folder)) {
        // The comparison is case-sensitive, so "page-1.JPG" is left out of a search for ".jpg".
        if (entry.is_regular_file() && entry.path().extension() == extension) paths.push_back(entry.path());
    }
    return paths;
}

CloudModel::Bytes ReadAll(const fs::path& path) {
    // Opening at the end makes tellg return the file's length, which sizes the buffer before the
    // single read.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) throw std::system_error(errno, std::generic_category(), "cannot open " + path.string());
    const std::streamoff length = in.tellg();
    if (length < 0) throw std::runtime_error("cannot size " + path.string());
    CloudModel::Bytes bytes(static_cast<std::size_t>(length));
    in.seekg(0);
    // An empty file skips the read and comes back as an empty buffer; a file that got shorter
    // since it was measured fails the read and throws.
    if (!bytes.empty() && !in.read(reinterpret_cast<char*>(bytes.data()), length)) {
        throw std::runtime_error("cannot read " + path.string());
    }
    return bytes;
}

}  // namespace

const char* CloudModel::ToString(LoginMessage message) {
    switch (message) {
        case LoginMessage::None:
            return "None";
        case LoginMessage::Unconnected:
            return "Unconnected";
        case LoginMessage::BadCredentials:
            return "BadCredentials";
        case LoginMessage::Timeout:
            return "Timeout";
        case LoginMessage::Unknown:
            return "Unknown";
    }
    // Reached only by a value cast to the enum from outside its members.
    return "Unknown";
}

CloudModel::CloudModel(UserModel& userModel)
    : streams_(std::make_unique<Streams>()), userModel_(userModel), life_(std::make_shared<char>()) {
    const std::string language = userModel_.DefaultLanguage();
    try {
        CloudService::SetDomainByLanguage(language);
    } catch (const std::invalid_argument&) {
        // One odd stored code must not take the whole project context down with it.
        const auto& domains = CloudService::Domains();
        // Domains() gives an empty table when the settings could not be read, and front() on an
        // empty vector is undefined, so this test must come first.
        if (domains.empty()) {
            Log::Error("CloudModel: there is no cloud domain; cloud requests will fail");
        } else {
            Log::Warning("CloudModel: no cloud domain for the language code \"" + language + "\"; using \"" +
                         domains.front().Language + "\"");
            CloudService::SetDomainByLanguage(domains.front().Language);
        }
    }
    Log::Info(CloudService::CurrentDomain().ToString());
}

// Defined here because unique_ptr needs the complete Streams to delete it. life_ is declared last
// and therefore destroyed first, so the flows' weak pointers have expired before the streams go.
CloudModel::~CloudModel() = default;

Observable<Unit> CloudModel::OnLogin() const {
    return streams_->login.AsObservable();
}
Observable<CloudModel::CloudService::UserData> CloudModel::OnLoginSuccess() const {
    return streams_->loginSuccess.AsObservable();
}
Observable<CloudModel::LoginMessage> CloudModel::OnLoginFailure() const {
    return streams_->loginFailure.AsObservable();
}
Observable<Unit> CloudModel::OnLogout() const {
    return streams_->logout.AsObservable();
}
Observable<std::string> CloudModel::OnUploadSuccess() const {
    return streams_->uploadSuccess.AsObservable();
}
Observable<std::string> CloudModel::OnUploadFailure() const {
    return streams_->uploadFailure.AsObservable();
}
Observable<float> CloudModel::OnProgress() const {
    return streams_->progress.AsObservable();
}
Observable<CloudModel::Count> CloudModel::OnCount() const {
    return streams_->count.AsObservable();
}

void CloudModel::ProgressHandler(float progress) {
    streams_->progress.OnNext(progress);
}

CloudModel::CloudService::Progress CloudModel::Receiver() {
    // The callback holds a raw this, and a request can still be reporting after the model is
    // destroyed. The weak pointer turns such late reports into no-ops without keeping the model
    // alive.
    const std::weak_ptr<char> life = life_;
    return [this, life](float progress) {
        if (!life.expired()) ProgressHandler(progress);
    };
}

// Only a refusal by the server (an HTTP 4xx, or an app-API error answer) is BadCredentials. A
// request that got no HTTP status never reached the server's judgement: Unconnected. A server
// error or an answer that cannot be read says nothing about the account: Unknown.
CloudModel::LoginMessage CloudModel::FailureOf(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const CloudService::RequestError& request) {
        // For example 401 gives BadCredentials, 503 gives Unknown and 0 gives Unconnected. A
        // timeout has no case of its own here; Login sorts it out before calling this.
        if (request.Status() >= 400 && request.Status() < 500) return LoginMessage::BadCredentials;
        if (request.Status() >= 500) return LoginMessage::Unknown;
        return LoginMessage::Unconnected;
    } catch (const CloudService::EnvelopeError&) {
        return LoginMessage::BadCredentials;
    } catch (...) {
        return LoginMessage::Unknown;
    }
}

Task<void> CloudModel::Login() {
    const std::weak_ptr<char> life = life_;
    // Fires before the first await, so subscribers hear of the login before any request has
    // started.
    streams_->login.OnNext(Unit{});
    const CloudService::Progress receiver = Receiver();

    CloudService::UserData user;
    bool timedOut = false;
    std::exception_ptr error;
    try {
        // The settings are read inside the try, so an error there also leaves as a login failure
        // event.
        const std::string account = userModel_.UserAccount();
        const std::string password = userModel_.UserPassword();
        const CloudService::TokenData token = co_await CloudService::Token(account, password, receiver);
        if (life.expired()) co_return;
        tokenData_ = token;
        // The answer's data is not used. The await matters because an error answer throws and ends
        // the login here, before the user record is requested.
        co_await CloudService::AutoLogin(token.AccessToken, token.RefreshToken, receiver);
        if (life.expired()) co_return;
        const std::string product = userModel_.ProductNumber();
        const ResponseData answer =
            co_await CloudService::GetUser(token.AccessToken, token.RefreshToken, product, receiver);
        if (life.expired()) co_return;
        // An answer without data holds null, which FromJson refuses; the login then ends as
        // Unknown.
        user = CloudService::UserData::FromJson(answer.Data);
    } catch (const platform::async::TimeoutException&) {
        timedOut = true;
    } catch (...) {
        error = std::current_exception();
    }
    // A failed await jumps to the catch and past the checks in the try block, so the model's life
    // must be tested again before the streams are used.
    if (life.expired()) co_return;

    if (timedOut) {
        streams_->loginFailure.OnNext(LoginMessage::Timeout);
    } else if (error) {
        Log::Error(FullText(error));
        streams_->loginFailure.OnNext(FailureOf(error));
    } else {
        streams_->loginSuccess.OnNext(user);
    }
}

void CloudModel::Logout() {
    // Cleared before the event, so a subscriber that reads the settings finds them already reset.
    userModel_.Clear();
    streams_->logout.OnNext(Unit{});
}

Task<void> CloudModel::Upload() {
    const std::weak_ptr<char> life = life_;
    const CancellationTokenSource source;
    const CloudService::Progress receiver = Receiver();
    FileMap files = co_await GetUploadFiles(source);  // its errors end this task as they are
    if (life.expired()) co_return;

    std::string url;
    std::exception_ptr error;
    bool kept = false;  // the folder came from an upload that did not finish
    // Account and product are taken once, so the comparison with unfinished_, the record made of
    // it and the requests agree even if the settings change during an await.
    const std::string account = userModel_.UserAccount();
    const std::string product = userModel_.ProductNumber();
    try {
        const std::string password = userModel_.UserPassword();
        const CloudService::TokenData token = co_await CloudService::Token(account, password);
        if (life.expired()) co_return;
        tokenData_ = token;
        const std::string& access = token.AccessToken;
        const std::string& refresh = token.RefreshToken;
        co_await CloudService::AutoLogin(access, refresh);
        if (life.expired()) co_return;

        std::string folder;
        // Both must match: a folder made for another account or product is not reused, and the new
        // record then replaces the old one.
        if (unfinished_ && unfinished_->account == account && unfinished_->product == product) {
            folder = unfinished_->folder;
            kept = true;
            Log::Info("folderName: " + folder + " (again, after an upload that did not finish)");
        } else {
            const ResponseData created = co_await CloudService::CreateFolder(access, refresh, product);
            if (life.expired()) co_return;
            folder = MemberText(created.Data, "folderName");
            Log::Info("folderName: " + folder);
            // Recorded before the first send, so a failure in any later step leaves the folder for
            // the next attempt.
            unfinished_ = Unfinished{account, product, folder};
        }

        // Every send starts now; all files are in flight together.
        std::vector<std::string> keys;
        std::vector<Task<ResponseData>> sends;
        keys.reserve(files.size());
        sends.reserve(files.size());
        for (auto& [key, bytes] : files) {
            // The key is copied because the publish request lists the names later, while the bytes
            // are moved into the send. The empty progress argument keeps single files silent;
            // ParallelUploadFiles reports for the whole batch.
            keys.push_back(key);
            sends.push_back(
                CloudService::UpdateFile(access, refresh, folder, key, std::move(bytes), {}, source.Token()));
        }
        files.clear();
        co_await ParallelUploadFiles(sends, receiver);
        if (life.expired()) co_return;

        const std::string title = userModel_.BookName();
        const ResponseData published =
            co_await CloudService::PublishWork(access, refresh, product, folder, title, keys);
        if (life.expired()) co_return;
        // A publish answer without a URL throws before the reset below, so the folder stays
        // recorded and the next upload publishes into it again.
        url = MemberText(published.Data, "url");
        unfinished_.reset();
    } catch (...) {
        error = std::current_exception();
    }
    if (life.expired()) co_return;

    if (error) {
        // A kept folder may be what the server refused; once dropped, the next upload starts afresh.
        if (kept && IsRefusal(error)) unfinished_.reset();
        Log::Error(FullText(error));
        source.Cancel();  // aborts every send still running
        streams_->uploadFailure.OnNext(platform::engine::DescribeException(error));
        co_return;
    }
    Log::Info("url: " + url);
    streams_->uploadSuccess.OnNext(url);
}

Task<CloudModel::FileMap> CloudModel::GetUploadFiles(CancellationTokenSource source) {
    const std::weak_ptr<char> life = life_;
    const fs::path data = Helper::FileHelper::DataFolder();
    std::vector<fs::path> paths = List(data / Helper::FileHelper::PictureFolder, ".jpg");
    const std::vector<fs::path> records = List(data / Helper::FileHelper::RecordFolder, ".mp3");
    paths.insert(paths.end(), records.begin(), records.end());

    FileMap files;
    for (const fs::path& path : paths) {
        Log::Info(path.string());
        // The lambda owns a copy of the path because it runs on a pool thread, apart from this
        // coroutine's loop variable.
        const auto read = [path] { return ReadAll(path); };
        Bytes bytes = co_await platform::async::RunOnThreadPool(read, source.Token());
        // The empty map is only a placeholder; Upload makes its own life check before using the
        // result.
        if (life.expired()) co_return FileMap{};
        Log::Info("size: " + std::to_string(bytes.size()));
        std::string key = FixFileName(path.string());
        // Leading zeros vanish in the key, so "page-7.jpg" and "page-07.jpg" in one folder collide
        // and one would overwrite the other in the cloud. "page-7.mp3" keeps its extension and
        // does not collide with the picture.
        const bool taken =
            std::any_of(files.begin(), files.end(), [&](const auto& entry) { return entry.first == key; });
        if (taken)
            throw std::invalid_argument("two files give the upload name " + key + ": " + path.string());
        files.emplace_back(std::move(key), std::move(bytes));
    }
    // Fires once everything has been read, so the total is final; without any files it is (0, 0).
    streams_->count.OnNext(Count{0, static_cast<std::int32_t>(files.size())});
    co_return files;
}

std::string CloudModel::FixFileName(const std::string& path) {
    const fs::path file(path);
    // Only the stem is searched, so digits in folder names or in the extension (the 3 of ".mp3")
    // cannot be taken for the page number.
    const std::string name = file.stem().string();
    const std::string extension = file.extension().string();
    const auto first = std::find_if(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (first == name.end()) throw std::invalid_argument("no page number in the file name " + path);
    // The number ends at the first non-digit: "page-12-3.jpg" gives 12, and the 3 is ignored.
    const auto last = std::find_if(first, name.end(), [](char c) { return c < '0' || c > '9'; });
    std::int32_t number = 0;
    const char* begin = name.data() + (first - name.begin());
    const char* end = name.data() + (last - name.begin());
    const auto [stop, status] = std::from_chars(begin, end, number);
    // No sign can occur among the digits, so the failure left is overflow: 2147483647 passes and
    // 2147483648 throws.
    if (status != std::errc() || stop != end) {
        throw std::invalid_argument("the page number of " + path + " is out of range");
    }
    return "page-" + std::to_string(number) + extension;
}

Task<void> CloudModel::ParallelUploadFiles(std::vector<Task<ResponseData>> tasks,
                                           CloudService::Progress progress) {
    const std::weak_ptr<char> life = life_;
    std::int32_t done = 0;
    const auto total = static_cast<std::int32_t>(tasks.size());
    // With no tasks the loop is skipped, so there is no event and no division by a zero total.
    while (!tasks.empty()) {
        const std::size_t i = co_await platform::async::WhenAny(tasks);
        if (life.expired()) co_return;
        // Result() throws the error of a failed send, which leaves this loop with the other sends
        // still running; Upload cancels them through its token source.
        const ResponseData result = tasks[i].Result();
        // The index is the position among the sends still waiting, not in the original list,
        // because finished ones are erased. Msg holds the request's URL, put there by
        // AnalyzeResponseData.
        Log::Info(std::to_string(i) + " : " + result.Err + " : " + result.Msg);
        tasks.erase(tasks.begin() + static_cast<std::ptrdiff_t>(i));
        ++done;
        streams_->count.OnNext(Count{done, total});
        // Single precision, nearest whole number, a half to the even neighbour.
        const float percent = std::nearbyint(static_cast<float>(done) * 100.0f / static_cast<float>(total));
        // With 8 files the first makes 12.5, reported as 12, and the third makes 37.5, reported as
        // 38.
        if (progress) progress(percent);
        Log::Info(std::to_string(done) + " / " + std::to_string(total) + " ... " +
                  std::to_string(static_cast<int>(percent)) + "%");
    }
}

Task<void> CloudModel::SequentialUploadFiles(std::vector<Task<ResponseData>> tasks) {
    const std::weak_ptr<char> life = life_;
    std::int32_t done = 0;
    const auto total = static_cast<std::int32_t>(tasks.size());
    // A later task that ends early is counted only when its turn comes, so the count can lag
    // behind the real state.
    for (const auto& task : tasks) {
        const ResponseData result = co_await task;
        if (life.expired()) co_return;
        Log::Info(result.ToString());
        ++done;
        streams_->count.OnNext(Count{done, total});
    }
}

}  // namespace zorp::Project::Model
