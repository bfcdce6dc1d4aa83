// Every cell of a corpus of number formats, imported as the sheet shows it, against LibreOffice's
// own "as shown" CSV of the same file under the same locale (data/shown/make-shown-fixtures.sh).
#include <gtest/gtest.h>

#include <string>

#include "WorkbookReader.h"

namespace {

constexpr const char* FIXTURES[] = {"corpus.xlsx", "libreoffice.xlsx", "libreoffice.xls", "libreoffice.ods",
                                    "libreoffice.fods"};

// Rows where LibreOffice shows something other than what the file stores: there the import gives
// the stored text.
struct StoredDifference {
    const char* workbook;
    std::size_t row; // as the sheet numbers it
    const char* stored;
};
// LibreOffice writes its =NOSUCHNAME() to .xls as the formula =#N/A with the stored result #NAME?,
// and shows the file's cell by calculating that formula again.
constexpr StoredDifference STORED_DIFFERENCES[] = {{"libreoffice.xls", 238, "#NAME?"}};

const char* storedText(const std::string& workbook, std::size_t row) {
    for (const StoredDifference& difference : STORED_DIFFERENCES) {
        if (workbook == difference.workbook && row == difference.row)
            return difference.stored;
    }
    return nullptr;
}

struct ShownCase {
    const char* workbook;
    ShownLocale locale;
};

std::string shownPath(const std::string& name) {
    return std::string(TESSARA_WORKBOOK_TEST_DATA) + "/shown/" + name;
}

class ShownNumbers : public testing::TestWithParam<ShownCase> {};

TEST_P(ShownNumbers, EveryCellAsLibreOfficeShowsIt) {
    const ShownCase& param = GetParam();
    const std::string localeName = param.locale == ShownLocale::ZhCn ? "zh_CN" : "en_US";

    ImportOptions csv;
    csv.numbers = NumberStyle::Plain;
    csv.captionColumn = 2; // what the row is about
    const ImportResult expected =
        importWorkbook(shownPath(std::string(param.workbook) + "." + localeName + ".csv"), csv);
    ASSERT_TRUE(expected.error.empty()) << expected.error;

    ImportOptions shown;
    shown.numbers = NumberStyle::Shown;
    shown.locale = param.locale;
    const ImportResult result = importWorkbook(shownPath(param.workbook), shown);
    ASSERT_TRUE(result.error.empty()) << result.error;

    ASSERT_EQ(result.texts.size(), expected.texts.size());
    for (std::size_t row = 1; row < expected.texts.size(); ++row) {
        const char* stored = storedText(param.workbook, row + 1);
        EXPECT_EQ(result.texts[row], stored != nullptr ? std::string(stored) : expected.texts[row])
            << "row " << row + 1 << " (" << expected.captions[row] << ")";
    }
}

std::string caseName(const testing::TestParamInfo<ShownCase>& info) {
    std::string name = info.param.workbook;
    for (char& c : name) {
        if (c == '.')
            c = '_';
    }
    return name + (info.param.locale == ShownLocale::ZhCn ? "_zh_CN" : "_en_US");
}

std::vector<ShownCase> allCases() {
    std::vector<ShownCase> cases;
    for (const char* workbook : FIXTURES) {
        for (ShownLocale locale : {ShownLocale::EnUs, ShownLocale::ZhCn})
            cases.push_back({workbook, locale});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Fixtures, ShownNumbers, testing::ValuesIn(allCases()), caseName);

} // namespace
