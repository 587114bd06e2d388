/*
 * Encrypts secrets into Base64 text and opens them again with a key that is loaded from a file, or
 * created, on first need. Seal and Open both get the key from CurrentKey, which caches it together
 * with the path it belongs to, so a changed data folder leads to another key. The cached key and
 * path are shared state under one mutex. Each public operation that uses libsodium goes through
 * S() first, because that is where the library is initialised.
 */
#include "platform/services/SecureStore.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <span>
#include <stdexcept>
#include <vector>

#include "platform/engine/Application.h"
#include "platform/engine/AtomicFile.h"
#include "platform/engine/FrameLoop.h"
#include "platform/engine/Log.h"

namespace platform::services {
namespace {

namespace fs = std::filesystem;
using engine::Log;

using Key = std::array<unsigned char, crypto_secretbox_KEYBYTES>;

// `key` is meaningful only while `path` is non-empty, and both change under `mutex`. The mutex is
// not recursive, so code holding it must not call ForgetKey.
struct State {
    std::mutex mutex;
    std::string path;  // the key file `key` came from; empty when none is loaded
    Key key{};
};

State& S() {
    // If initialisation throws, the static stays unset and the next call tries again. The state is
    // never deleted, so it remains usable during program exit.
    static State* state = [] {
        if (sodium_init() < 0) throw std::runtime_error("SecureStore: libsodium could not be initialised");
        auto* created = new State();
        engine::FrameLoop::Get().OnReset([] { SecureStore::ForgetKey(); });
        return created;
    }();
    return *state;
}

std::string Errno() {
    return std::strerror(errno);
}

// Fills the whole buffer or returns false. A single read may deliver less than asked, say 20 of 32
// bytes, so the loop goes on from `done`. End of file before `size` bytes counts as failure.
bool ReadAll(int fd, unsigned char* out, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::read(fd, out + done, size - done);
        // A signal interrupted the call before any data came; this is no error, so try again.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

enum class ReadResult { Missing, Read, Unusable };

ReadResult ReadKey(const std::string& path, Key& key) {
    // O_NOFOLLOW refuses a symbolic link as the last path component, which ends up as Unusable
    // rather than Missing. O_CLOEXEC keeps the descriptor out of programs started by exec.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) return ReadResult::Missing;
        Log::Error("SecureStore: the key file '" + path + "' cannot be opened: " + Errno());
        return ReadResult::Unusable;
    }
    struct stat info {};
    // The checks run on the open descriptor, not the path, so they describe the very file being
    // read. A size other than the key's is rejected before any read.
    bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
              info.st_size == static_cast<off_t>(key.size()) && ReadAll(fd, key.data(), key.size());
    if (ok && (info.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
        Log::Warning("SecureStore: the key file '" + path + "' was open to others; it is now owner-only");
        ok = ::fchmod(fd, S_IRUSR | S_IWUSR) == 0;
    }
    ::close(fd);
    if (!ok) Log::Error("SecureStore: the key file '" + path + "' is not a usable key");
    return ok ? ReadResult::Read : ReadResult::Unusable;
}

// A new random key, placed whole or not at all, and never over an existing key file. False when
// it could not be written; `key` then holds the new key anyway.
bool CreateKey(const std::string& path, Key& key, bool& lostRace) {
    randombytes_buf(key.data(), key.size());
    lostRace = false;
    std::error_code ec;
    const fs::path target(path);
    fs::create_directories(target.parent_path(), ec);
    engine::AtomicFile::Options options;
    // With replacement off, two processes starting together cannot overwrite each other's key: the
    // later one gets EEXIST and reports a lost race.
    options.replace = false;
    const engine::AtomicFile::Outcome placed =
        engine::AtomicFile::Write(target, std::span<const std::uint8_t>(key.data(), key.size()), options);
    if (placed) return true;
    if (placed.error == EEXIST) {
        lostRace = true;  // made by someone else meanwhile: theirs is the key
    } else {
        Log::Error("SecureStore: the key file was not written: " + placed.message);
    }
    return false;
}

// The key for the data folder of the moment. Called with the mutex held.
const Key& CurrentKey(State& s) {
    const std::string path = SecureStore::KeyPath();
    // The cached key serves as long as the path is the same; changes to the file on disk go
    // unnoticed until ForgetKey clears the path.
    if (s.path == path) return s.key;
    // The second round is for a lost race: the first finds no file, CreateKey meets one made
    // meanwhile, and the next ReadKey loads it.
    for (int attempt = 0; attempt < 2; ++attempt) {
        switch (ReadKey(path, s.key)) {
            case ReadResult::Read:
                engine::AtomicFile::RemoveLeftOvers(path);
                s.path = path;
                return s.key;
            case ReadResult::Unusable: {
                // Kept aside, not deleted: secrets sealed with it stay unreadable either way.
                std::error_code ec;
                // Moving the bad file away frees the name, which CreateKey needs because it never
                // replaces an existing file.
                fs::rename(path, path + ".unusable", ec);
                break;
            }
            case ReadResult::Missing:
                break;
        }
        bool lostRace = false;
        if (CreateKey(path, s.key, lostRace)) {
            s.path = path;
            return s.key;
        }
        if (!lostRace) {
            Log::Error(
                "SecureStore: using a key for this run only; secrets stored now will not open after a "
                "restart");
            // Setting the path makes later calls reuse this key; otherwise each would create
            // another, and values sealed earlier in this run would no longer open.
            s.path = path;
            return s.key;
        }
    }
    s.path = path;  // repeated races: keep the last key made rather than fail
    return s.key;
}

}  // namespace

std::string SecureStore::KeyPath() {
    return (fs::path(engine::Application::PersistentDataPath()) / kKeyFileName).string();
}

void SecureStore::ForgetKey() {
    State& s = S();
    std::lock_guard lock(s.mutex);
    // sodium_memzero is used because a compiler may drop a plain memset whose result is not read.
    // Clearing the path forces the reload.
    sodium_memzero(s.key.data(), s.key.size());
    s.path.clear();
}

std::string SecureStore::Seal(std::string_view secret) {
    State& s = S();
    std::vector<unsigned char> box(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + secret.size());
    // A fresh nonce goes in front of the ciphertext, so sealing the same secret twice gives
    // different texts and Open can find the nonce. A 5-byte secret makes 24 + 16 + 5 = 45 bytes,
    // or 60 Base64 characters.
    randombytes_buf(box.data(), crypto_secretbox_NONCEBYTES);
    {
        // The lock covers the encryption as well as the lookup, since `key` refers into the shared
        // state and ForgetKey could wipe it midway.
        std::lock_guard lock(s.mutex);
        const Key& key = CurrentKey(s);
        static const unsigned char kNothing = 0;
        const auto* message =
            secret.empty() ? &kNothing : reinterpret_cast<const unsigned char*>(secret.data());
        crypto_secretbox_easy(box.data() + crypto_secretbox_NONCEBYTES, message, secret.size(), box.data(),
                              key.data());
    }
    std::string text(sodium_base64_encoded_len(box.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(text.data(), text.size(), box.data(), box.size(), sodium_base64_VARIANT_ORIGINAL);
    // The encoded length includes the terminating zero, which must not stay in the string.
    text.resize(std::strlen(text.c_str()));
    return text;
}

std::optional<std::string> SecureStore::Open(std::string_view sealed) {
    State& s = S();
    if (sealed.empty()) return std::nullopt;
    std::vector<unsigned char> box(sealed.size());
    std::size_t length = 0;
    const char* end = nullptr;
    // Given an end pointer, the decoder can succeed after stopping early, so `end` must equal the
    // end of the input to rule out trailing characters. The length check keeps the subtractions
    // below from wrapping around.
    if (sodium_base642bin(box.data(), box.size(), sealed.data(), sealed.size(), nullptr, &length, &end,
                          sodium_base64_VARIANT_ORIGINAL) != 0 ||
        end != sealed.data() + sealed.size() ||
        length < crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES) {
        return std::nullopt;
    }
    const std::size_t cipherLength = length - crypto_secretbox_NONCEBYTES;
    // One spare byte: libsodium wants a real buffer even for an empty secret.
    std::vector<unsigned char> plain(cipherLength - crypto_secretbox_MACBYTES + 1);
    int opened = 0;
    {
        std::lock_guard lock(s.mutex);
        const Key& key = CurrentKey(s);
        opened = crypto_secretbox_open_easy(plain.data(), box.data() + crypto_secretbox_NONCEBYTES,
                                            cipherLength, box.data(), key.data());
    }
    // Authentication failed: a wrong key and altered data look the same here.
    if (opened != 0) return std::nullopt;
    // Leaves out the spare byte. For 45 decoded bytes, cipherLength is 21, `plain` holds 6 and the
    // secret is 5.
    std::string secret(plain.begin(), plain.end() - 1);
    sodium_memzero(plain.data(), plain.size());
    return secret;
}

bool SecureStore::Matches(std::string_view a, std::string_view b) {
    S();  // libsodium ready
    std::array<unsigned char, crypto_generichash_BYTES> ha{};
    std::array<unsigned char, crypto_generichash_BYTES> hb{};
    crypto_generichash(ha.data(), ha.size(), reinterpret_cast<const unsigned char*>(a.data()), a.size(),
                       nullptr, 0);
    crypto_generichash(hb.data(), hb.size(), reinterpret_cast<const unsigned char*>(b.data()), b.size(),
                       nullptr, 0);
    // Equal-sized digests let sodium_memcmp compare inputs of different lengths, without stopping
    // at the first difference.
    return sodium_memcmp(ha.data(), hb.data(), ha.size()) == 0;
}

}  // namespace platform::services
