// The system's language: locale names and browser tags to a language code, and the order the locale's variables
// are asked in.

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "platform/locale.h"

namespace {

TEST(Locale, NamesAndTagsGiveTheirLanguage) {
    const std::pair<const char*, const char*> cases[] = {
        {"de_DE.UTF-8", "de"},
        {"de_AT.UTF-8@euro", "de"},
        {"en_US", "en"},
        {"pt-BR", "pt"},
        {"DE", "de"},
        {"fr", "fr"},
        {"ast_ES.UTF-8", "ast"},
        {"C", ""},
        {"C.UTF-8", ""},
        {"POSIX", ""},
        {"", ""},
        {"d", ""},
        {"de1_DE", ""},
        {"../de", ""},
        {"deutsch", ""},
    };
    for (const auto& [locale, code] : cases) EXPECT_EQ(platform::language_of_locale(locale), code) << locale;
}

// Sets the three variables for one test and puts back what was there.
struct Environment : ::testing::Test {
    static constexpr const char* kNames[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    std::optional<std::string> saved[3];
    void SetUp() override {
        for (int i = 0; i < 3; ++i)
            if (const char* v = std::getenv(kNames[i])) saved[i] = v;
    }
    void TearDown() override {
        for (int i = 0; i < 3; ++i) {
            if (saved[i]) ::setenv(kNames[i], saved[i]->c_str(), 1);
            else ::unsetenv(kNames[i]);
        }
    }
    void set(const char* all, const char* messages, const char* lang) {
        const char* values[] = {all, messages, lang};
        for (int i = 0; i < 3; ++i) {
            if (values[i]) ::setenv(kNames[i], values[i], 1);
            else ::unsetenv(kNames[i]);
        }
    }
};

TEST_F(Environment, LcAllThenLcMessagesThenLang) {
    struct Case {
        const char *all, *messages, *lang, *code;
    } cases[] = {
        {"fr_FR.UTF-8", "de_DE.UTF-8", "it_IT.UTF-8", "fr"},
        {nullptr, "de_DE.UTF-8", "it_IT.UTF-8", "de"},
        {"", "", "it_IT.UTF-8", "it"},  // an empty variable counts as unset
        {nullptr, nullptr, nullptr, ""},
        {"C", nullptr, "de_DE.UTF-8", ""},  // LC_ALL=C means no language, whatever LANG says
    };
    for (const Case& c : cases) {
        set(c.all, c.messages, c.lang);
        EXPECT_EQ(platform::system_language_from_environment(), c.code)
            << (c.all ? c.all : "-") << " " << (c.messages ? c.messages : "-") << " " << (c.lang ? c.lang : "-");
    }
}

}  // namespace
