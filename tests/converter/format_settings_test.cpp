/*
 * Tests ReadLocaleNumberFormat with LC_ALL, LC_NUMERIC and LANG set per case. It checks the
 * decimal and thousands separators returned, that they drive FormatFixed, ParseFloat and
 * FormatGeneral, and that reading them leaves the process locale unchanged.
 * ScopedLocaleEnvironment clears the three variables for each test and restores their earlier
 * values afterwards.
 */
#include <clocale>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "converter/numbers/format_settings.h"
#include "converter/numbers/number_format.h"
#include "converter/numbers/number_parse.h"

namespace convtaux {
namespace {

// Sets locale variables for one test and puts every one of them back.
class ScopedLocaleEnvironment {
public:
    // Saves each variable's value, or its absence, in kNames order before unsetting it, so a case
    // sees only what it sets itself.
    ScopedLocaleEnvironment()
    {
        for (const char *name : kNames) {
            const char *value = std::getenv(name);
            saved_.emplace_back(value ? std::optional<std::string>(value) : std::nullopt);
            unsetenv(name);
        }
    }
    ~ScopedLocaleEnvironment()
    {
        // Restores by index, which relies on the constructor filling saved_ in kNames order. A
        // variable that was absent before is unset again rather than left with a test's value.
        for (std::size_t i = 0; i < std::size(kNames); ++i) {
            if (saved_[i])
                setenv(kNames[i], saved_[i]->c_str(), 1);
            else
                unsetenv(kNames[i]);
        }
    }
    void Set(const char *name, const char *value) { setenv(name, value, 1); }

private:
    static constexpr const char *kNames[] = {"LC_ALL", "LC_NUMERIC", "LANG"};
    std::vector<std::optional<std::string>> saved_;
};

struct LocaleCase {
    const char *what;
    const char *lcAll;
    const char *lcNumeric;
    const char *lang;
    char decimal;
    char thousand;
};

void PrintTo(const LocaleCase &c, std::ostream *os) { *os << c.what; }

class ReadLocaleNumberFormatTest : public ::testing::TestWithParam<LocaleCase> {
protected:
    // As a fixture member, the environment is cleared before each case body runs and restored
    // after it.
    ScopedLocaleEnvironment environment_;
};

TEST_P(ReadLocaleNumberFormatTest, ReadsTheSeparators)
{
    const LocaleCase &c = GetParam();
    if (c.lcAll)
        environment_.Set("LC_ALL", c.lcAll);
    if (c.lcNumeric)
        environment_.Set("LC_NUMERIC", c.lcNumeric);
    if (c.lang)
        environment_.Set("LANG", c.lang);
    // Taken after the variables are set but before the call, so the last expectation checks that
    // reading the format leaves no changed C locale behind.
    const std::string processLocale = std::setlocale(LC_ALL, nullptr);

    const NumberFormat format = ReadLocaleNumberFormat();

    EXPECT_EQ(format.decimalSeparator, c.decimal);
    EXPECT_EQ(format.thousandSeparator, c.thousand);
    EXPECT_EQ(std::setlocale(LC_ALL, nullptr), processLocale) << "process locale changed";
}

INSTANTIATE_TEST_SUITE_P(
    Locales, ReadLocaleNumberFormatTest,
    ::testing::Values(
        // fr_FR groups with U+202F, three bytes: the default "," is used.
        LocaleCase{"French", "fr_FR.UTF-8", nullptr, nullptr, ',', ','},
        LocaleCase{"German", "de_DE.UTF-8", nullptr, nullptr, ',', '.'},
        LocaleCase{"American", "en_US.UTF-8", nullptr, nullptr, '.', ','},
        // The C locale has no thousands separator.
        LocaleCase{"C", "C", nullptr, nullptr, '.', ','},
        LocaleCase{"nothing set", nullptr, nullptr, nullptr, '.', ','},
        LocaleCase{"unknown locale", "xx_XX.UTF-8", nullptr, nullptr, '.', ','},
        LocaleCase{"LANG alone", nullptr, nullptr, "de_DE.UTF-8", ',', '.'},
        LocaleCase{"LC_NUMERIC over LANG", nullptr, "en_US.UTF-8", "de_DE.UTF-8", '.', ','},
        LocaleCase{"LC_ALL over LC_NUMERIC", "de_DE.UTF-8", "en_US.UTF-8", nullptr, ',', '.'}));

TEST(ReadLocaleNumberFormat, GermanLocaleReachesTheTexts)
{
    ScopedLocaleEnvironment environment;
    environment.Set("LC_ALL", "de_DE.UTF-8");
    const NumberFormat german = ReadLocaleNumberFormat();
    EXPECT_EQ(FormatFixed(1234.5L, 6, 2, german), "1234,50");
    EXPECT_EQ(ParseFloat("12,5", german), 12.5L);
    // With a comma as decimal separator, a point is refused both as the decimal mark and as
    // thousands grouping.
    EXPECT_ANY_THROW(ParseFloat("12.5", german));
    EXPECT_ANY_THROW(ParseFloat("1.234,5", german));

    // Read again under another locale: the separators follow.
    environment.Set("LC_ALL", "en_US.UTF-8");
    EXPECT_EQ(FormatGeneral(-2.5L, ReadLocaleNumberFormat()), "-2.5");
}

TEST(ReadLocaleNumberFormat, AfterSetlocaleTheProcessLocaleIsKept)
{
    ScopedLocaleEnvironment environment;
    environment.Set("LC_ALL", "fr_FR.UTF-8");
    const std::string before = std::setlocale(LC_ALL, nullptr);
    // Here the process locale is first switched to the environment's fr_FR. Reading must keep that
    // locale rather than restore the earlier one, and the test puts back the saved locale itself.
    ASSERT_NE(std::setlocale(LC_ALL, ""), nullptr);
    EXPECT_EQ(ReadLocaleNumberFormat().decimalSeparator, ',');
    EXPECT_EQ(std::string(std::setlocale(LC_ALL, nullptr)), "fr_FR.UTF-8");
    std::setlocale(LC_ALL, before.c_str());
}

} // namespace
} // namespace convtaux
