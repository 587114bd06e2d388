// Every saver of the app, killed with SIGKILL at random moments: after each kill the next start
// must find each file as it was before the save or as the save made it, and open the store.
// STARORCHARD_KILL_RUNS sets the number of kills (300 by default), STARORCHARD_KILL_SEED the seed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "platform/engine/Preferences.h"
#include "platform/services/SecureStore.h"
#include "tests/app/reliability/Savers.h"
#include "tests/support/FrameDriver.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Files = std::map<std::string, std::optional<std::string>>;

constexpr int kVariants = 4;     // generations cycle through these, each unlike the last
constexpr int kFreshEvery = 25;  // runs from an empty folder, so first saves are killed too
const std::string kPrefs = platform::engine::Preferences::kFileName;
const std::string kKey = platform::services::SecureStore::kKeyFileName;

long FromEnvironment(const char* name, long fallback) {
    const char* text = std::getenv(name);
    return text != nullptr && *text != '\0' ? std::atol(text) : fallback;
}

std::vector<std::string> AllFiles() {
    std::vector<std::string> files;
    for (const auto& saver : reliability::Savers())
        files.insert(files.end(), saver.files.begin(), saver.files.end());
    return files;
}

Files Snapshot(const fs::path& folder) {
    Files files;
    for (const std::string& file : AllFiles()) files[file] = reliability::ReadFile(folder / file);
    return files;
}

std::vector<fs::path> LeftOverTemporaries(const fs::path& folder) {
    std::vector<fs::path> found;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(folder, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (it->is_regular_file() && name.starts_with(".") && name.ends_with(".tmp"))
            found.push_back(it->path());
    }
    return found;
}

struct Child {
    bool killed = false;
    int code = -1;
    std::string out, err;
};

// The child program in its serving mode: each run is a process forked from it, so that hundreds of
// runs cost no program loads.
class Children {
  public:
    explicit Children(fs::path scratch) : scratch_(std::move(scratch)) {
        int toChild[2], fromChild[2];
        if (::pipe(toChild) != 0 || ::pipe(fromChild) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, toChild[0], 0);
        posix_spawn_file_actions_adddup2(&actions, fromChild[1], 1);
        posix_spawn_file_actions_addclose(&actions, toChild[1]);
        posix_spawn_file_actions_addclose(&actions, fromChild[0]);
        std::string program = SAVE_CHILD_BIN, mode = "serve";
        char* argv[] = {program.data(), mode.data(), nullptr};
        const int spawned = posix_spawn(&pid_, argv[0], &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(toChild[0]);
        ::close(fromChild[1]);
        if (spawned != 0) {
            ::close(toChild[1]);
            ::close(fromChild[0]);
            pid_ = 0;
            return;
        }
        requests_ = ::fdopen(toChild[1], "w");
        answers_ = ::fdopen(fromChild[0], "r");
    }
    ~Children() {
        if (requests_ != nullptr) std::fclose(requests_);  // the server ends at the end of its input
        if (answers_ != nullptr) std::fclose(answers_);
        if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
    }
    Children(const Children&) = delete;
    Children& operator=(const Children&) = delete;

    Child Run(const std::vector<std::string>& arguments) {
        Child child;
        const fs::path out = scratch_ / "child.out", err = scratch_ / "child.err";
        std::string line = out.string() + "\t" + err.string();
        for (const std::string& a : arguments) line += "\t" + a;
        char answer[64] = {};
        if (requests_ == nullptr || std::fprintf(requests_, "%s\n", line.c_str()) < 0 ||
            std::fflush(requests_) != 0 || std::fgets(answer, sizeof answer, answers_) == nullptr) {
            child.err = "the child program is not running";
            return child;
        }
        const std::string text = answer;
        child.killed = text == "killed\n";
        if (text.starts_with("exit ")) child.code = std::atoi(text.c_str() + 5);
        child.out = reliability::ReadFile(out).value_or("");
        child.err = reliability::ReadFile(err).value_or("");
        return child;
    }

  private:
    fs::path scratch_;
    pid_t pid_ = 0;
    FILE* requests_ = nullptr;
    FILE* answers_ = nullptr;
};

// What a whole save of one generation writes, made in a folder of its own.
struct Reference {
    Files files;
    long writes = 0;
    long micros = 0;
};

// The save of generation g as the preferences file holds it; the sealed password differs from
// run to run (a fresh nonce), and the next start checks that it opens.
bool IsPreferencesOf(const std::string& text, int g) {
    const auto json = nlohmann::json::parse(text, nullptr, false);
    return json.is_object() && json.value(reliability::kGenerationKey, 0) == g &&
           json.value("BookNameKey", std::string()) == "book-" + std::to_string(g) &&
           !json.value(reliability::kPasswordKey, std::string()).empty();
}

// A kill loses nothing that reached the page cache, so the runs need no disk under them: memory
// (/dev/shm) keeps them fast where the disk is busy. STARORCHARD_KILL_DIR picks another place.
class ScratchFolder {
  public:
    ScratchFolder() {
        const char* chosen = std::getenv("STARORCHARD_KILL_DIR");
        fs::path base = chosen != nullptr && *chosen != '\0' ? fs::path(chosen) : fs::path("/dev/shm");
        if (::access(base.c_str(), W_OK) != 0) base = fs::temp_directory_path();
        path_ = base / ("starorchard-kill-" + std::to_string(::getpid()));
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    ~ScratchFolder() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const fs::path& Path() const { return path_; }

  private:
    fs::path path_;
};

class KillAtWriteTest : public testsupport::FrameTest {
  protected:
    ScratchFolder scratch_;
};

TEST_F(KillAtWriteTest, EveryFileIsTheOldOrTheNewOneAfterAKillAtAnyMomentAndTheStoreOpens) {
    const long runs = FromEnvironment("STARORCHARD_KILL_RUNS", 300);
    const long seed = FromEnvironment("STARORCHARD_KILL_SEED", 16);
    std::mt19937 random(static_cast<std::mt19937::result_type>(seed));

    Children children(scratch_.Path());
    std::map<int, Reference> references;
    for (int g = 1; g <= kVariants; ++g) {
        const fs::path folder = scratch_.Path() / ("reference-" + std::to_string(g));
        fs::create_directories(folder);
        const Child child = children.Run({folder.string(), std::to_string(g), "save"});
        ASSERT_EQ(child.code, 0) << child.err;
        Reference& r = references[g];
        std::istringstream(child.out.substr(child.out.find("writes") + 6)) >> r.writes;
        r.micros = std::atol(child.out.substr(child.out.find("micros") + 6).c_str());
        ASSERT_GT(r.writes, 0) << child.out;
        r.files = Snapshot(folder);
        for (const auto& [file, bytes] : r.files) ASSERT_TRUE(bytes && !bytes->empty()) << file;
    }

    // Delays up to the quickest whole save, so that most land inside one.
    long quickest = references[1].micros;
    for (const auto& [g, r] : references) quickest = std::min(quickest, r.micros);
    const fs::path data = scratch_.Path() / "data";
    long killed = 0, finished = 0, checked = 0, lost = 0, leftOvers = 0, fresh = 0;
    for (long run = 0; run < runs; ++run) {
        if (run % kFreshEvery == 0) {
            fs::remove_all(data);
            fs::create_directories(data);
            ++fresh;
        }
        const int g = static_cast<int>(run % kVariants) + 1;
        const Reference& reference = references[g];
        const Files before = Snapshot(data);
        std::vector<std::string> arguments{data.string(), std::to_string(g)};
        if (run % 2 == 0) {
            const long at = std::uniform_int_distribution<long>(1, reference.writes)(random);
            arguments.insert(arguments.end(),
                             {"kill-at-write", std::to_string(at), std::to_string(random() % 100)});
        } else {
            const long after = std::uniform_int_distribution<long>(0, quickest)(random);
            arguments.insert(arguments.end(), {"kill-after", std::to_string(after)});
        }
        const Child child = children.Run(arguments);
        // The child checks what the last kill left before it saves anything.
        ASSERT_TRUE(child.killed || child.code == 0)
            << "run " << run << ": exit " << child.code << ": " << child.err;
        (child.killed ? killed : finished) += 1;

        const Files after = Snapshot(data);
        for (const auto& [file, now] : after) {
            ++checked;
            const auto& old = before.at(file);
            bool kept = now == old;
            if (!kept && now && !now->empty()) {
                if (file == kPrefs) {
                    kept = IsPreferencesOf(*now, g);
                } else if (file == kKey) {
                    kept = !old && now->size() == 32;
                } else {
                    kept = now == reference.files.at(file);
                }
            }
            if (!kept) {
                ++lost;
                ADD_FAILURE() << "run " << run << " (" << arguments[2] << " " << arguments[3] << "): " << file
                              << " is neither the old file nor the new one (" << (now ? now->size() : 0)
                              << " bytes)";
            }
        }
        leftOvers += static_cast<long>(LeftOverTemporaries(data).size());
    }

    // The start after the last kill, and a whole save over whatever it left.
    const Child last = children.Run({data.string(), "1", "save"});
    EXPECT_EQ(last.code, 0) << last.err;
    const Files saved = Snapshot(data);
    for (const auto& [file, bytes] : saved) {
        if (file == kPrefs) {
            EXPECT_TRUE(bytes && IsPreferencesOf(*bytes, 1));
        } else if (file != kKey) {
            EXPECT_EQ(bytes, references[1].files.at(file)) << file;
        }
    }
    EXPECT_EQ(LeftOverTemporaries(data), std::vector<fs::path>{}) << "a whole save clears what kills left";
    EXPECT_EQ(lost, 0);
    std::printf(
        "kills: %ld runs (%ld killed, %ld finished first, %ld from an empty folder), %ld files checked, "
        "%ld lost; %ld temporary files seen after kills, none after a whole save\n",
        runs, killed, finished, fresh, checked, lost, leftOvers);
}

}  // namespace
