/*
 * Runs one import and prints its texts as escaped lines or as a JSON array. runImportCommand
 * settles usage errors and help before it opens the workbook, then imports it, prints the notes as
 * messages and passes the texts to writeTexts. One escaper for lines and one for JSON do the
 * character work. writeTexts feeds them slices and writes as it goes, while formatTextLines and
 * formatJsonArray build the same output as one string, so a change of layout has to be made in
 * both places.
 */
#include "ImportCommand.h"

#include <algorithm>

#include "CommandSupport.h"
#include "ExitCodes.h"
#include "FileIo.h"
#include "ImportChoices.h"
#include "SymbolOptions.h"
#include "WorkbookReader.h"

namespace {

// Starts at 0, apart from the shared import ids from 2000 on that sit in the same table.
enum ImportOptionId { OPT_JSON };

constexpr OptionSpec IMPORT_OPTIONS[] = {
    {OPT_JSON, '\0', "json", {}, "print one JSON array of strings instead of lines", {}, {}, {}, {}},
    SHEET_OPTION,
    COLUMN_OPTION,
    SKIP_OPTION,
    NUMBERS_OPTION,
    LOCALE_OPTION,
    HELP_OPTION,
};

constexpr CommandHelp IMPORT_HELP{
    "Usage: tessara import FILE [--json] [--sheet NAME] [--column LETTER] [--skip N]\n"
    "                           [--numbers fixed|plain|shown] [--locale en-US|zh-CN]\n",
    "Reads the texts that the batch window imports from FILE and prints them: column A of the sheet\n"
    "named \"Sheet1\" of an Excel workbook (.xlsx or .xls) or a LibreOffice one (.ods or flat .fods),\n"
    "from row 1 to the last used row, or the first field of every line of a .csv file (UTF-8, or GBK /\n"
    "GB 18030 when the whole file is that and not UTF-8; a note on standard error says so). Empty cells\n"
    "give empty texts; numbers are written with two decimals (\"12.00\"), booleans as -1 and 0, error\n"
    "cells (#N/A ...) as empty texts. --numbers shown writes every cell as the spreadsheet shows it,\n"
    "through the cell's number format (\"00123\", \"2024-03-05\", TRUE, #N/A). Formulas are not\n"
    "calculated: the results stored in the file are used, and a warning on standard error says when\n"
    "they may be out of date. Error cells are named in a warning on standard error, and a note there\n"
    "says when the column holds numbers that the sheet shows otherwise (dates, leading zeros ...);\n"
    "neither changes the exit status. --sheet, --column and --skip choose another sheet, column or\n"
    "first row; the last used row stays that of the whole sheet.\n",
    {},
    "Without --json every text is one line, with backslash, carriage return and line feed written as\n"
    "\\\\, \\r and \\n, and every other control character as \\xHH (one per byte).\n"
    "\n"
    "Exit status: 0 done, 2 usage error, 3 the file cannot be read or imported.\n",
};

constexpr char HEX_DIGITS[] = "0123456789abcdef";

// The byte is unsigned, so both halves index 0 to 15: 0x1B after the prefix \x gives \x1b, with 1
// from the high half and b from the low one.
void appendHexEscape(std::string& out, const char* prefix, unsigned char byte) {
    out += prefix;
    out += HEX_DIGITS[byte >> 4];
    out += HEX_DIGITS[byte & 0x0F];
}

// A text inside a JSON string, without its quotes.
void appendJsonEscaped(std::string& out, std::string_view text) {
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (byte < 0x20)
                appendHexEscape(out, "\\u00", byte);
            else
                out += c;
        }
    }
}

bool isC1Second(unsigned char byte) {
    return byte >= 0x80 && byte <= 0x9F;
}

// A text in a line of `tessara import`, without its line feed: nothing that a terminal would act on
// reaches it. Backslash, CR and LF as \\ \r \n; every other control character (C0, DEL, and the C1
// range U+0080 to U+009F, two bytes in UTF-8) as \xHH per byte.
void appendLineEscaped(std::string& out, std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte == '\\') {
            out += "\\\\";
        } else if (byte == '\r') {
            out += "\\r";
        } else if (byte == '\n') {
            out += "\\n";
        } else if (byte < 0x20 || byte == 0x7F) {
            appendHexEscape(out, "\\x", byte);
        } else if (byte == 0xC2 && i + 1 < text.size() && isC1Second(static_cast<unsigned char>(text[i + 1]))) {
            appendHexEscape(out, "\\x", byte);
            // The increment consumes the second byte, which would otherwise be copied raw on the
            // next turn. U+009B, the bytes C2 9B, comes out as \xc2\x9b, while C2 A0 is no control
            // character and is copied as it is.
            appendHexEscape(out, "\\x", static_cast<unsigned char>(text[++i]));
        } else {
            out += text[i];
        }
    }
}

// Writes the texts as lines or as one JSON array to standard output, a piece at a time, so that
// the output (up to six bytes for one byte of text) is never held whole, not even for one long
// text. Returns an error message.
std::string writeTexts(const std::vector<std::string>& texts, bool json) {
    constexpr std::size_t PIECE_BYTES = 1 << 20;
    constexpr std::size_t SLICE_BYTES = 1 << 16; // of one text, escaped at a time
    std::string piece;
    piece.reserve(PIECE_BYTES + 8 * SLICE_BYTES);
    std::string error;
    // False means that a write failed and error holds the message; a piece that is not yet full
    // counts as success.
    const auto flushIfFull = [&]() {
        if (piece.size() < PIECE_BYTES)
            return true;
        error = writeStandardOutput(piece);
        piece.clear();
        return error.empty();
    };
    if (json)
        piece += '[';
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const std::string_view text = texts[i];
        if (json)
            piece += i > 0 ? ",\"" : "\"";
        // An empty text skips this loop but still gets its quotes or its line feed, so the output
        // keeps one entry per text.
        for (std::size_t pos = 0; pos < text.size();) {
            // A text of 70000 bytes is cut into 0 to 65536 and 65536 to 70000. If byte 65535 is
            // 0xC2, the first slice ends at 65537 instead, as appendLineEscaped can recognise the
            // pair only within one slice.
            std::size_t end = std::min(text.size(), pos + SLICE_BYTES);
            // A C1 control character is escaped as a pair of bytes: never cut between them.
            if (end < text.size() && static_cast<unsigned char>(text[end - 1]) == 0xC2)
                ++end;
            if (json)
                appendJsonEscaped(piece, text.substr(pos, end - pos));
            else
                appendLineEscaped(piece, text.substr(pos, end - pos));
            pos = end;
            if (!flushIfFull())
                return error;
        }
        piece += json ? '"' : '\n';
        if (!flushIfFull())
            return error;
    }
    if (json)
        piece += "]\n";
    // Writes the rest that never reached PIECE_BYTES. With no texts at all, JSON still gives an
    // empty array.
    return writeStandardOutput(piece);
}

} // namespace

std::string formatTextLines(const std::vector<std::string>& texts) {
    std::string out;
    for (const std::string& text : texts) {
        appendLineEscaped(out, text);
        out += '\n';
    }
    return out;
}

// The comma goes before each element but the first, so none trails: the texts a and b give
// ["a","b"], and no texts give [].
std::string formatJsonArray(const std::vector<std::string>& texts) {
    std::string out = "[";
    for (std::size_t i = 0; i < texts.size(); ++i) {
        out += i > 0 ? ",\"" : "\"";
        appendJsonEscaped(out, texts[i]);
        out += '"';
    }
    out += "]\n";
    return out;
}

int runImportCommand(std::span<const char* const> args) {
    const ParsedArguments parsed = parseArguments(args, IMPORT_OPTIONS);
    if (!parsed.error.empty())
        return usageError("import", parsed.error);
    // Comes before the check of the operands, so that --help works without a file.
    if (hasOption(parsed, OPT_HELP))
        return printHelp(formatHelp(IMPORT_HELP, IMPORT_OPTIONS));
    if (parsed.operands.empty())
        return usageError("import", "no file given: tessara import FILE");
    if (parsed.operands.size() > 1)
        return usageError("import", "too many arguments: give one file");
    const bool json = hasOption(parsed, OPT_JSON);
    std::string error;
    const ImportOptions options = importOptionsOf(parsed, error);
    // A bad option value ends here as a usage error, before the file is touched.
    if (!error.empty())
        return usageError("import", error);

    const std::string& input = parsed.operands.front();
    const ImportResult result = importWorkbook(input, options);
    if (!result.ok()) {
        printError(result.error);
        return ExitCode::InputOutput;
    }
    // Notes leave the exit status alone; only a failed import or a failed write changes it.
    for (const std::string& note : importNotes(input, result))
        printError(note);
    // Output goes out in pieces, so a failure here can come after some of the texts have already
    // been written; the exit status is what tells the caller that they are incomplete.
    if (const std::string error = writeTexts(result.texts, json); !error.empty()) {
        printError(error);
        return ExitCode::InputOutput;
    }
    return ExitCode::Done;
}
