// The format language on its own: a value through a code under a locale.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "CivilDate.h"
#include "NumberFormat.h"

namespace {

// Puts values through format codes with shownText and compares the texts, then checks the
// neighbouring functions that supply a code for a built-in id and sort a code into a kind. CASES
// serves the first test with written-out results; the second needs none, as it sets two spellings
// of a code against each other. The date tests vary the day that serial numbers count from, which
// the other tests leave at the context's default.
struct FormatCase {
    const char* code;
    CellValue value;
    ShownLocale locale;
    const char* expected;
};

const FormatCase CASES[] = {
    {"", 0.1 + 0.2, ShownLocale::EnUs, "0.3"},
    {"General", 1e20, ShownLocale::EnUs, "1E+020"},
    {"General", 1.0 / 3, ShownLocale::EnUs, "0.333333333333333"},
    {"General", -1.5e-10, ShownLocale::EnUs, "-1.5E-10"},
    {"00000", 123.0, ShownLocale::EnUs, "00123"},
    {"#,##0.00", -1234567.891, ShownLocale::EnUs, "-1,234,567.89"},
    {"0.00", 0.125, ShownLocale::EnUs, "0.13"},
    {"0.00", -0.001, ShownLocale::EnUs, "0.00"},
    {"#.##", 12.0, ShownLocale::EnUs, "12"},
    {"0.0,,\"M\"", 123456789.0, ShownLocale::EnUs, "123.5M"},
    {"0.00%", 0.125, ShownLocale::EnUs, "12.50%"},
    {"0.00E+00", 0.000123, ShownLocale::EnUs, "1.23E-04"},
    {"##0.0E+0", 123456.0, ShownLocale::EnUs, "123.5E+3"},
    {"# ?"
     "?/??",
     3.14159, ShownLocale::EnUs, "3 14/99"},
    {"# ?/?", 2.0, ShownLocale::EnUs, "2    "},
    {"?/8", 0.625, ShownLocale::EnUs, "5/8"},
    {"_(\"$\"* #,##0.00_)", 1234.5, ShownLocale::EnUs, " $1,234.50 "},
    {"0.00;(0.00)", -5.0, ShownLocale::EnUs, "(5.00)"},
    {"[>100]\"big \"0;\"small \"0", -50.0, ShownLocale::EnUs, "small 50"},
    {"0;-0;;@", 0.0, ShownLocale::EnUs, ""},
    {"yyyy-mm-dd hh:mm:ss", 45356.5732638889, ShownLocale::EnUs, "2024-03-05 13:45:30"},
    {"ddd mmm d", 45351.0, ShownLocale::ZhCn, "四 2月 29"},
    {"h:mm AM/PM", 0.5732638889, ShownLocale::ZhCn, "1:45 下午"},
    {"[$-409]mmmm d, yyyy", 45356.0, ShownLocale::ZhCn, "March 5, 2024"},
    {"[h]:mm:ss", 1.5, ShownLocale::EnUs, "36:00:00"},
    {"hh:mm:ss", 0.99999999, ShownLocale::EnUs, "23:59:59"},
    {"yyyy-mm-dd hh:mm", 0.99999999, ShownLocale::EnUs, "1899-12-31 00:00"},
    {"0.00;-0.00;0;\"[\"@\"]\"", std::string("abc"), ShownLocale::EnUs, "[abc]"},
    {"0.00", std::string("abc"), ShownLocale::EnUs, "abc"},
    {"General", true, ShownLocale::EnUs, "TRUE"},
    {"0.00", true, ShownLocale::EnUs, "1.00"},
    {"General", CellError{.text = "#DIV/0!"}, ShownLocale::EnUs, "#DIV/0!"},
    {"General", CellError{0x2A}, ShownLocale::EnUs, "#N/A"},
    {"General", CellError{0x00}, ShownLocale::EnUs, "#NULL!"},
};

TEST(NumberFormat, ShowsValuesThroughCodes) {
    for (const FormatCase& c : CASES) {
        const ShownContext context{.locale = c.locale, .dates = {}};
        EXPECT_EQ(shownText(c.value, c.code, context), c.expected) << "code " << c.code;
    }
}

// Codes of plain digits take a fast path; the same code with an empty literal ("") takes the
// placeholders' general one. Both must agree on every value.
TEST(NumberFormat, PlainDigitsShowAsThePlaceholdersDo) {
    const char* const codes[] = {"0", "0.00", "#,##0.00", "00000", "#,##0", "#.000", "#", "0.0"};
    // Picked around halves and carries, where two roundings would part first: 9.995 may gain a
    // digit before the point, 2.675 and 1.005 have no exact binary form, and -0.004 rounds to
    // zero, which raises the question of its sign.
    std::vector<double> values = {0,     0.004, 0.005,   0.5,       -0.004,    -0.005, 0.995, 9.995, 19.999,
                                  999.5, 1002,  1234.5,  -1234.567, 99999.995, 123,    4711,  1e15,  123456789012345.6,
                                  1e19,  -1e19, 1.5e-10, 2.675,     1.005,     0.125,  -0.5,  1e25,  -7.77e21};
    // Adds 1999 values of alternating sign, odd i positive, with powers of ten from -6 to 10: i =
    // 1 gives 1.5 / 7 * 1e-5, about 2.1e-6, and i = 2 gives about -4.3e-5.
    for (int i = 1; i < 2000; ++i)
        values.push_back(1.5 * i * (i % 2 ? 1 : -1) / 7.0 * std::pow(10.0, i % 17 - 6));
    for (const char* code : codes) {
        const std::string general = std::string(code) + "\"\"";
        for (double value : values)
            EXPECT_EQ(shownText(value, code, {}), shownText(value, general, {})) << code << " " << value;
    }
}

TEST(NumberFormat, DateSystems) {
    // Serial 60 is the 29 February that 1900 never had. Plain addition to 1899-12-30 is right from
    // 61 on (1900-03-01), but would make serial 1 the 31st of December, so the days before 60 have
    // to move on by one.
    const ShownContext leapDay{.dates = {.nullDate = daysFromCivil(1899, 12, 30), .has1900LeapDay = true}};
    EXPECT_EQ(shownText(60.0, "yyyy-mm-dd", leapDay), "1900-02-29");
    EXPECT_EQ(shownText(1.0, "yyyy-mm-dd", leapDay), "1900-01-01");
    EXPECT_EQ(shownText(61.0, "yyyy-mm-dd", leapDay), "1900-03-01");
    const ShownContext system1904{.dates = {.nullDate = daysFromCivil(1904, 1, 1), .has1900LeapDay = false}};
    EXPECT_EQ(shownText(0.0, "yyyy-mm-dd", system1904), "1904-01-01");
    // The same day as serial 45356 in CASES: the two systems lie 1462 days apart.
    EXPECT_EQ(shownText(43894.0, "yyyy-mm-dd", system1904), "2024-03-05");
}

TEST(NumberFormat, BuiltinIdsFollowTheLocale) {
    EXPECT_EQ(builtinFormatCode(0, ShownLocale::EnUs), "General");
    EXPECT_EQ(builtinFormatCode(14, ShownLocale::EnUs), "m/d/yyyy");
    EXPECT_EQ(shownText(45356.0, builtinFormatCode(14, ShownLocale::ZhCn), {}), "2024-3-5");
    EXPECT_EQ(shownText(45356.0, builtinFormatCode(31, ShownLocale::ZhCn), {}), "2024年3月5日");
    // An id without a code, or a negative one, gives an empty string.
    EXPECT_EQ(builtinFormatCode(23, ShownLocale::EnUs), "");
    EXPECT_EQ(builtinFormatCode(-1, ShownLocale::EnUs), "");
}

TEST(NumberFormat, KindsOfFormats) {
    EXPECT_EQ(shownKind("General"), ShownKind::Plain);
    EXPECT_EQ(shownKind("#,##0.00"), ShownKind::Plain);
    // Several zeros before the point pad the number; the single one in "#,##0.00" doesn't, and
    // that code stays Plain.
    EXPECT_EQ(shownKind("00000"), ShownKind::LeadingZeros);
    EXPECT_EQ(shownKind("yyyy-mm-dd"), ShownKind::Date);
    EXPECT_EQ(shownKind("hh:mm:ss"), ShownKind::Time);
    EXPECT_EQ(shownKind("0.00%"), ShownKind::Percent);
    // The symbol inside the brackets makes it currency; "[$-409]" in CASES has none and just sets
    // the language of the month.
    EXPECT_EQ(shownKind("[$¥-804]#,##0.00"), ShownKind::Currency);
    EXPECT_EQ(shownKind("# ?/?"), ShownKind::Other);
}

} // namespace
