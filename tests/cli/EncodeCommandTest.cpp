// The tessara executable as a user meets it: help, the encode command's output formats, its
// character sets, its errors with their exit codes, and its all-or-nothing output file.
// Every symbol is checked by decoding it with zxing-cpp.
#include <cstdlib>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <stdlib.h>
#include <sys/stat.h>

#include "ProcessRunner.h"
#include "SymbolCheck.h"
#include "SymbolReader.h"
#include "TempFolder.h"

namespace fs = std::filesystem;

namespace {

using Args = std::vector<std::string>;

// A set compares equal whatever order the directory is read in. It takes in every entry, hidden
// files and subfolders too, so a leftover temporary file shows up under any name.
std::set<std::string> listFolder(const fs::path& folder) {
    std::set<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

// Runs an encoding that must succeed and returns its parsed json.
JsonSymbol encodeJson(const Args& args, const std::string& standardInput = {}) {
    Args all{"encode", "-f", "json"};
    all.insert(all.end(), args.begin(), args.end());
    const ProcessResult run = runTessara(all, standardInput);
    // These checks are EXPECT and not ASSERT because an ASSERT can only be used in a function that
    // returns void. After a failure the caller goes on with whatever was parsed, or with an empty
    // symbol.
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const std::optional<JsonSymbol> symbol = parseJsonSymbol(run.out);
    EXPECT_TRUE(symbol.has_value()) << "not the json layout: " << run.out.substr(0, 200);
    return symbol.value_or(JsonSymbol{});
}

// The JSON holds the symbol alone, 21 rows at version 1, so the four light modules a reader needs
// around it are added here. The TXT test passes a quiet zone of 0 instead, because its rows
// already contain it.
testkit::SymbolReading decodeJson(const JsonSymbol& symbol) {
    return testkit::readModules(symbol.modules, {.quietZone = 4, .scale = 4});
}

// The list is of unsigned char so that values such as 0xD6 can be written directly; where char is
// signed, a list of char would reject them as narrowing.
std::string bytes(std::initializer_list<unsigned char> values) {
    return std::string(values.begin(), values.end());
}

} // namespace

TEST(TessaraCommand, HelpAndVersionGoToStandardOutput) {
    struct Case {
        Args args;
        std::string expected; // contained in standard output
    };
    // The last case asks for help after another option and gives no text: help must still be
    // printed with exit status 0, not an error about the missing text.
    const Case cases[] = {
        {{"--help"}, "Usage: tessara"},
        {{"-h"}, "  encode"},
        {{"--version"}, "tessara 1.0.0.1\n"},
        {{"-V"}, "1.0.0.1"},
        {{"encode", "--help"}, "--charset NAME"},
        {{"encode", "--help"}, "--depth BITS"},
        {{"encode", "-l", "M", "-h"}, "Light modules are printed as blocks"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.back());
        const ProcessResult run = runTessara(c.args);
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_NE(run.out.find(c.expected), std::string::npos) << run.out;
        EXPECT_EQ(run.err, "");
    }
    // The cases above only look for a part of the output; this one requires the version line to be
    // all of it.
    EXPECT_EQ(runTessara({"--version"}).out, "tessara 1.0.0.1\n");

    // Every help comes from its command's option table: no line wider than 100 columns.
    for (const std::string command : {"encode", "import", "batch"}) {
        const ProcessResult help = runTessara({command, "--help"});
        EXPECT_EQ(help.exitCode, 0);
        std::size_t start = 0;
        // Walks the text from newline to newline: end - start is the line's length in bytes
        // without its newline, and start then moves just past it.
        for (std::size_t end; (end = help.out.find('\n', start)) != std::string::npos; start = end + 1)
            EXPECT_LE(end - start, 100u) << command << ": " << help.out.substr(start, end - start);
    }

    // Help that cannot be written is a failure, also when it is longer than stdio's buffer.
    for (const std::string command : {"", " encode", " import", " batch"}) {
        SCOPED_TRACE(command);
        // A shell is needed to send standard output to /dev/full, where writing fails for lack of
        // space. Help that fits in the buffer fails only when flushed, longer help already while
        // printing, and both must be noticed. The quotes keep a path with spaces in one piece.
        const int status = std::system(
            (std::string("'") + TESSARA_EXECUTABLE + "'" + command + " --help >/dev/full 2>/dev/null").c_str());
        // system() returns a wait status, not the exit code, so the exit code may be taken from it
        // only after a normal exit is confirmed.
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 3);
    }
}

TEST(EncodeCommand, JsonOfHelloWorldHasTheExactLayout) {
    const ProcessResult run = runTessara({"encode", "-l", "M", "-f", "json", "HELLO WORLD"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    // The order of the members is fixed by this comparison, not only their values. The row's first
    // seven dark modules are the top edge of the upper left finder pattern.
    EXPECT_TRUE(run.out.starts_with(R"({"version":1,"level":"M","mask":0,"moduleCount":21,)"
                                    R"("segments":[{"mode":"alphanumeric","length":11}],"modules":["1111111)"))
        << run.out;
    const std::optional<JsonSymbol> symbol = parseJsonSymbol(run.out);
    ASSERT_TRUE(symbol.has_value()) << run.out;
    ASSERT_EQ(symbol->modules.size(), 21u);
    for (const std::string& row : symbol->modules)
        EXPECT_EQ(row.size(), 21u);
    // The dark module beside the lower left finder pattern (ISO/IEC 18004, 7.9.1) sits at column 8,
    // row 4 * version + 9: rows would be columns if the matrix came out transposed.
    EXPECT_EQ(symbol->modules[13][8], '1');

    const testkit::SymbolReading decoded = decodeJson(*symbol);
    ASSERT_TRUE(decoded.valid);
    // A transposed matrix is a mirror image, which a reader can still decode to the right text, so
    // the text alone would not reveal it.
    EXPECT_FALSE(decoded.mirrored);
    EXPECT_EQ(decoded.text, "HELLO WORLD");
    EXPECT_EQ(decoded.ecLevel, 'M');
}

TEST(EncodeCommand, OptionSpellingsAgree) {
    // HELLO would fit in version 1, so version 3 in the result shows that -v was obeyed.
    const ProcessResult reference = runTessara({"encode", "-f", "json", "-l", "Q", "-v", "3", "HELLO"});
    ASSERT_EQ(reference.exitCode, 0) << reference.err;
    const std::optional<JsonSymbol> symbol = parseJsonSymbol(reference.out);
    ASSERT_TRUE(symbol.has_value());
    EXPECT_EQ(symbol->version, 3);
    EXPECT_EQ(symbol->level, 'Q');

    // Between them these cover values attached to the option, the = form, a lowercase level,
    // options after the text, a leading zero and "--". In the last one -l is given twice, and the
    // later Q must win over H.
    const Args spellings[] = {
        {"encode", "-fjson", "-lQ", "-v3", "HELLO"},
        {"encode", "--format=json", "--level=q", "--symversion=3", "HELLO"},
        {"encode", "HELLO", "--format", "json", "--level", "Q", "--symversion", "03"},
        {"encode", "-l", "H", "-f", "json", "-lQ", "-v", "3", "--", "HELLO"},
    };
    for (const Args& args : spellings) {
        const ProcessResult run = runTessara(args);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        // The whole output is compared byte for byte, so a spelling that changed the mask or the
        // segments would fail as well.
        EXPECT_EQ(run.out, reference.out) << args[1];
    }

    // After "--" a text may start with "-".
    EXPECT_EQ(decodeJson(encodeJson({"--", "-5"})).bytes, "-5");
}

TEST(EncodeCommand, TextComesFromArgumentInputFileOrStandardInput) {
    TempFolder folder;
    // The final newline would be lost if any of the sources trimmed its input.
    const std::string text = "HELLO WORLD\n"; // the newline is part of the text
    writeFile(folder / "text.txt", text);

    const ProcessResult fromArgument = runTessara({"encode", "-f", "json", text});
    ASSERT_EQ(fromArgument.exitCode, 0) << fromArgument.err;
    // Only this output is decoded. The other sources must match it byte for byte, which proves
    // their text without decoding again.
    EXPECT_EQ(decodeJson(parseJsonSymbol(fromArgument.out).value_or(JsonSymbol{})).bytes, text);

    // The second member is what standard input holds. It is empty for the file case, so the text
    // can only have come from the file.
    const std::pair<Args, std::string> others[] = {
        {{"encode", "-f", "json"}, text},
        {{"encode", "-f", "json", "-i", "-"}, text},
        {{"encode", "-f", "json", "--input", folder / "text.txt"}, ""},
    };
    for (const auto& [args, standardInput] : others) {
        const ProcessResult run = runTessara(args, standardInput);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.out, fromArgument.out) << args.back();
    }
}

TEST(EncodeCommand, CharsetDecidesTheBytesAndTheKanjiMode) {
    struct Case {
        std::string charset;
        std::string input;    // on standard input
        std::string segments; // the encoder's segment table
        std::string symbolBytes;
    };
    // Segment lengths count bytes, not characters: four Chinese characters of three UTF-8 bytes
    // make "byte 12", and two Kanji of two bytes make "kanji 4". In the SJIS case the half-width
    // letter is a single byte and so stays outside the Kanji segment. The raw case shows that
    // Kanji mode is chosen from the bytes themselves.
    const Case cases[] = {
        // UTF-8 goes to byte mode, although E6 97 forms a Shift-JIS Kanji pair.
        {"utf-8", "中文测试", "byte 12", "中文测试"},
        {"utf-8", "日本", "byte 6", "日本"},
        {"gbk", "中文", "byte 4", bytes({0xD6, 0xD0, 0xCE, 0xC4})},
        {"shift-jis", "日本", "kanji 4", bytes({0x93, 0xFA, 0x96, 0x7B})},
        {"SJIS", "ｱ日本語漢字", "byte 1, kanji 10",
         bytes({0xB1, 0x93, 0xFA, 0x96, 0x7B, 0x8C, 0xEA, 0x8A, 0xBF, 0x8E, 0x9A})},
        {"raw", bytes({0x93, 0xFA, 0x96, 0x7B}), "kanji 4", bytes({0x93, 0xFA, 0x96, 0x7B})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.charset + " " + c.segments);
        // The input goes through standard input, so the raw bytes, which are not valid UTF-8, take
        // the same way as the texts.
        const JsonSymbol symbol = encodeJson({"--charset", c.charset}, c.input);
        EXPECT_EQ(describeSegments(symbol), c.segments);
        const testkit::SymbolReading decoded = decodeJson(symbol);
        ASSERT_TRUE(decoded.valid);
        // Bytes are compared, not text, because turning them into text depends on the character
        // set the reader assumes.
        EXPECT_EQ(decoded.bytes, c.symbolBytes);
    }
    // A phone reads UTF-8 text back as typed.
    EXPECT_EQ(decodeJson(encodeJson({"中文测试 Orvelle"})).text, "中文测试 Orvelle");
}

TEST(EncodeCommand, BadInputIsRefusedWithMessageAndExitCode) {
    TempFolder folder;
    // The explicit length keeps the zero byte and the C after it; from the literal alone the
    // string would end at "AB".
    writeFile(folder / "nul.txt", std::string("AB\0C", 4));
    const std::string missing = folder / "missing.txt";

    struct Case {
        Args args;
        std::string standardInput;
        int exitCode;
        std::string message; // contained in standard error
    };
    // Exit status 1 stands for a text that cannot be encoded, 2 for a wrong command line and 3 for
    // a file that cannot be read or written. The sizes can be recomputed: 3000 bytes need 4 bits
    // of mode, 16 of length and 24000 of data, so 24020. Offsets count bytes of the input: after
    // two three-byte characters the emoji is at 6.
    const Case cases[] = {
        {{"encode", "ab\xC3("}, "", 1, "invalid UTF-8 at byte offset 2"},
        {{"encode", "--charset", "gbk"}, "x\xED\xA0\x80", 1, "invalid UTF-8 at byte offset 1: UTF-16 surrogate"},
        {{"encode", "--charset", "gbk", "a😀"}, "", 1, "'😀' (U+1F600) at byte offset 1 cannot be written in GBK"},
        {{"encode", "--charset", "shift-jis", "日本😀"},
         "",
         1,
         "(U+1F600) at byte offset 6 cannot be written in Shift-JIS"},
        {{"encode", "--charset", "shift-jis", "中文测试"}, "", 1, "'测' (U+6D4B) at byte offset 6"},
        {{"encode"}, std::string("AB\0C", 4), 1, "zero byte at byte offset 2"},
        {{"encode", "--charset", "raw", "-i", folder / "nul.txt"}, "", 1, "zero byte at byte offset 2"},
        {{"encode", ""}, "", 1, "the text is empty"},
        {{"encode"}, "", 1, "the text is empty"},
        {{"encode", std::string(3000, 'a')},
         "",
         1,
         "text too long for version 40-L: needs 24020 data bits, the symbol holds 23648 (at most 7089 digits, "
         "4296 alphanumeric characters or 2953 bytes)"},
        {{"encode", "-l", "M", std::string(2400, 'a')}, "", 1, "needs 19220 data bits, the symbol holds 18672"},
        {{"encode", "-l", "M", std::string(2400, 'a')}, "", 1, "; level L would hold it"},
        {{"encode", "-l", "h", "--charset", "raw", std::string(7090, '7')},
         "",
         1,
         "text too long for version 40-H: 7090 bytes, the symbol holds 10208 data bits (at most 3057 digits, "
         "1852 alphanumeric characters, 1273 bytes or 784 Kanji characters)"},
        // Reading stops once the input is longer than any symbol holds: an endless one ends too.
        {{"encode", "-i", "/dev/zero"}, "", 1, "text too long for version 40-L: the input holds more than 7089 bytes"},
        {{"encode", "-l", "Q"}, std::string(7090, '7'), 1, "the input holds more than 7089 bytes"},
        {{"encode", "--frobnicate", "x"}, "", 2, "unknown option '--frobnicate'"},
        {{"encode", "-x"}, "", 2, "unknown option '-x'"},
        {{"encode", "--help=yes"}, "", 2, "option '--help' takes no value"},
        {{"encode", "x", "-l"}, "", 2, "option '-l' needs a value"},
        {{"encode", "-l", "X", "x"}, "", 2, "invalid error correction level 'X'"},
        {{"encode", "--level=LM", "x"}, "", 2, "invalid error correction level 'LM'"},
        {{"encode", "-v", "41", "x"}, "", 2, "invalid symbol version '41' for -v (0 to 40)"},
        {{"encode", "--symversion=-1", "x"}, "", 2, "invalid symbol version '-1'"},
        {{"encode", "-v", "2x", "x"}, "", 2, "invalid symbol version '2x'"},
        {{"encode", "--charset", "latin1", "x"}, "", 2, "unknown charset 'latin1'"},
        {{"encode", "-f", "gif", "x"}, "", 2, "unknown format 'gif' for -f (txt, json, bmp, png, svg or pdf)"},
        {{"encode", "hello", "world"}, "", 2, "too many arguments"},
        {{"encode", "-i", missing, "x"}, "", 2, "not both"},
        {{"frobnicate"}, "", 2, "unknown command 'frobnicate'"},
        {{"--frobnicate"}, "", 2, "unknown option '--frobnicate'"},
        {{"encode", "-i", missing}, "", 3, "cannot read '" + missing + "': No such file or directory"},
        {{"encode", "-i", folder.path().string()},
         "",
         3,
         "cannot read '" + folder.path().string() + "': Is a directory"},
        {{"encode", "-o", "/dev/full", "x"}, "", 3, "cannot write '/dev/full': No space left on device"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        const ProcessResult run = runTessara(c.args, c.standardInput);
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_TRUE(run.err.starts_with("tessara: ")) << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        // A refused input leaves standard output empty, so a program reading from a pipe never
        // gets part of a symbol.
        EXPECT_EQ(run.out, "");
    }
}

TEST(EncodeCommand, OutputFileIsReplacedOnlyOnSuccess) {
    TempFolder folder;
    const std::string target = folder / "symbol.json";
    // The old content shows whether a failed run touched the file. The mode set next, 0640,
    // differs from the 0644 a new file gets under the common umask 022, so a replacement that did
    // not carry the mode over would be noticed.
    writeFile(target, "old");
    ::chmod(target.c_str(), 0640);

    // Failures of every kind leave the existing file as it was and no temporary file behind.
    const Args failures[] = {
        {"encode", "-o", target, ""},
        {"encode", "-o", target, std::string(3000, 'a')},
        {"encode", "-o", target, "-l", "X", "x"},
        {"encode", "-o", target, "-i", folder / "missing.txt"},
    };
    // The failures come from different stages: an empty text, one too long, a wrong option and an
    // unreadable input. The file must read "old" after each, so every run starts from the same
    // state.
    for (const Args& args : failures) {
        EXPECT_NE(runTessara(args).exitCode, 0);
        EXPECT_EQ(readFile(target), "old");
        EXPECT_EQ(listFolder(folder.path()), std::set<std::string>{"symbol.json"});
    }

    // The same text is written once to standard output and once to the file; the first serves as
    // the expected content of the second.
    const ProcessResult toStdout = runTessara({"encode", "-f", "json", "HELLO"});
    const ProcessResult toFile = runTessara({"encode", "-f", "json", "-o", target, "HELLO"});
    EXPECT_EQ(toFile.exitCode, 0) << toFile.err;
    EXPECT_EQ(toFile.out, "");
    EXPECT_EQ(readFile(target), toStdout.out);
    EXPECT_EQ(fs::status(target).permissions(), fs::perms(0640));
    EXPECT_EQ(listFolder(folder.path()), std::set<std::string>{"symbol.json"});

    // Into a folder that does not exist, or onto a folder: nothing is created.
    const std::string inMissing = folder / "missing/symbol.json";
    const ProcessResult noFolder = runTessara({"encode", "-o", inMissing, "HELLO"});
    EXPECT_EQ(noFolder.exitCode, 3);
    // The whole message is compared, so it must name the path the user gave, not that of a
    // temporary file.
    EXPECT_EQ(noFolder.err, "tessara: cannot write '" + inMissing + "': No such file or directory\n");
    fs::create_directory(folder / "sub");
    const ProcessResult ontoFolder = runTessara({"encode", "-o", folder / "sub", "HELLO"});
    EXPECT_EQ(ontoFolder.exitCode, 3);
    EXPECT_NE(ontoFolder.err.find("Is a directory"), std::string::npos) << ontoFolder.err;
    // The extra parentheses keep the macro from taking the comma between the two names as the end
    // of its argument.
    EXPECT_EQ(listFolder(folder.path()), (std::set<std::string>{"sub", "symbol.json"}));
    // A temporary file created inside the folder named as the target would be found here.
    EXPECT_TRUE(fs::is_empty(folder / "sub"));
}

TEST(EncodeCommand, TxtDrawsTheSymbolInsideFourLightModules) {
    struct Case {
        Args args;
        int moduleCount;
    };
    // A symbol has 17 + 4 * version modules on a side, so 21 for version 1 and 45 for version 7,
    // which is forced with -v.
    const Case cases[] = {{{"-l", "M", "HELLO WORLD"}, 21}, {{"-v", "7", "Orvelle"}, 45}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.moduleCount);
        Args args{"encode"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const ProcessResult run = runTessara(args);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const std::optional<std::vector<std::string>> grid = parseTxtGrid(run.out);
        ASSERT_TRUE(grid.has_value()) << run.out;

        // The symbol with its quiet zone has an odd side: the last line's lower half is blank.
        const int side = c.moduleCount + 8;
        // Each printed line holds two rows of modules. With its border version 1 has 21 + 8 = 29
        // rows, so 15 lines are needed and they give 30; version 7 gives 54 for 53.
        ASSERT_EQ(static_cast<int>(grid->size()), side + 1);
        // Light modules are printed as blocks, so the blank half line below the symbol reads as
        // dark, all '1'. It is not part of the symbol and is dropped before the comparison.
        EXPECT_EQ(grid->back(), std::string(side, '1'));
        std::vector<std::string> rows(grid->begin(), grid->end() - 1);
        // Encoding the same arguments as JSON gives the expected modules, so the drawing is
        // checked against the matrix and not only for being readable.
        const JsonSymbol symbol = encodeJson(c.args);
        for (int y = 0; y < side; ++y) {
            const bool quietRow = y < 4 || y >= side - 4;
            // The first and last four rows are all light. In between, printed row y is symbol row
            // y - 4 with four light modules on either side.
            const std::string expected = quietRow ? std::string(side, '0') : "0000" + symbol.modules[y - 4] + "0000";
            EXPECT_EQ(rows[y], expected) << "row " << y;
        }
        // No border is added for the reader, so the drawing has to be readable with just the one
        // it prints.
        EXPECT_TRUE(testkit::readModules(rows, {.quietZone = 0, .scale = 4}).valid);
    }
}
