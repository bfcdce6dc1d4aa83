// --sheet, --column, --skip, --numbers and --locale of `tessara import` and `tessara batch`, and what
// they tell of the cells on standard error.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "ImportChoices.h"
#include "NumberFormat.h"
#include "ProcessRunner.h"
#include "TempFolder.h"

namespace {

// A flat OpenDocument spreadsheet: "Sheet1", then "Codes" with a header row, text in A and
// numbers in B.
const char CODES_FODS[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" office:version="1.3"
 office:mimetype="application/vnd.oasis.opendocument.spreadsheet">
 <office:body><office:spreadsheet>
  <table:table table:name="Sheet1"><table:table-row><table:table-cell office:value-type="string"><text:p>decoy</text:p></table:table-cell></table:table-row></table:table>
  <table:table table:name="Codes">
   <table:table-row><table:table-cell office:value-type="string"><text:p>Code</text:p></table:table-cell><table:table-cell office:value-type="string"><text:p>Amount</text:p></table:table-cell></table:table-row>
   <table:table-row><table:table-cell office:value-type="string"><text:p>x1</text:p></table:table-cell><table:table-cell office:value-type="float" office:value="1002"/></table:table-row>
   <table:table-row><table:table-cell office:value-type="string"><text:p>x2</text:p></table:table-cell><table:table-cell office:value-type="float" office:value="0.1"/></table:table-row>
  </table:table>
 </office:spreadsheet></office:body>
</office:document>
)";

// Puts the command in front of a copy of the arguments, so a case keeps its own list and can be
// run again with another command.
std::vector<std::string> with(std::vector<std::string> args, const std::string& command) {
    args.insert(args.begin(), command);
    return args;
}

// Letters count in base 26 with A as 1, less one at the end, and case does not matter. "Aa" is 1 *
// 26 + 1 - 1 = 26, and "XFD" is 24 * 676 + 6 * 26 + 4 - 1 = 16383.
TEST(ImportChoices, ColumnLettersAThroughXfd) {
    EXPECT_EQ(columnOfLetters("A"), 0);
    EXPECT_EQ(columnOfLetters("b"), 1);
    EXPECT_EQ(columnOfLetters("Aa"), 26);
    EXPECT_EQ(columnOfLetters("XFD"), 16383);
    // "XFE" would be 16384, one past the last column. "Ä" is a letter but not an ASCII one.
    for (const char* bad : {"", "XFE", "AAAA", "1", "A1", "-", "Ä"})
        EXPECT_FALSE(columnOfLetters(bad)) << bad;
}

TEST(ImportChoices, ImportPrintsTheChosenSheetColumnAndRows) {
    TempFolder dir;
    const std::string fods = dir.file("codes.fods");
    writeFile(fods, CODES_FODS);
    const std::string csv = dir.file("codes.csv");
    // The last row has two fields only, so column C is absent there, and the quoted comma must not
    // split its field.
    writeFile(csv, "Code,Amount,Note\r\nx1,1002,\"a, b\"\r\nx2,0.1\r\n");
    struct Case {
        std::vector<std::string> args;
        std::string out;
    };
    // Without --sheet the first sheet is read, hence "decoy". Numbers are fixed to two decimals by
    // default, so 0.1 becomes 0.10. Skipping 9 of 3 rows leaves nothing and is no error. A row
    // without the chosen column still gives an empty line: column C after one skipped row gives
    // "a, b" and a blank, column AA three blanks.
    const Case cases[] = {
        {{fods}, "decoy\n"},
        {{fods, "--sheet", "Codes"}, "Code\nx1\nx2\n"},
        {{fods, "--sheet=Codes", "--column", "b", "--skip", "1"}, "1002.00\n0.10\n"},
        {{fods, "--sheet", "Codes", "--column", "B", "--skip", "1", "--numbers", "plain", "--json"},
         "[\"1002\",\"0.1\"]\n"},
        {{fods, "--sheet", "Codes", "--column", "B", "--skip", "1", "--numbers", "shown", "--locale", "zh-CN"},
         "1002\n0.1\n"},
        {{fods, "--sheet", "Codes", "--skip", "9"}, ""},
        {{csv, "--column", "C", "--skip", "1"}, "a, b\n\n"},
        {{csv, "--column", "AA"}, "\n\n\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        const ProcessResult run = runTessara(with(c.args, "import"));
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.out, c.out);
        // A clean import says nothing at all, so a stray warning fails the case too.
        EXPECT_EQ(run.err, "");
    }
}

TEST(ImportChoices, RefusesBadValuesAndSheetsThatAreNotThere) {
    TempFolder dir;
    const std::string fods = dir.file("codes.fods");
    writeFile(fods, CODES_FODS);
    const std::string csv = dir.file("codes.csv");
    // The file is there and readable, so the refusals can only come from the options.
    writeFile(csv, "a\n");
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        std::string message;
    };
    // Status 2 is for a value that is refused as such, 3 for a valid sheet name that the file
    // cannot satisfy. Number styles and sheet names are matched by case: "Shown" and "codes" are
    // both refused. "-1" is taken as the value of --skip, not as another option.
    const Case cases[] = {
        {{csv, "--column", "1"}, 2, "invalid column '1' for --column (A to XFD)"},
        {{csv, "--column", "XFE"}, 2, "invalid column 'XFE'"},
        {{csv, "--skip", "-1"}, 2, "invalid number of rows to skip '-1' for --skip (0 to 1048576)"},
        {{csv, "--skip", "x"}, 2, "--skip"},
        {{csv, "--numbers", "round"}, 2, "invalid number style 'round' for --numbers (fixed, plain or shown)"},
        {{csv, "--numbers", "Shown"}, 2, "invalid number style 'Shown'"},
        {{csv, "--locale", "zh_CN"}, 2, "invalid locale 'zh_CN' for --locale (en-US or zh-CN)"},
        {{csv, "--locale", ""}, 2, "invalid locale '' for --locale"},
        {{csv, "--sheet", ""}, 2, "the sheet name for --sheet is empty"},
        {{csv, "--sheet", "Codes"},
         3,
         "cannot import '" + csv + "': it is a text file (.csv), which has no sheets, so the sheet \"Codes\""},
        {{fods, "--sheet", "codes"}, 3, "cannot import '" + fods + "': the workbook has no sheet named \"codes\""},
    };
    for (const char* command : {"import", "batch"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(command + testing::PrintToString(c.args));
            std::vector<std::string> args = c.args;
            // The comparison goes through std::string because command is a char pointer, and == on
            // pointers would not compare the text. Batch gets an output folder; import prints to
            // standard output instead.
            if (std::string(command) == "batch")
                args.insert(args.end(), {"-o", dir.file("pages")});
            const ProcessResult run = runTessara(with(args, command));
            EXPECT_EQ(run.exitCode, c.exitCode);
            EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
            // A refusal leaves standard output empty, so a script reading it gets no partial list.
            EXPECT_EQ(run.out, "");
        }
    }
}

// Column B of "Sheet1": a header, a number, a boolean, two error cells; C a caption with a third.
const char ERRORS_FODS[] = R"fods(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:calcext="urn:org:documentfoundation:names:experimental:calc:xmlns:calcext:1.0" office:version="1.3"
 office:mimetype="application/vnd.oasis.opendocument.spreadsheet">
 <office:body><office:spreadsheet>
  <table:table table:name="Sheet1">
   <table:table-row><table:table-cell/><table:table-cell office:value-type="string"><text:p>SKU</text:p></table:table-cell></table:table-row>
   <table:table-row><table:table-cell/><table:table-cell office:value-type="float" office:value="12"/><table:table-cell office:value-type="string"><text:p>twelve</text:p></table:table-cell></table:table-row>
   <table:table-row><table:table-cell/><table:table-cell office:value-type="boolean" office:boolean-value="true"/><table:table-cell table:formula="of:=1/0" office:value-type="string" office:string-value="" calcext:value-type="error"><text:p>#DIV/0!</text:p></table:table-cell></table:table-row>
   <table:table-row><table:table-cell/><table:table-cell table:formula="of:=NA()" office:value-type="string" office:string-value="" calcext:value-type="error"><text:p>#N/A</text:p></table:table-cell></table:table-row>
   <table:table-row><table:table-cell/><table:table-cell table:formula="of:=NA()" office:value-type="string" office:string-value="" calcext:value-type="error"><text:p>#N/A</text:p></table:table-cell></table:table-row>
  </table:table>
 </office:spreadsheet></office:body>
</office:document>
)fods";

// Error cells are named on standard error in every number style, for import and batch alike, and
// the exit status stays 0.
TEST(ImportChoices, ErrorCellsAreNamedAndTheImportStillSucceeds) {
    TempFolder dir;
    const std::string fods = dir.file("errors.fods");
    writeFile(fods, ERRORS_FODS);
    struct Case {
        std::vector<std::string> args;
        std::string outStart; // the texts up to the first error cell
        std::string warning;
    };
    // Rows 4 and 5 are counted from the top of the sheet, although the cases skip row 1. The text
    // is shared by the fixed and plain styles and by the batch below.
    const std::string blank = "tessara: warning: column B holds 2 error cells (rows 4, 5): their labels are blank\n";
    // After one skipped row, column B gives 12, the boolean and the two errors. The boolean comes
    // out as -1 in the fixed and plain styles and as TRUE in the shown style. Skipping 4 rows
    // leaves a single error cell, which switches the warning to the singular.
    const Case cases[] = {
        {{fods, "--column", "B", "--skip", "1"}, "12.00\n-1\n", blank},
        {{fods, "--column", "B", "--skip", "1", "--numbers", "plain"}, "12\n-1\n", blank},
        {{fods, "--column", "B", "--skip", "1", "--numbers", "shown"},
         "12\nTRUE\n",
         "tessara: warning: column B holds 2 error cells (rows 4, 5): their labels show the error's text\n"},
        {{fods, "--column", "B", "--skip", "4", "--json"},
         "[\"", // row 5 only
         "tessara: warning: column B holds 1 error cell (row 5): its label is blank\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        const ProcessResult run = runTessara(with(c.args, "import"));
        EXPECT_EQ(run.exitCode, 0);
        // rfind with position 0 can match only at the very start, so this tests a prefix.
        EXPECT_EQ(run.out.rfind(c.outStart, 0), 0u) << run.out;
        // Compared whole, so a second warning or other wording fails.
        EXPECT_EQ(run.err, c.warning);
    }
    // The batch tells the same, and counts the caption column's error cells too.
    const ProcessResult batch = runTessara({"batch", fods, "--column", "B", "--skip", "1", "-o", dir.file("pages")});
    EXPECT_EQ(batch.exitCode, 0);
    // Searched for rather than compared whole, so the batch may print other lines beside the
    // warning.
    EXPECT_NE(batch.err.find(blank), std::string::npos) << batch.err;
    const ProcessResult captions = runTessara({"batch", fods, "--column", "B", "--skip", "1", "--caption-column", "C",
                                               "-o", dir.file("captions.pdf"), "--numbers", "shown"});
    EXPECT_EQ(captions.exitCode, 0);
    // Column B adds rows 4 and 5, and caption column C adds the #DIV/0! in row 3. The rows come as
    // one sorted list across both columns.
    EXPECT_NE(captions.err.find("warning: columns B and C hold 3 error cells (rows 3, 4, 5): their labels show the "
                                "error's text\n"),
              std::string::npos)
        << captions.err;
}

// The locale of formats comes from the environment unless --locale names one.
TEST(ImportChoices, LocaleFollowsTheEnvironmentUnlessChosen) {
    // In the order in which POSIX looks them up for times: LC_ALL overrides LC_TIME, which
    // overrides LANG. This test calls the option parser in its own process, so it has to change
    // its own environment.
    const char* const names[] = {"LC_ALL", "LC_TIME", "LANG"};
    // An empty optional means the variable was not set, which differs from being set to nothing;
    // the restoring loop needs to know which it was.
    std::optional<std::string> saved[3];
    for (int k = 0; k < 3; ++k) {
        // The value is copied into a string before unsetenv, because the pointer from getenv may
        // not stay valid after that.
        if (const char* value = std::getenv(names[k]))
            saved[k] = value;
        unsetenv(names[k]);
    }
    // Parses just the two options given in SPECS, expects no error and returns the locale alone.
    const auto parsed = [](std::vector<const char*> args) {
        static constexpr OptionSpec SPECS[] = {NUMBERS_OPTION, LOCALE_OPTION};
        std::string error;
        const ImportOptions options = importOptionsOf(parseArguments(args, SPECS), error);
        EXPECT_EQ(error, "");
        return options.locale;
    };
    setenv("LANG", "zh_CN.UTF-8", 1);
    // With LC_ALL and LC_TIME cleared, LANG decides; choosing a number style does not touch the
    // locale.
    EXPECT_EQ(parsed({"--numbers", "shown"}), ShownLocale::ZhCn);
    EXPECT_EQ(parsed({"--locale", "en-US"}), ShownLocale::EnUs);
    // LANG still says zh_CN, so the next check shows LC_ALL winning. British English has no locale
    // of its own here and comes out as en-US.
    setenv("LC_ALL", "en_GB.UTF-8", 1);
    EXPECT_EQ(parsed({}), ShownLocale::EnUs);
    EXPECT_EQ(parsed({"--locale=zh-CN"}), ShownLocale::ZhCn);
    // The checks above are EXPECT, not ASSERT, so this loop runs even after one has failed and
    // later tests in the process get their environment back.
    for (int k = 0; k < 3; ++k) {
        if (saved[k])
            setenv(names[k], saved[k]->c_str(), 1);
        else
            unsetenv(names[k]);
    }
}

TEST(ImportChoices, HelpSaysWhatEachNumberStyleGives) {
    for (const char* command : {"import", "batch"}) {
        SCOPED_TRACE(command);
        const ProcessResult run = runTessara({command, "--help"});
        EXPECT_EQ(run.exitCode, 0);
        // The examples carry the difference between the styles: 12 is given as 12.00 by fixed and
        // as 12 by plain.
        for (const char* words :
             {"--numbers fixed|plain|shown", "fixed \"%.2f\" (12.00, 3.50)", "as it is (12, 3.5)",
              "as the spreadsheet shows the cell", "--locale en-US|zh-CN", "(fixed, plain or shown;"})
            EXPECT_NE(run.out.find(words), std::string::npos) << words;
    }
}

// The rows that batch names are the rows of the sheet, headers counted.
TEST(ImportChoices, BatchNamesSheetRowsAfterHeaderRows) {
    TempFolder dir;
    const std::string csv = dir.file("texts.csv");
    // The long text is on row 3 with the header counted. Version 40 at level H holds 1273 bytes,
    // so 2000 cannot fit.
    writeFile(csv, "Header\nfits\n" + std::string(2000, 'a') + "\n");
    const ProcessResult run = runTessara({"batch", csv, "-o", dir.file("pages"), "-l", "H", "--skip", "1"});
    EXPECT_EQ(run.exitCode, 1);
    // With the skipped header left out of the count this would read row 2.
    EXPECT_NE(run.err.find("row 3 of '" + csv + "': the text (2000 bytes)"), std::string::npos) << run.err;

    std::string urls = "Header\n";
    // Ten texts on rows 2 to 11, each 30 bytes long.
    for (int i = 1; i <= 10; ++i)
        urls += "https://example.com/item/" + std::to_string(10000 + i) + "\n";
    writeFile(csv, urls);
    // The dense grid without --dpi gives pages of preview size, whose symbols fail the check; that
    // is what makes the report name rows.
    const ProcessResult check = runTessara({"batch", csv, "-o", dir.file("checked"), "--rows", "10", "--cols", "10",
                                            "--paper", "210x297", "--check", "--skip", "1"});
    EXPECT_EQ(check.exitCode, 4) << check.err;
    EXPECT_NE(check.err.find("\n  row 2: Will not scan"), std::string::npos) << check.err;
    // The colon belongs to the search: without it "row 1" would also match rows 10 and 11, which
    // hold texts.
    EXPECT_EQ(check.err.find("\n  row 1: "), std::string::npos) << check.err;
}

} // namespace
