#include "DecimalSeparator.h"
#include "SeparatorScope.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <optional>

namespace {

TEST(DecimalSeparator, IsTheRegionalSymbolOnlyWhenThatIsOneCharacter) {
    const std::pair<const char*, char32_t> cases[] = {
        {",", U','},
        {".", U'.'},
        {"\xd9\xab", U'\u066B'}, // Arabic decimal separator, two bytes, one character
        {"", U'.'},
        {",,", U'.'},
        {"ab", U'.'},
    };
    SeparatorScope restore(".");
    for (const auto& [symbol, separator] : cases) {
        SetDecimalSeparator(symbol);
        EXPECT_EQ(DecimalSeparator(), separator) << symbol;
    }
}

// Sets the three locale variables for one test and restores them after it.
class LocaleEnvironment : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"LC_ALL", "LC_NUMERIC", "LANG"}) {
            const char* value = std::getenv(name);
            saved_[name] = value ? std::optional<std::string>(value) : std::nullopt;
            unsetenv(name);
        }
    }
    void TearDown() override {
        for (const auto& [name, value] : saved_) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
        SetDecimalSymbolLookup(nullptr);
    }

private:
    std::map<std::string, std::optional<std::string>> saved_;
};

TEST_F(LocaleEnvironment, NameComesFromTheFirstNonEmptyOfLcAllLcNumericAndLang) {
    EXPECT_EQ(UserNumericLocaleName(), "C");
    setenv("LANG", "en_US.UTF-8", 1);
    EXPECT_EQ(UserNumericLocaleName(), "en_US.UTF-8");
    setenv("LC_NUMERIC", "ru_RU.UTF-8", 1);
    EXPECT_EQ(UserNumericLocaleName(), "ru_RU.UTF-8");
    setenv("LC_ALL", "", 1);
    EXPECT_EQ(UserNumericLocaleName(), "ru_RU.UTF-8");
    setenv("LC_ALL", "de_DE", 1);
    EXPECT_EQ(UserNumericLocaleName(), "de_DE");
}

TEST_F(LocaleEnvironment, ReadingAgainFollowsAChangedLocale) {
    SeparatorScope restore(".");
    SetDecimalSymbolLookup([](const std::string& name) -> std::string {
        return name.rfind("ru", 0) == 0 ? "," : ".";
    });
    setenv("LANG", "ru_RU.UTF-8", 1);
    ReadDecimalSeparator();
    EXPECT_EQ(DecimalSeparator(), U',');
    setenv("LANG", "en_GB.UTF-8", 1);
    ReadDecimalSeparator();
    EXPECT_EQ(DecimalSeparator(), U'.');
}

TEST_F(LocaleEnvironment, WithoutLocaleDataTheCLocaleGivesAPeriod) {
    SeparatorScope restore(",");
    setenv("LANG", "C", 1);
    ReadDecimalSeparator();
    EXPECT_EQ(DecimalSeparator(), U'.');
}

// Without an installed lookup the C library answers, and only for the locales generated on
// the machine: any other name gives a period, whatever its language writes. This is why the
// program installs Qt's locale data in both its modes.
TEST_F(LocaleEnvironment, TheCLibraryKnowsOnlyItsGeneratedLocales) {
    SeparatorScope restore("?");
    SetDecimalSymbolLookup([](const std::string&) -> std::string { return ","; });
    SetDecimalSymbolLookup(nullptr); // back to the C library
    const std::pair<const char*, char32_t> cases[] = {
        {"POSIX", U'.'},
        {"ru_RU.UTF-8", U','}, // generated here, as on every machine the tests run on
        {"en_US.UTF-8", U'.'},
        {"xx_XX.UTF-8", U'.'}, // no C library has it
    };
    for (const auto& [name, separator] : cases) {
        setenv("LC_ALL", name, 1);
        ReadDecimalSeparator();
        EXPECT_EQ(DecimalSeparator(), separator) << name;
    }
}

} // namespace
