// The labels of a job, for the command line and the batch window alike: the texts of a column as
// they are, or made by templates from several columns of each row, or serial numbers and random
// codes without a sheet, each as many times as its copies say.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ImportOptions.h"
#include "LabelTemplate.h"

// The labels of part of a job, in job order: the texts, their captions (none when the job has
// none of its own), and for each the sheet row it comes from (without a sheet: its running
// number).
struct Labels {
    std::vector<std::string> texts;
    std::vector<std::string> captions;
    std::vector<std::int64_t> rows;
    // Rows whose template gave an empty text: their labels are left empty, and they are named.
    std::vector<std::int64_t> emptyRows;
};

// The most copies of a text, and the most labels made without a sheet.
inline constexpr int MAX_COPIES = 10000;
inline constexpr std::int64_t MAX_GENERATED_LABELS = 1000000;
// The characters of random codes: no 0, O, 1, I or L that could be read as one another.
inline constexpr char RANDOM_ALPHABET[] = "23456789ABCDEFGHJKMNPQRSTUVWXYZ";
inline constexpr int RANDOM_ALPHABET_SIZE = sizeof RANDOM_ALPHABET - 1;

struct LabelRecipe {
    // The code's text and the caption; none: the texts' column, and the captions the request
    // names (CaptionSource).
    std::optional<LabelTemplate> data;
    std::optional<LabelTemplate> caption;
    // {n} of the first text, and from each text to the next.
    std::int64_t start = 1;
    std::int64_t step = 1;
    // Each text copies times, side by side, or with collate the whole set copies times; or each
    // row as many times as its cell in copiesColumn (0-based; -1 none) says.
    int copies = 1;
    bool collate = false;
    int copiesColumn = -1;
    // Without a sheet: count labels of the serial template, or count random codes of randomLength
    // characters.
    std::optional<LabelTemplate> serial;
    int randomLength = 0;
    std::int64_t count = 0;

    // Whether the labels are more than the texts' column as read (a template, copies, no sheet).
    bool makesLabels() const {
        return data || caption || copies != 1 || copiesColumn >= 0 || serial || randomLength > 0;
    }
    bool withoutSheet() const { return serial || randomLength > 0; }
    // The labels are numbered in the job (per-code files 0001.png ...) rather than by row.
    bool numbersLabels() const { return copies != 1 || copiesColumn >= 0 || withoutSheet(); }
    // The columns the import must gather for the templates and the copies, put into options.
    void chooseColumns(ImportOptions& options) const;
};

// Makes the labels of rows as they come from the import (whole, or a chunk at a time).
class LabelMaker {
public:
    // options: the import as chooseColumns made it; captions: whether the labels carry captions of
    // their own (a caption template, or the caption column with copies).
    LabelMaker(const LabelRecipe& recipe, const ImportOptions& options, bool captions);

    // The labels of the next rows, appended to labels. False, with error naming the row, for a
    // cell of copies that is not a whole number 0 to 10,000.
    bool add(ImportRows& rows, Labels& labels, std::string& error);
    // Only the number of labels of the next rows, added to count; false as add().
    bool count(const ImportRows& rows, std::uint64_t& count, std::string& error);
    // The rows come again from the first (the next set of collated copies).
    void restart() { m_index = 0; }
    // After every row: the template columns that hold no text in any row, as "column Z".
    std::vector<int> emptyColumns() const;

private:
    std::optional<int> copiesOf(const ImportRows& rows, std::size_t k, std::string& error) const;
    const std::string& cellOf(const ImportRows& rows, int column, std::size_t k) const;

    const LabelRecipe& m_recipe;
    const ImportOptions& m_options;
    const bool m_captions;
    std::int64_t m_index = 0; // rows so far in this set
    std::vector<int> m_columns;
    std::vector<bool> m_columnUsed;
};

// The labels of a recipe without a sheet (serial numbers or random codes). False with error when
// the random source fails.
bool generateLabels(const LabelRecipe& recipe, bool captions, Labels& labels, std::string& error);

// Whether count random codes of length characters are few enough: at most 31^length / 1000.
bool randomCodesAllowed(std::int64_t count, int length);

// The list of a job's labels as CSV (UTF-8, CRLF line ends as RFC 4180): "text,page,place" and a line
// for each label, page and place from 1 (place as --start-at counts); or with names (one file per
// code), "text,file".
std::string labelListOfPages(const std::vector<std::string>& texts, std::size_t perPage, int startAt);
std::string labelListOfFiles(const std::vector<std::string>& texts, const std::vector<std::string>& names);
// A CSV field: quoted when it holds a comma, a quote, CR or LF.
std::string csvField(const std::string& text);
