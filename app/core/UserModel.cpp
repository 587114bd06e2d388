/*
 * Keeps the user's values in the preferences, not in the object: each getter reads the store and
 * each setter writes it at once, so no cached copy can go stale. Numbers without a stored value
 * fall back to the defaults of LockModel, and the product number to that of ProjectModel. Booleans
 * are stored as integers and dates as round-trip text, while the two passwords are sealed by
 * SecureStore unless they are empty.
 */
#include "app/core/UserModel.h"

#include <optional>

#include "app/core/LockModel.h"
#include "app/core/ProjectModel.h"
#include "platform/engine/Log.h"
#include "platform/engine/Preferences.h"
#include "platform/l10n/LocalizationManager.h"
#include "platform/services/SecureStore.h"

namespace zorp::Project::Model {
namespace {

using Core::DateTime;
using platform::engine::Log;
using platform::engine::Preferences;
using platform::services::SecureStore;

const char* Bool(bool value) {
    return value ? "True" : "False";
}

// The default is passed on as 1 or 0, and a stored number other than 0 reads as true.
bool ReadBool(const char* key, bool defaultValue) {
    return Preferences::GetInt(key, defaultValue ? 1 : 0) != 0;
}

void WriteBool(const char* key, bool value) {
    Preferences::SetInt(key, value ? 1 : 0);
}

// A missing date and an unreadable one both give the default, but only the unreadable one is
// logged. Its text stays in the store, so the next read warns again.
DateTime ReadDateTime(const char* key, const DateTime& defaultValue) {
    const std::string text = Preferences::GetString(key);
    if (text.empty()) return defaultValue;
    if (const std::optional<DateTime> value = DateTime::ParseRoundTrip(text)) return *value;
    Log::Warning(std::string("UserModel: the stored ") + key + " '" + text +
                 "' is not a date-time; it reads as " + defaultValue.ToRoundTripString());
    return defaultValue;
}

void WriteDateTime(const char* key, const DateTime& value) {
    Preferences::SetString(key, value.ToRoundTripString());
}

// Eight stars whatever the length, so the log does not reveal how long a password is. An empty
// result shows that none could be read.
std::string Mask(const std::string& password) {
    return password.empty() ? "" : "********";
}

}  // namespace

UserModel::UserModel(ProjectModel& projectModel, LockModel& lockModel)
    : projectModel_(projectModel), lockModel_(lockModel) {
    // Written only when nothing is stored, so a language chosen earlier survives a restart.
    if (DefaultLanguage().empty())
        SetDefaultLanguage(platform::l10n::LocalizationManager::CurrentLanguageCode());
    // Written at each construction, unlike the language, so a new number in the settings file
    // replaces the stored one.
    SetProductNumber(projectModel_.GetSettings().productNumber);
}

std::string UserModel::DefaultLanguage() const {
    return Preferences::GetString(DEFAULT_LANGUAGE_KEY);
}
// Storing an empty string makes the next construction pick the current language again.
void UserModel::SetDefaultLanguage(const std::string& value) {
    Preferences::SetString(DEFAULT_LANGUAGE_KEY, value);
}

std::string UserModel::ProductNumber() const {
    return Preferences::GetString(PRODUCT_NUMBER_KEY, projectModel_.GetSettings().productNumber);
}
void UserModel::SetProductNumber(const std::string& value) {
    Preferences::SetString(PRODUCT_NUMBER_KEY, value);
}

std::string UserModel::UserAccount() const {
    return Preferences::GetString(USER_ACCOUNT_KEY);
}
void UserModel::SetUserAccount(const std::string& value) {
    Preferences::SetString(USER_ACCOUNT_KEY, value);
}

std::string UserModel::UserPassword() const {
    return ReadSecret(USER_PASSWORD_KEY);
}
void UserModel::SetUserPassword(const std::string& value) {
    WriteSecret(USER_PASSWORD_KEY, value);
}

std::string UserModel::LockPassword() const {
    return ReadSecret(LOCK_PASSWORD_KEY);
}
void UserModel::SetLockPassword(const std::string& value) {
    WriteSecret(LOCK_PASSWORD_KEY, value);
}

bool UserModel::ActiveLock() const {
    return ReadBool(ACTIVE_LOCK_KEY, false);
}
// Changes this switch alone; IsLocked, the minutes and the two times keep their values.
void UserModel::SetActiveLock(bool value) {
    WriteBool(ACTIVE_LOCK_KEY, value);
}

bool UserModel::IsLocked() const {
    return ReadBool(IS_LOCKED_KEY, false);
}
void UserModel::SetIsLocked(bool value) {
    WriteBool(IS_LOCKED_KEY, value);
}

// The settings default counts until the first SetUseMinutes. After that the stored number wins,
// even if the settings file changes.
int UserModel::UseMinutes() const {
    return Preferences::GetInt(USE_MINUTES_KEY, lockModel_.GetSettings().defaultUseMinutes);
}
void UserModel::SetUseMinutes(int value) {
    Preferences::SetInt(USE_MINUTES_KEY, value);
}

int UserModel::LockMinutes() const {
    return Preferences::GetInt(LOCK_MINUTES_KEY, lockModel_.GetSettings().defaultLockMinutes);
}
void UserModel::SetLockMinutes(int value) {
    Preferences::SetInt(LOCK_MINUTES_KEY, value);
}

// MaxValue stands in when no time is stored: it is a moment no clock reaches, so a caller that
// waits for it waits on.
DateTime UserModel::UnlockTime() const {
    return ReadDateTime(UNLOCK_TIME_KEY, DateTime::MaxValue());
}
void UserModel::SetUnlockTime(const DateTime& value) {
    WriteDateTime(UNLOCK_TIME_KEY, value);
}

DateTime UserModel::LockedTime() const {
    return ReadDateTime(LOCKED_TIME_KEY, DateTime::MaxValue());
}
void UserModel::SetLockedTime(const DateTime& value) {
    WriteDateTime(LOCKED_TIME_KEY, value);
}

std::string UserModel::BookName() const {
    return Preferences::GetString(BOOK_NAME_KEY);
}
void UserModel::SetBookName(const std::string& value) {
    Preferences::SetString(BOOK_NAME_KEY, value);
}

void UserModel::Clear() {
    // The parental lock stays as it is: logging out must not be a child's way to switch it off.
    SetUserAccount("");
    SetUserPassword("");
    // The book name goes back to the default title rather than to empty; the language and product
    // number are left alone.
    SetBookName(projectModel_.DefaultBookName());
    Log::Info(ToString());
}

// Reads through the getters, so it shows what callers would see, defaults included, and may itself
// log warnings about unreadable dates or passwords.
std::string UserModel::ToString() const {
    std::string text = "DefaultLanguage: " + DefaultLanguage();
    text += "\nUserAccount: " + UserAccount();
    text += "\nUserPassword: " + Mask(UserPassword());
    text += "\nLockPassword: " + Mask(LockPassword());
    text += "\n";
    text += std::string("ActiveLock: ") + Bool(ActiveLock()) + "\n";
    text += std::string("IsLocked: ") + Bool(IsLocked()) + "\n";
    text += "UseMinutes: " + std::to_string(UseMinutes()) + "\n";
    text += "LockMinutes: " + std::to_string(LockMinutes()) + "\n";
    text += "UnlockTime: " + UnlockTime().ToGeneralString() + "\n";
    text += "LockedTime: " + LockedTime().ToGeneralString() + "\n";
    text += "BookName: " + BookName() + "\n";
    return text;
}

// Gives an empty string both when no password is stored and when the sealed text cannot be opened;
// callers cannot tell the two apart except by the warning.
std::string UserModel::ReadSecret(const char* key) const {
    const std::string sealed = Preferences::GetString(key);
    // WriteSecret stores an empty password unsealed, so empty text must be answered here and not
    // be passed to Open.
    if (sealed.empty()) return {};
    if (std::optional<std::string> secret = SecureStore::Open(sealed)) return *secret;
    Log::Warning(std::string("UserModel: the stored ") + key +
                 " cannot be opened with this installation's key; it reads as empty");
    return {};
}

void UserModel::WriteSecret(const char* key, const std::string& value) {
    // Nothing to hide in an empty password; storing it plain keeps it readable whatever the key.
    Preferences::SetString(key, value.empty() ? std::string() : SecureStore::Seal(value));
}

}  // namespace zorp::Project::Model
