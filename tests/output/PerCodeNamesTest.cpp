// The names of the files of a per-code batch: row names, texts made safe as names, collisions.
#include <gtest/gtest.h>

#include "PerCodeNames.h"

namespace {

// The width is the digit count of the last row, but not less than four, so the names of one batch
// all have the same length and sort in row order: row 7 gives "0007" when the last row is 9999,
// and "00007" when it is 12345.
TEST(PerCodeNames, RowNamesArePaddedToTheLastRowAndAtLeastFourDigits) {
    struct Case {
        std::int64_t row, lastRow;
        std::string stem;
    };
    const Case cases[] = {
        {1, 25, "0001"},
        {25, 25, "0025"},
        {7, 9999, "0007"},
        {7, 12345, "00007"},
        {12345, 12345, "12345"},
        {1, 1, "0001"},
        {1048576, 1048576, "1048576"},
        {3, 1000000, "0000003"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rowFileStem(c.row, c.lastRow), c.stem) << c.row << " of " << c.lastRow;
}

TEST(PerCodeNames, TextsAreMadeSafeAsFileNames) {
    struct Case {
        std::string text;
        std::string stem;
    };
    // Slashes, backslashes and control characters are replaced anywhere, a dot or hyphen only as
    // the first character: ".." gives "_." and "a-b.c" stays. One character gives one underscore
    // whatever its length in bytes, as with the two bytes C2 85. The text with a zero byte states
    // its length, since a plain literal would end at that byte.
    const Case cases[] = {
        {"hello", "hello"},
        {"a/b", "a_b"},
        {"a\\b", "a_b"},
        {"../../etc/passwd", "_._.._etc_passwd"},
        {".", "_"},
        {"..", "_."},
        {".hidden", "_hidden"},
        {"-x", "_x"},
        {"--rm -rf", "_-rm -rf"},
        {"a-b.c", "a-b.c"},
        {"tab\there\nnew\rline\x7f", "tab_here_new_line_"},
        {std::string("zero\0byte", 9), "zero_byte"},
        {"C1 \xC2\x85 next line, \xC2\xA0 no-break space stays", "C1 _ next line, \xC2\xA0 no-break space stays"},
        {"名称 / 規格", "名称 _ 規格"},
        {"Mixed Case", "Mixed Case"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(textFileStem(c.text), c.stem) << testing::PrintToString(c.text);
}

TEST(PerCodeNames, LongTextsAreCutOnACharacterBoundary) {
    // 100 characters of three bytes: 200 bytes end inside the 67th.
    std::string chinese;
    for (int k = 0; k < 100; ++k)
        chinese += "码";
    // 200 / 3 leaves 66 whole characters, and 66 * 3 = 198 bytes; the two bytes left over would be
    // a broken character.
    const std::string stem = textFileStem(chinese);
    EXPECT_EQ(stem.size(), 198u);
    EXPECT_EQ(stem, chinese.substr(0, 198));
    // ASCII is cut at exactly 200 bytes; a leading character made safe counts as one byte.
    EXPECT_EQ(textFileStem(std::string(300, 'a')), std::string(200, 'a'));
    EXPECT_EQ(textFileStem("." + std::string(300, 'a')), "_" + std::string(199, 'a'));
}

TEST(PerCodeNames, FileNamesOfABatch) {
    struct Case {
        const char* what;
        std::vector<std::string> texts;
        std::int64_t firstRow;
        PerCodeNaming naming;
        std::vector<std::string> names;
    };
    // Rows count from firstRow by position, so an empty text still uses up its number, and 9998 +
    // 3 - 1 = 10000 makes all names five digits wide. Collisions are found after texts are made
    // safe, which is why "a/b" meets "a_b", and letter case keeps names apart.
    const Case cases[] = {
        {"rows, empty texts get none", {"a", "", "b"}, 1, PerCodeNaming::Row, {"0001.png", "", "0003.png"}},
        {"rows from the first row of the import",
         {"a", "b", "c"},
         9998,
         PerCodeNaming::Row,
         {"09998.png", "09999.png", "10000.png"}},
        {"texts, collisions numbered in row order",
         {"a/b", "a_b", "x", "a/b", "A_B"},
         1,
         PerCodeNaming::Text,
         {"a_b.png", "a_b (2).png", "x.png", "a_b (3).png", "A_B.png"}},
        {"a number already taken by a text is skipped",
         {"n (2)", "n", "n"},
         1,
         PerCodeNaming::Text,
         {"n (2).png", "n.png", "n (3).png"}},
        {"a text that leaves nothing (cut-off bytes only) takes its row name, numbered when taken",
         {"0002", std::string(300, '\x80')},
         1,
         PerCodeNaming::Text,
         {"0002.png", "0002 (2).png"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(perCodeFileNames(c.texts, c.firstRow, c.naming, ".png"), c.names) << c.what;
}

// Searching for a free number from 2 again for each text would take about 200 million tries here,
// so this size also shows up a quadratic search.
TEST(PerCodeNames, ManyEqualTextsAreNumberedOnce) {
    const std::vector<std::string> names =
        perCodeFileNames(std::vector<std::string>(20000, "same"), 1, PerCodeNaming::Text, ".svg");
    EXPECT_EQ(names.front(), "same.svg");
    EXPECT_EQ(names[1], "same (2).svg");
    EXPECT_EQ(names.back(), "same (20000).svg");
}

} // namespace
