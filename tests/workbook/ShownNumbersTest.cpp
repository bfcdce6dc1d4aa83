// Every cell of a corpus of number formats, imported as the sheet shows it, against LibreOffice's
// own "as shown" CSV of the same file under the same locale (data/shown/make-shown-fixtures.sh).
#include <gtest/gtest.h>

#include <string>

#include "WorkbookReader.h"

namespace {

struct ShownFixture {
    const char* workbook;
    // Set while the format's reader does not yet show numbers through their formats.
    const char* pending;
};

constexpr ShownFixture FIXTURES[] = {
    {"corpus.xlsx", nullptr},
    {"libreoffice.xlsx", nullptr},
    {"libreoffice.xls", "the .xls reader: the 1900 system's first two months and #NAME? differ"},
    {"libreoffice.ods", "the .ods number styles: question marks, grouped exponents, decimals across text, "
                        "system dates, ids 42 and 44, error texts differ"},
    {"libreoffice.fods", "as .ods"},
};

struct ShownCase {
    ShownFixture fixture;
    ShownLocale locale;
};

std::string shownPath(const std::string& name) {
    return std::string(TESSARA_WORKBOOK_TEST_DATA) + "/shown/" + name;
}

class ShownNumbers : public testing::TestWithParam<ShownCase> {};

TEST_P(ShownNumbers, EveryCellAsLibreOfficeShowsIt) {
    const ShownCase& param = GetParam();
    if (param.fixture.pending != nullptr)
        GTEST_SKIP() << param.fixture.pending;
    const std::string localeName = param.locale == ShownLocale::ZhCn ? "zh_CN" : "en_US";

    ImportOptions csv;
    csv.numbers = NumberStyle::Plain;
    csv.captionColumn = 2; // what the row is about
    const ImportResult expected =
        importWorkbook(shownPath(std::string(param.fixture.workbook) + "." + localeName + ".csv"), csv);
    ASSERT_TRUE(expected.error.empty()) << expected.error;

    ImportOptions shown;
    shown.numbers = NumberStyle::Shown;
    shown.locale = param.locale;
    const ImportResult result = importWorkbook(shownPath(param.fixture.workbook), shown);
    ASSERT_TRUE(result.error.empty()) << result.error;

    ASSERT_EQ(result.texts.size(), expected.texts.size());
    for (std::size_t row = 1; row < expected.texts.size(); ++row) {
        EXPECT_EQ(result.texts[row], expected.texts[row]) << "row " << row + 1 << " (" << expected.captions[row] << ")";
    }
}

std::string caseName(const testing::TestParamInfo<ShownCase>& info) {
    std::string name = info.param.fixture.workbook;
    for (char& c : name) {
        if (c == '.')
            c = '_';
    }
    return name + (info.param.locale == ShownLocale::ZhCn ? "_zh_CN" : "_en_US");
}

std::vector<ShownCase> allCases() {
    std::vector<ShownCase> cases;
    for (const ShownFixture& fixture : FIXTURES) {
        for (ShownLocale locale : {ShownLocale::EnUs, ShownLocale::ZhCn})
            cases.push_back({fixture, locale});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Fixtures, ShownNumbers, testing::ValuesIn(allCases()), caseName);

} // namespace
