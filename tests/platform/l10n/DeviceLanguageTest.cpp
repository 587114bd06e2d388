/*
 * Checks how a locale string becomes one of two language codes, zh-CN or zh-TW, and which
 * environment variable supplies that string. The first test calls the mapping directly with fixed
 * strings. The second sets LC_ALL, LC_MESSAGES and LANG through guards and asks for the system
 * code. Those variables belong to the whole process, so the guards put the former values back when
 * the test ends.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/l10n/DeviceLanguage.h"

namespace {

using platform::l10n::DeviceLanguage;

// A script tag outweighs the region: zh-Hant-CN gives zh-TW and zh-Hans-HK gives zh-CN. The region
// matters just when the language is zh, so en_TW falls back to zh-CN.
TEST(DeviceLanguageTest, LocalesMapToTheAppsTwoCodes) {
    struct Case {
        const char* locale;
        const char* code;
    };
    const Case cases[] = {
        {"zh_TW.UTF-8", "zh-TW"}, {"zh_HK", "zh-TW"},      {"zh_HK.big5hkscs", "zh-TW"},
        {"zh_MO.UTF-8", "zh-TW"}, {"zh-TW", "zh-TW"},      {"ZH_tw", "zh-TW"},
        {"zh-Hant", "zh-TW"},     {"zh-Hant-CN", "zh-TW"}, {"zh_CN.UTF-8", "zh-CN"},
        {"zh_SG", "zh-CN"},       {"zh-Hans-HK", "zh-CN"}, {"zh", "zh-CN"},
        {"en_US.UTF-8", "zh-CN"}, {"en_TW", "zh-CN"},      {"C", "zh-CN"},
        {"POSIX", "zh-CN"},       {"", "zh-CN"},           {"zh_TW@euro", "zh-TW"},
    };
    for (const Case& c : cases) EXPECT_EQ(DeviceLanguage::CodeFromLocale(c.locale), c.code) << c.locale;
}

class EnvironmentGuard {
  public:
    explicit EnvironmentGuard(const char* name) : name_(name) {
        // Copied at once, because a later setenv may invalidate the pointer getenv returned. An
        // unset variable leaves saved_ without a value, which the destructor must tell apart from
        // a variable that is set but empty.
        if (const char* value = std::getenv(name)) saved_ = value;
    }
    ~EnvironmentGuard() {
        if (saved_) {
            setenv(name_, saved_->c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }
    void Set(const char* value) {
        if (value) {
            setenv(name_, value, 1);
        } else {
            unsetenv(name_);
        }
    }

  private:
    // Not copied: the string passed in has to outlive the guard, as a literal does.
    const char* name_;
    std::optional<std::string> saved_;
};

TEST(DeviceLanguageTest, SystemLocaleFollowsThePosixOrder) {
    struct Case {
        const char* all;
        const char* messages;
        const char* lang;
        const char* code;
    };
    const Case cases[] = {
        {"zh_HK.UTF-8", "zh_CN.UTF-8", "zh_CN.UTF-8", "zh-TW"},  // LC_ALL wins
        {nullptr, "zh_TW.UTF-8", "zh_CN.UTF-8", "zh-TW"},        // then LC_MESSAGES
        {"", "", "zh_TW.UTF-8", "zh-TW"},                        // empty ones are not set
        {nullptr, nullptr, "zh_CN.UTF-8", "zh-CN"},
        {nullptr, nullptr, nullptr, "zh-CN"},
    };
    EnvironmentGuard all("LC_ALL"), messages("LC_MESSAGES"), lang("LANG");
    for (const Case& c : cases) {
        all.Set(c.all);
        messages.Set(c.messages);
        lang.Set(c.lang);
        EXPECT_EQ(DeviceLanguage::SystemCode(), c.code)
            << (c.all ? c.all : "-") << " " << (c.messages ? c.messages : "-") << " "
            << (c.lang ? c.lang : "-");
    }
}

}  // namespace
