/*
 * Tests that SecureStore turns a secret into text that only the same key opens again, and that it
 * looks after the file holding this key. The key belongs to the persistent data folder, so
 * changing that folder changes the key. ForgetKey makes the store read the file again on its next
 * use, which lets the tests act out a restart or damage the file in between.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/engine/Application.h"
#include "platform/services/SecureStore.h"
#include "tests/support/FrameDriver.h"

namespace {

namespace fs = std::filesystem;
using platform::engine::Application;
using platform::services::SecureStore;

class SecureStoreTest : public testsupport::FrameTest {
  protected:
    // Keeps only the nine permission bits, so that the result compares directly with a value such
    // as 0600. If stat fails, the failure is recorded with the path and the zeroed struct yields
    // 0.
    static unsigned Mode(const std::string& path) {
        struct stat info {};
        EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
        return info.st_mode & 0777;
    }
    // The stream is a temporary that closes at the end of the statement, so the bytes are in the
    // file before the next call reads it.
    static void WriteFile(const std::string& path, const std::string& bytes) {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    }
};

TEST_F(SecureStoreTest, SealedSecretsOpenAgainAndNeverShowTheSecret) {
    for (const std::string& secret :
         std::vector<std::string>{"", "p", "correct horse battery", "密碼-1234", std::string(2000, 'x')}) {
        SCOPED_TRACE(secret.substr(0, 20));
        const std::string sealed = SecureStore::Seal(secret);
        if (secret.size() > 4) {  // a short one can turn up in Base64 by chance
            EXPECT_EQ(sealed.find(secret), std::string::npos);
        }
        EXPECT_NE(sealed, SecureStore::Seal(secret)) << "every seal has its own nonce";
        EXPECT_EQ(SecureStore::Open(sealed), secret);
    }
}

TEST_F(SecureStoreTest, TheKeyIsAnOwnerOnlyFileThatOutlivesARestart) {
    const std::string sealed = SecureStore::Seal("secret");
    ASSERT_TRUE(fs::exists(SecureStore::KeyPath()));
    EXPECT_EQ(SecureStore::KeyPath(), (DataDir() / SecureStore::kKeyFileName).string());
    EXPECT_EQ(Mode(SecureStore::KeyPath()), 0600u);
    EXPECT_EQ(fs::file_size(SecureStore::KeyPath()), 32u);
    // The key must be the only entry in the folder; a file with another name fails here.
    for (const auto& entry : fs::directory_iterator(DataDir())) {
        EXPECT_EQ(entry.path().filename(), SecureStore::kKeyFileName) << "no temporary file stays behind";
    }

    // Without this, Open could use the key it already holds and the test would say nothing about
    // the file.
    SecureStore::ForgetKey();
    EXPECT_EQ(SecureStore::Open(sealed), "secret");
    EXPECT_FALSE(log.Contains("SecureStore")) << "a healthy key logs nothing";
}

TEST_F(SecureStoreTest, ValuesThatAreNotSealedWithThisKeyDoNotOpen) {
    const std::string sealed = SecureStore::Seal("secret");
    std::string flipped = sealed;
    // An 'A' becomes 'B' and anything else becomes 'A', so the text is sure to change yet gains no
    // character foreign to Base64. The refusal must then come from the content.
    flipped[flipped.size() / 2] = flipped[flipped.size() / 2] == 'A' ? 'B' : 'A';
    // Four Base64 characters hold three bytes, so "AAAAAAAA" gives only 6. Cutting or adding four
    // characters moves the length by one whole group, which leaves the changed content to be
    // noticed.
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"empty", ""},
        {"plain text", "secret"},
        {"not Base64", "@@@@####"},
        {"too short for a nonce and tag", "AAAAAAAA"},
        {"one character changed", flipped},
        {"cut short", sealed.substr(0, sealed.size() - 4)},
        {"with trailing text", sealed + "AAAA"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(SecureStore::Open(c.text), std::nullopt);
    }

    // Another installation: its own data folder, its own key.
    testsupport::TempDir other;
    // The same secret is sealed in both folders, and each result opens only while its own folder
    // is set. The path goes back before the last two checks.
    Application::SetPersistentDataPath(other.String());
    EXPECT_EQ(SecureStore::Open(sealed), std::nullopt);
    const std::string theirs = SecureStore::Seal("secret");
    Application::SetPersistentDataPath(DataDir().string());
    EXPECT_EQ(SecureStore::Open(theirs), std::nullopt);
    EXPECT_EQ(SecureStore::Open(sealed), "secret");
}

TEST_F(SecureStoreTest, ADamagedKeyFileIsSetAsideAndReplaced) {
    const std::string sealed = SecureStore::Seal("secret");
    // The key in memory has to go first, or the damaged file would not be read at all.
    SecureStore::ForgetKey();
    WriteFile(SecureStore::KeyPath(), "short");

    // The old key went with the file's contents, so what it sealed stays closed. The same call
    // sets the bad file aside and writes a new 32-byte key.
    EXPECT_EQ(SecureStore::Open(sealed), std::nullopt);
    EXPECT_TRUE(log.Contains(platform::engine::LogLevel::Error, "is not a usable key"));
    EXPECT_TRUE(fs::exists(SecureStore::KeyPath() + ".unusable"));
    EXPECT_EQ(fs::file_size(SecureStore::KeyPath()), 32u);
    const std::string fresh = SecureStore::Seal("again");
    // Reading the key again shows that the replacement reached the disk and was not just held in
    // memory.
    SecureStore::ForgetKey();
    EXPECT_EQ(SecureStore::Open(fresh), "again");
}

TEST_F(SecureStoreTest, AKeyFileOpenToOthersIsMadeOwnerOnly) {
    const std::string sealed = SecureStore::Seal("secret");
    SecureStore::ForgetKey();
    ASSERT_EQ(::chmod(SecureStore::KeyPath().c_str(), 0644), 0);

    // Loose permissions do not cost the user the key: it still opens the old secret, and loading
    // it narrows the mode from 0644 to 0600 with a warning.
    EXPECT_EQ(SecureStore::Open(sealed), "secret");
    EXPECT_EQ(Mode(SecureStore::KeyPath()), 0600u);
    EXPECT_TRUE(log.Contains(platform::engine::LogLevel::Warning, "now owner-only"));
}

TEST_F(SecureStoreTest, MatchesComparesWholeSecretsExactly) {
    const struct {
        const char* a;
        const char* b;
        bool same;
    } cases[] = {{"p@ss word", "p@ss word", true},
                 {"p@ss word", "p@ss word ", false},
                 {"Secret", "secret", false},
                 {"", "", true},
                 {"abc", "", false},
                 {"家长", "家长", true}};
    for (const auto& c : cases) EXPECT_EQ(SecureStore::Matches(c.a, c.b), c.same) << c.a << " / " << c.b;
    const std::string long1(1000, 'x');
    EXPECT_TRUE(SecureStore::Matches(long1, long1));
    // The two differ only in a last extra character, so a comparison that stopped at the shorter
    // length would wrongly match.
    EXPECT_FALSE(SecureStore::Matches(long1, long1 + "x"));
}

}  // namespace
