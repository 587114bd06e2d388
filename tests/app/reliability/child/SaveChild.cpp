// Runs every saver of the app once, as the app would at one start, and can be killed part-way:
//   reliability-save-child DATA_DIR GENERATION save
//   reliability-save-child DATA_DIR GENERATION kill-at-write K SEED   (SIGKILL inside the K-th write)
//   reliability-save-child DATA_DIR GENERATION kill-after MICROSECONDS
// First it checks what the last run left as the app's next start would: the preferences read and
// the sealed password opens with the store's key. Exit 0 when all saves finished (it prints
// "writes N micros M"), 3 when the start found damage, 4 when a save reported a failure.
//   reliability-save-child serve
// reads such runs from stdin, one a line ("OUT\tERR\tDATA_DIR\tGENERATION\tMODE[\tARGS]"), runs each
// in a process forked from this one (a fresh start without loading the program again), and answers
// "killed" or "exit N" on stdout. It touches none of the app's state itself, so each run starts clean.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/engine/Application.h"
#include "platform/engine/AtomicFile.h"
#include "platform/engine/Log.h"
#include "platform/engine/Preferences.h"
#include "platform/services/SecureStore.h"
#include "tests/app/reliability/Savers.h"

namespace {

using platform::engine::Log;

// Writes are cut into pieces of at most this size, so a kill can land inside a file.
constexpr std::size_t kPiece = 4096;

std::atomic<long> g_writes{0};
long g_killAt = -1;
unsigned g_seed = 0;

ssize_t PieceWrite(int fd, const void* data, std::size_t size) {
    std::size_t n = size < kPiece ? size : kPiece;
    if (++g_writes == g_killAt) {
        // Part of this piece reaches the file, then the process dies mid-write.
        n = n * (g_seed % 100) / 100;
        if (n > 0 && ::write(fd, data, n) < 0) std::_Exit(6);
        ::kill(::getpid(), SIGKILL);
    }
    return ::write(fd, data, n);
}

int StartCheck() {
    using platform::engine::Preferences;
    Log::Capture capture;
    const int generation = Preferences::GetInt(reliability::kGenerationKey, 0);
    for (const auto& entry : capture.Entries()) {
        if (entry.level == platform::engine::LogLevel::Error) {
            std::fprintf(stderr, "start: %s\n", entry.message.c_str());
            return 3;
        }
    }
    if (generation == 0) return 0;  // nothing saved yet
    const auto secret =
        platform::services::SecureStore::Open(Preferences::GetString(reliability::kPasswordKey));
    if (!secret || *secret != reliability::Secret(generation)) {
        std::fprintf(stderr, "start: the stored password of generation %d does not open\n", generation);
        return 3;
    }
    return 0;
}

// One run; `args` are DATA_DIR GENERATION MODE [ARGS].
int RunOnce(const std::vector<std::string>& args) {
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: reliability-save-child DATA_DIR GENERATION MODE [ARGS] | serve\n");
        return 2;
    }
    Log::SetEcho(false);
    platform::engine::Application::SetPersistentDataPath(args[0]);
    const int generation = std::atoi(args[1].c_str());
    const std::string& mode = args[2];
    if (const int damaged = StartCheck(); damaged != 0) return damaged;

    platform::engine::AtomicFile::SetWriteFunction(PieceWrite);
    if (mode == "kill-at-write" && args.size() == 5) {
        g_killAt = std::atol(args[3].c_str());
        g_seed = static_cast<unsigned>(std::atol(args[4].c_str()));
    } else if (mode == "kill-after" && args.size() == 4) {
        const auto delay = std::chrono::microseconds(std::atol(args[3].c_str()));
        std::thread([delay] {
            std::this_thread::sleep_for(delay);
            ::kill(::getpid(), SIGKILL);
        }).detach();
    } else if (mode != "save") {
        std::fprintf(stderr, "reliability-save-child: unknown mode %s\n", mode.c_str());
        return 2;
    }
    const auto start = std::chrono::steady_clock::now();
    for (const reliability::Saver& saver : reliability::Savers()) {
        if (const std::string failure = saver.save(generation); !failure.empty()) {
            std::fprintf(stderr, "%s: %s\n", saver.name.c_str(), failure.c_str());
            return 4;
        }
    }
    const auto micros =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start)
            .count();
    std::printf("writes %ld micros %lld\n", g_writes.load(), static_cast<long long>(micros));
    return 0;
}

void RedirectTo(int fd, const std::string& path) {
    const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (file < 0 || ::dup2(file, fd) < 0) std::_Exit(7);
    ::close(file);
}

int Serve() {
    std::string line;
    while (std::getline(std::cin, line)) {
        std::vector<std::string> fields;
        std::stringstream in(line);
        for (std::string field; std::getline(in, field, '\t');) fields.push_back(field);
        if (fields.size() < 2) return 2;
        std::fflush(stdout);
        const pid_t pid = ::fork();
        if (pid < 0) return 1;
        if (pid == 0) {
            RedirectTo(1, fields[0]);
            RedirectTo(2, fields[1]);
            const int code = RunOnce({fields.begin() + 2, fields.end()});
            std::fflush(stdout);
            std::fflush(stderr);
            std::_Exit(code);  // as a kill would: no clean-up that a real stop could not count on
        }
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) {
            std::printf("killed\n");
        } else {
            std::printf("exit %d\n", WIFEXITED(status) ? WEXITSTATUS(status) : -1);
        }
        std::fflush(stdout);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::string(argv[1]) == "serve") return Serve();
    const int code = RunOnce({argv + 1, argv + argc});
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(code);
}
