#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <locale>

#include <gtest/gtest.h>

#include "VariantToString.h"

namespace {

struct Case {
    CellValue value;
    const char* text;
};

TEST(VariantToString, ConvertsEachKindOfValue) {
    const Case cases[] = {
        {std::monostate{}, ""},
        {12.0, "12.00"},
        {3.14159, "3.14"},
        {-0.5, "-0.50"},
        {2.675, "2.67"}, // the double lies just below 2.675, as "%.2f" sees it too
        {0.005, "0.01"},
        {45000.5, "45000.50"},
        {1e20, "100000000000000000000.00"},
        {std::string("abc"), "abc"},
        {std::string("  "), "  "},
        {std::string("你好"), "你好"},
        {true, "-1"},
        {false, "0"},
        {CellError{7}, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VariantToString(c.value), c.text) << "case " << c.text;
}

TEST(VariantToString, MatchesPrintfInTheCLocale) {
    for (double value : {0.125, 0.375, 1.005, 123456.785, -2.5, 1e-9, 9007199254740993.0}) {
        char expected[64];
        std::snprintf(expected, sizeof expected, "%.2f", value);
        EXPECT_EQ(formatFixed2(value), expected);
    }
    EXPECT_EQ(formatFixed2(1.7976931348623157e308).size(), 309u + 3u);
}

// The program runs with the C locale taken from the environment; numbers must not follow it.
TEST(VariantToString, IgnoresACommaDecimalLocale) {
    const char* saved = std::setlocale(LC_ALL, nullptr);
    const std::string previous = saved ? saved : "C";
#ifdef TESSARA_TEST_LOCPATH
    if (!std::getenv("LOCPATH"))
        setenv("LOCPATH", TESSARA_TEST_LOCPATH, 0); // the locale built beside this test
#endif
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8"))
        GTEST_SKIP() << "no de_DE.UTF-8 locale on this machine";
    char check[16];
    std::snprintf(check, sizeof check, "%.2f", 3.14159);
    EXPECT_STREQ(check, "3,14"); // the locale is really in force
    std::locale::global(std::locale("de_DE.UTF-8"));
    EXPECT_EQ(VariantToString(3.14159), "3.14");
    EXPECT_EQ(VariantToString(1234567.0), "1234567.00");
    std::locale::global(std::locale::classic());
    std::setlocale(LC_ALL, previous.c_str());
}

} // namespace
