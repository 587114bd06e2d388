#pragma once

#include <string>

#include "app/core/DateTime.h"
#include "platform/di/Inject.h"

namespace zorp::Project::Model {

class LockModel;
class ProjectModel;

// Every setting kept for the user between runs, each in one entry of the preferences store. Every
// read and write goes straight to the store; a missing entry reads as the default and stays
// missing until it is set. Booleans are stored as 1/0 (any non-zero integer reads as true),
// date-times as ISO 8601 text with seven fraction digits and their kind. The two passwords are
// stored sealed by the secure store, never in clear; one that cannot be opened reads as empty.
class UserModel {
  public:
    static constexpr const char* DEFAULT_LANGUAGE_KEY = "DefaultLanguageKey";
    static constexpr const char* PRODUCT_NUMBER_KEY = "ProductNumberKey";
    static constexpr const char* USER_ACCOUNT_KEY = "UserAccountKey";
    static constexpr const char* USER_PASSWORD_KEY = "UserPasswordKey";
    static constexpr const char* LOCK_PASSWORD_KEY = "LockPasswordKey";
    static constexpr const char* ACTIVE_LOCK_KEY = "ActiveLockKey";
    static constexpr const char* IS_LOCKED_KEY = "IsLockedKey";
    static constexpr const char* USE_MINUTES_KEY = "UseMinutesKey";
    static constexpr const char* LOCK_MINUTES_KEY = "LockMinutesKey";
    static constexpr const char* UNLOCK_TIME_KEY = "UnlockTimeKey";
    static constexpr const char* LOCKED_TIME_KEY = "LockedTimeKey";
    static constexpr const char* BOOK_NAME_KEY = "BookNameKey";

    using Inject = platform::di::Ctor<ProjectModel&, LockModel&>;
    // Stores the localisation's current language code on first start (never again afterwards)
    // and the product number at every start.
    UserModel(ProjectModel& projectModel, LockModel& lockModel);

    std::string DefaultLanguage() const;
    void SetDefaultLanguage(const std::string& value);
    std::string ProductNumber() const;
    void SetProductNumber(const std::string& value);
    std::string UserAccount() const;
    void SetUserAccount(const std::string& value);
    std::string UserPassword() const;
    void SetUserPassword(const std::string& value);
    std::string LockPassword() const;
    void SetLockPassword(const std::string& value);
    bool ActiveLock() const;
    void SetActiveLock(bool value);
    bool IsLocked() const;
    void SetIsLocked(bool value);
    int UseMinutes() const;
    void SetUseMinutes(int value);
    int LockMinutes() const;
    void SetLockMinutes(int value);
    Core::DateTime UnlockTime() const;
    void SetUnlockTime(const Core::DateTime& value);
    Core::DateTime LockedTime() const;
    void SetLockedTime(const Core::DateTime& value);
    std::string BookName() const;
    void SetBookName(const std::string& value);

    bool HasLogin() const { return !UserAccount().empty() && !UserPassword().empty(); }
    bool HasLock() const { return !LockPassword().empty(); }

    // The logout reset: account, account password and book name back to their defaults (stored
    // explicitly), then ToString() is logged. The language, the product number and the whole
    // parental lock (its password, settings and any running period) stay, so that logging out
    // never switches the lock off.
    void Clear();
    // A summary of every setting; a stored password shows as eight asterisks.
    std::string ToString() const;

  private:
    std::string ReadSecret(const char* key) const;
    void WriteSecret(const char* key, const std::string& value);

    ProjectModel& projectModel_;
    LockModel& lockModel_;
};

}  // namespace zorp::Project::Model
