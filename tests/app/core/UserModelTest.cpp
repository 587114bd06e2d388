/*
 * Tests the user's settings as a thin layer over the preferences: getters read the stored entries,
 * setters write them, and defaults stand in for missing or damaged ones. Passwords pass through a
 * sealed form on the way in and out, so neither the preferences file nor the logged text shows
 * them. The tests call Start for a new start of the app, and Clear for a logout that resets the
 * account but leaves the parental lock alone.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/core/UserModel.h"
#include "platform/engine/Preferences.h"
#include "platform/l10n/LocalizationManager.h"
#include "platform/services/SecureStore.h"
#include "tests/app/core/CoreModelsFixture.h"

namespace {

using platform::engine::LogLevel;
using platform::engine::Preferences;
using platform::l10n::LocalizationManager;
using zorp::Core::DateTimeKind;

class UserModelTest : public coretest::CoreModelsTest {
  protected:
    // Every setting given a value that differs from its default.
    void FillEverything() {
        user->SetUserAccount("reader@example.com");
        user->SetUserPassword("hunter2-secret");
        user->SetLockPassword("2468");
        user->SetActiveLock(true);
        user->SetIsLocked(true);
        user->SetUseMinutes(5);
        user->SetLockMinutes(7);
        user->SetUnlockTime(DateTime(2024, 5, 1, 10, 0, 0, DateTimeKind::Local));
        user->SetLockedTime(DateTime(2024, 5, 1, 9, 30, 0, DateTimeKind::Local));
        user->SetBookName("My book");
    }
};

TEST_F(UserModelTest, AFreshInstallReadsTheDefaultsWithoutStoringThem) {
    EXPECT_EQ(user->DefaultLanguage(), "zh-TW");
    EXPECT_EQ(user->ProductNumber(), "QL208");
    EXPECT_EQ(user->UserAccount(), "");
    EXPECT_EQ(user->UserPassword(), "");
    EXPECT_EQ(user->LockPassword(), "");
    EXPECT_FALSE(user->ActiveLock());
    EXPECT_FALSE(user->IsLocked());
    EXPECT_EQ(user->UseMinutes(), 45);
    EXPECT_EQ(user->LockMinutes(), 20);
    // The largest date stands for "no time set", both here and for entries that cannot be read.
    EXPECT_EQ(user->UnlockTime(), DateTime::MaxValue());
    EXPECT_EQ(user->LockedTime(), DateTime::MaxValue());
    EXPECT_EQ(user->BookName(), "");
    EXPECT_FALSE(user->HasLogin());
    EXPECT_FALSE(user->HasLock());
    // This has to follow the getters above, because it shows that reading a default does not write
    // it. Otherwise a later change of a default would not reach existing installs.
    for (const char* key :
         {UserModel::USER_ACCOUNT_KEY, UserModel::USER_PASSWORD_KEY, UserModel::LOCK_PASSWORD_KEY,
          UserModel::ACTIVE_LOCK_KEY, UserModel::IS_LOCKED_KEY, UserModel::USE_MINUTES_KEY,
          UserModel::LOCK_MINUTES_KEY, UserModel::UNLOCK_TIME_KEY, UserModel::LOCKED_TIME_KEY,
          UserModel::BOOK_NAME_KEY}) {
        EXPECT_FALSE(Preferences::HasKey(key)) << key << " was stored by reading it";
    }
    // These two are the exceptions: they are written at start, before anything is set.
    EXPECT_TRUE(Preferences::HasKey(UserModel::DEFAULT_LANGUAGE_KEY));
    EXPECT_TRUE(Preferences::HasKey(UserModel::PRODUCT_NUMBER_KEY));
}

TEST_F(UserModelTest, TheFirstLanguageStaysAndTheProductNumberIsRewrittenAtEveryStart) {
    // A wrong number is stored first, so finding QL208 after Start proves that it was written
    // again and not merely kept.
    user->SetProductNumber("OLD1");
    ASSERT_TRUE(LocalizationManager::SetCurrentLanguage("Chinese (Simplified)"));
    FillEverything();
    user->Clear();
    // The displayed language is now simplified Chinese, yet the stored one must win over it at
    // this start.
    Start();
    EXPECT_EQ(user->DefaultLanguage(), "zh-TW") << "switching the displayed language or logging out keeps it";
    EXPECT_EQ(user->ProductNumber(), "QL208");

    // Only with the entry gone is the current language used, and that is still the simplified
    // Chinese chosen above.
    Preferences::DeleteKey(UserModel::DEFAULT_LANGUAGE_KEY);
    Start();
    EXPECT_EQ(user->DefaultLanguage(), "zh-CN") << "a missing language is taken from the localisation again";
}

TEST_F(UserModelTest, ValuesAreStoredInTheirAgreedForms) {
    FillEverything();
    // The fallback of -1 tells a missing entry from a stored 0, which matters for the false case
    // below.
    EXPECT_EQ(Preferences::GetInt(UserModel::ACTIVE_LOCK_KEY, -1), 1);
    user->SetActiveLock(false);
    EXPECT_EQ(Preferences::GetInt(UserModel::ACTIVE_LOCK_KEY, -1), 0);
    // Written past the setter, because the model itself stores only 0 or 1.
    Preferences::SetInt(UserModel::IS_LOCKED_KEY, 7);
    EXPECT_TRUE(user->IsLocked()) << "any non-zero integer reads as true";
    EXPECT_EQ(Preferences::GetInt(UserModel::USE_MINUTES_KEY, -1), 5);
    // A local time is stored with its offset, here +08:00. The smallest and largest dates below
    // carry none.
    EXPECT_EQ(Preferences::GetString(UserModel::UNLOCK_TIME_KEY), "2024-05-01T10:00:00.0000000+08:00");
    EXPECT_EQ(Preferences::GetString(UserModel::USER_ACCOUNT_KEY), "reader@example.com");
    EXPECT_EQ(Preferences::GetString(UserModel::BOOK_NAME_KEY), "My book");

    user->SetUnlockTime(DateTime::MinValue());
    EXPECT_EQ(Preferences::GetString(UserModel::UNLOCK_TIME_KEY), "0001-01-01T00:00:00.0000000");
    user->SetLockedTime(DateTime::MaxValue());
    EXPECT_EQ(Preferences::GetString(UserModel::LOCKED_TIME_KEY), "9999-12-31T23:59:59.9999999");

    // 1234567 ticks are 0.1234567 seconds, so the value only survives if all seven decimals are
    // stored. The kind must come back as local too.
    const DateTime now = Now().AddTicks(1234567);
    user->SetLockedTime(now);
    EXPECT_EQ(user->LockedTime().Ticks(), now.Ticks());
    EXPECT_EQ(user->LockedTime().Kind(), DateTimeKind::Local);
}

TEST_F(UserModelTest, PasswordsAreKeptSealedAndNeverReachTheText) {
    FillEverything();
    // Looks at the raw entries, bypassing the getters, which would open them again.
    for (const char* key : {UserModel::USER_PASSWORD_KEY, UserModel::LOCK_PASSWORD_KEY}) {
        const std::string stored = Preferences::GetString(key);
        EXPECT_FALSE(stored.empty());
        EXPECT_EQ(stored.find("hunter2"), std::string::npos) << key;
        EXPECT_NE(stored, "2468") << key;
    }
    EXPECT_EQ(user->UserPassword(), "hunter2-secret");
    EXPECT_EQ(user->LockPassword(), "2468");
    // Saving puts the entries on disk, so the file itself can be searched and not just the values
    // in memory.
    Preferences::Save();
    std::ifstream file(Preferences::Path());
    const std::string saved((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_EQ(saved.find("hunter2"), std::string::npos);

    const std::string text = user->ToString();
    EXPECT_EQ(text.find("hunter2"), std::string::npos);
    EXPECT_EQ(text.find("2468"), std::string::npos);
    // The mask has eight stars whatever the length, so the 14-character password and the 4-digit
    // one look the same and their lengths stay hidden.
    EXPECT_EQ(text,
              "DefaultLanguage: zh-TW\nUserAccount: reader@example.com\nUserPassword: ********\n"
              "LockPassword: ********\nActiveLock: True\nIsLocked: True\nUseMinutes: 5\nLockMinutes: 7\n"
              "UnlockTime: 2024/5/1 10:00:00\nLockedTime: 2024/5/1 9:30:00\nBookName: My book\n");

    // Clear writes the settings to the log, which makes this the moment when a password could end
    // up there.
    user->Clear();
    for (const std::string& line : log.Lines()) {
        EXPECT_EQ(line.find("hunter2"), std::string::npos);
        EXPECT_EQ(line.find("2468"), std::string::npos);
    }
    // The text is logged after the reset: the account password is already empty, while the lock
    // password is kept and so still masked.
    EXPECT_TRUE(log.Contains("UserPassword: \nLockPassword: ********\n"))
        << "an empty password shows no mask";
}

TEST_F(UserModelTest, APasswordSealedWithAnotherKeyReadsAsEmpty) {
    user->SetUserAccount("reader");
    user->SetUserPassword("secret");
    ASSERT_TRUE(user->HasLogin());

    // The data folder moved without its key: a new key is made and the old value cannot be opened.
    platform::services::SecureStore::ForgetKey();
    // The key is dropped from memory and from disk, so neither place can supply it for the next
    // read.
    std::filesystem::remove(platform::services::SecureStore::KeyPath());
    EXPECT_EQ(user->UserPassword(), "");
    // The account name is still stored, but a password that cannot be opened counts as none, so
    // the user must log in again.
    EXPECT_FALSE(user->HasLogin());
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "UserPasswordKey cannot be opened"));

    Preferences::SetString(UserModel::LOCK_PASSWORD_KEY, "1234");  // clear text from elsewhere
    // An entry that was not sealed is not taken at face value: it reads as empty, and so there is
    // no lock password either.
    EXPECT_EQ(user->LockPassword(), "");
    EXPECT_FALSE(user->HasLock());
}

TEST_F(UserModelTest, HasLoginNeedsBothAccountAndPassword) {
    const struct {
        const char* account;
        const char* password;
        bool hasLogin;
    } cases[] = {{"", "", false}, {"reader", "", false}, {"", "secret", false}, {"reader", "secret", true}};
    // One user model serves all the cases, so each pass must write both values, the empty ones
    // included, to replace those of the pass before.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.account) + "/" + c.password);
        user->SetUserAccount(c.account);
        user->SetUserPassword(c.password);
        EXPECT_EQ(user->HasLogin(), c.hasLogin);
    }
    user->SetLockPassword("2468");
    // The lock password alone is enough here: the lock was never switched on in this test.
    EXPECT_TRUE(user->HasLock());
}

TEST_F(UserModelTest, ClearResetsTheAccountButKeepsTheLockLanguageAndProduct) {
    // The book name is the "app/name" translation current when ProjectModel was made (zh-TW).
    ASSERT_TRUE(LocalizationManager::SetCurrentLanguage("Chinese (Simplified)"));
    FillEverything();
    user->Clear();

    EXPECT_EQ(user->UserAccount(), "");
    EXPECT_EQ(user->UserPassword(), "");
    EXPECT_FALSE(user->HasLogin());
    // The book name goes back to a default and not to an empty string. It is still in traditional
    // characters although the language was switched, as the default was fixed earlier.
    EXPECT_EQ(user->BookName(), "星星果園");
    EXPECT_EQ(user->DefaultLanguage(), "zh-TW");
    EXPECT_EQ(user->ProductNumber(), "QL208");
    // A logout is no way around the parental lock.
    EXPECT_EQ(user->LockPassword(), "2468");
    // From here on the values must match those of FillEverything, since a reset lock would show 45
    // and 20 minutes and no times.
    EXPECT_TRUE(user->ActiveLock());
    EXPECT_TRUE(user->IsLocked());
    EXPECT_EQ(user->UseMinutes(), 5);
    EXPECT_EQ(user->LockMinutes(), 7);
    EXPECT_EQ(user->UnlockTime(), DateTime(2024, 5, 1, 10, 0, 0, DateTimeKind::Local));
    EXPECT_EQ(user->LockedTime(), DateTime(2024, 5, 1, 9, 30, 0, DateTimeKind::Local));
    EXPECT_TRUE(log.Contains("DefaultLanguage: zh-TW\nUserAccount: \n"));
}

TEST_F(UserModelTest, DamagedStoredValuesReadAsDefaultsWithALogLine) {
    // Text that is no date is treated like a missing entry, and the warning quotes it so that the
    // damage can be traced.
    Preferences::SetString(UserModel::UNLOCK_TIME_KEY, "tomorrow");
    EXPECT_EQ(user->UnlockTime(), DateTime::MaxValue());
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "UnlockTimeKey 'tomorrow' is not a date-time"));
    Preferences::SetString(UserModel::LOCKED_TIME_KEY, "");
    EXPECT_EQ(user->LockedTime(), DateTime::MaxValue()) << "an empty entry is a missing one";

    // A preferences file that is not one at all, found at start.
    user->SetUserAccount("reader");
    // The account is saved before the file is overwritten. If it reads as empty afterwards, the
    // failed load has replaced the values held in memory as well.
    Preferences::Save();
    std::ofstream(Preferences::Path(), std::ios::trunc) << "{ not json";
    Preferences::Load(Preferences::Path());
    Start();
    EXPECT_TRUE(log.Contains(LogLevel::Error, "is not a readable preferences file"));
    EXPECT_EQ(user->UserAccount(), "");
    EXPECT_FALSE(user->ActiveLock());
    EXPECT_EQ(user->UseMinutes(), 45);
    EXPECT_EQ(user->UnlockTime(), DateTime::MaxValue());
    // The language entry was lost with the rest, so this start took it from the localisation
    // again.
    EXPECT_EQ(user->DefaultLanguage(), "zh-TW");
}

}  // namespace
