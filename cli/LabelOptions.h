// The options of `tessara batch` that make the labels: templates of the code's text and of the
// caption, serial numbers and random codes without a workbook, copies, and the list of the labels.
#pragma once

#include <optional>
#include <string>

#include "BatchRequest.h"
#include "Options.h"

enum LabelOptionId {
    LABEL_OPTION_IDS = 3000,
    OPT_DATA = LABEL_OPTION_IDS,
    OPT_CAPTION_TEMPLATE,
    OPT_START,
    OPT_STEP,
    OPT_SERIAL,
    OPT_COUNT,
    OPT_RANDOM,
    OPT_LENGTH,
    OPT_COPIES,
    OPT_COPIES_COLUMN,
    OPT_COLLATE,
    OPT_LIST,
};

inline constexpr OptionSpec LABEL_OPTIONS[] = {
    {OPT_DATA,
     '\0',
     "data",
     "TEMPLATE",
     "the code's text made from the row: https://inv.example/{B}?lot={C}",
     {},
     "{A}",
     "template",
     "                         Fields: {A} ... {XFD} a column (capitals: {N} is column N), {row} the\n"
     "                         sheet row, {n} the running number ({n:06}: zero-padded to 6 digits);\n"
     "                         {{ and }} write a brace. --column B is --data \"{B}\"\n"},
    {OPT_CAPTION_TEMPLATE,
     '\0',
     "caption-template",
     "TEMPLATE",
     "the caption made from the row, as --data, and {data} the code's text",
     {},
     {},
     "caption template",
     "                         --caption is \"{data}\", --caption-column B is \"{B}\"; one line\n"},
    {OPT_START, '\0', "start", "N", "{n} of the first text", "0 to 999999999999", "1", "first number", {}},
    {OPT_STEP, '\0', "step", "S", "{n} from one text to the next", "1 to 1000000", "1", "step", {}},
    {OPT_SERIAL,
     '\0',
     "serial",
     "TEMPLATE",
     "no FILE: --count texts of the template, TKT-{n:06}",
     {},
     {},
     "serial template",
     {}},
    {OPT_COUNT, '\0', "count", "C", "with --serial: how many", "1 to 1000000", {}, "count", {}},
    {OPT_RANDOM,
     '\0',
     "random",
     "C",
     "no FILE: C distinct random codes of --length characters of 23456789ABCDEFGHJKMNPQRSTUVWXYZ",
     "1 to 1000000",
     {},
     "count of random codes",
     "                         From the system's random source (getrandom); at most 31^L / 1000 codes\n"},
    {OPT_LENGTH, '\0', "length", "L", "with --random: characters of each code", "1 to 40", {}, "length", {}},
    {OPT_COPIES, '\0', "copies", "N", "every text N times, side by side", "1 to 10000", "1", "copies", {}},
    {OPT_COPIES_COLUMN,
     '\0',
     "copies-column",
     "LETTER",
     "every text as many times as the cell of this column says (0 to 10000)",
     "a column, A to XFD",
     {},
     "copies column",
     {}},
    {OPT_COLLATE, '\0', "collate", {}, "with --copies: the whole set N times instead", {}, {}, {}, {}},
    {OPT_LIST,
     '\0',
     "list",
     "FILE.csv",
     "write a UTF-8 CSV of the labels: text,page,place (--per-code: text,file)",
     {},
     {},
     "list",
     "                         One line per label in job order; the column is then read whole\n"},
};

// The label options of parsed into request.labels (and request.import's columns, the captions),
// list: the file of --list. Returns the exit status of a usage error, else nothing. perCode: the
// files of --per-code.
std::optional<int> readLabelOptions(const ParsedArguments& parsed, bool perCode, BatchRequest& request,
                                    std::string& list);
