/*
 * Turns imported rows, or serial numbers and random codes made here, into parallel lists of texts,
 * captions and row numbers, and writes such texts out as CSV. For a sheet, chooseColumns sets up
 * the import first, then LabelMaker takes the rows in order, whole or in chunks. Its count() and
 * add() both advance the same row index, so a second pass over the rows needs restart() before it.
 * Only count() notes which template columns hold text, so emptyColumns() depends on a counting
 * pass. Without a sheet, generateLabels does the whole job in one call.
 */
#include "JobLabels.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <unordered_set>

#include <sys/random.h>

namespace {

// Each row's own number of copies, from its cell: digits only, 0 to MAX_COPIES.
std::optional<int> parseCopies(const std::string& text) {
    // Five characters are enough for 10000 and keep the sum below within an int. An empty cell is
    // refused, not read as 0; "00012" gives 12, but "000012" is too long.
    if (text.empty() || text.size() > 5)
        return std::nullopt;
    int value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (value > MAX_COPIES)
        return std::nullopt;
    return value;
}

void addColumns(std::vector<int>& columns, const std::optional<LabelTemplate>& text) {
    if (text)
        columns.insert(columns.end(), text->columns().begin(), text->columns().end());
}

// Random bytes from the operating system (getrandom(2)); false when it fails.
bool randomBytes(unsigned char* bytes, std::size_t count) {
    while (count > 0) {
        // getrandom may deliver fewer bytes than asked for, or be interrupted by a signal, so the
        // loop goes on until the buffer is full.
        const ssize_t got = ::getrandom(bytes, count, 0);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes += got;
        count -= static_cast<std::size_t>(got);
    }
    return true;
}

} // namespace

// The columns the templates of recipe name, ascending, each once.
std::vector<int> templateColumns(const LabelRecipe& recipe) {
    std::vector<int> columns;
    addColumns(columns, recipe.data);
    addColumns(columns, recipe.caption);
    // unique drops only neighbouring duplicates, so the sort has to come first: columns 3, 1 and 1
    // become 1, 3.
    std::sort(columns.begin(), columns.end());
    columns.erase(std::unique(columns.begin(), columns.end()), columns.end());
    return columns;
}

void LabelRecipe::chooseColumns(ImportOptions& options) const {
    const std::vector<int> columns = templateColumns(*this);
    // The data template's first column takes the place of the texts' column. A template that names
    // no column leaves the choice as it was, and the rows of that column still set how many labels
    // there are.
    if (data && !data->columns().empty())
        options.column = data->columns().front();
    if (caption)
        options.captionColumn = -1;
    options.cellColumns.clear();
    for (const int column : columns) {
        // The main column arrives in rows.texts, where cellOf looks for it, so it is not gathered
        // twice. With columns 0, 2, 3 and main column 2, cellColumns becomes 0, 3.
        if (column != options.column)
            options.cellColumns.push_back(column);
    }
    options.countColumn = copiesColumn;
}

// Recipe and options are kept as references, so both must outlive the maker, and
// options.cellColumns must stay in the order the import used, since cellOf pairs it with
// rows.cells by position.
LabelMaker::LabelMaker(const LabelRecipe& recipe, const ImportOptions& options, bool captions)
    : m_recipe(recipe), m_options(options), m_captions(captions) {
    m_columns = templateColumns(recipe);
    m_columnUsed.assign(m_columns.size(), false);
}

const std::string& LabelMaker::cellOf(const ImportRows& rows, int column, std::size_t k) const {
    // Static, because a reference to it is returned; a column shorter than the texts reads as
    // empty through it.
    static const std::string none;
    if (column == m_options.column)
        return k < rows.texts.size() ? rows.texts[k] : none;
    for (std::size_t c = 0; c < m_options.cellColumns.size() && c < rows.cells.size(); ++c) {
        if (m_options.cellColumns[c] == column)
            return k < rows.cells[c].size() ? rows.cells[c][k] : none;
    }
    return none;
}

std::optional<int> LabelMaker::copiesOf(const ImportRows& rows, std::size_t k, std::string& error) const {
    // A copies column overrides both copies and collate. With collate each pass gives one label
    // per row, and the caller feeds the rows again for every further set.
    if (m_recipe.copiesColumn < 0)
        return m_recipe.collate ? 1 : m_recipe.copies;
    const std::string& cell = k < rows.counts.size() ? rows.counts[k] : std::string();
    if (const std::optional<int> copies = parseCopies(cell))
        return copies;
    // Sheet rows count from 1 and include the skipped ones: with 1 row skipped, 500 rows already
    // taken and k = 2, this is row 504.
    const std::int64_t row = m_options.skipRows + 1 + m_index + static_cast<std::int64_t>(k);
    error = "row " + std::to_string(row) + ": the copies cell " + columnName(m_recipe.copiesColumn) +
            std::to_string(row) + " holds '" + cell.substr(0, 40) + "', not a whole number 0 to 10,000";
    return std::nullopt;
}

// Adds to count without resetting it. On a bad copies cell it stops with the earlier rows already
// added and the row index not advanced.
bool LabelMaker::count(const ImportRows& rows, std::uint64_t& count, std::string& error) {
    for (std::size_t k = 0; k < rows.texts.size(); ++k) {
        const std::optional<int> copies = copiesOf(rows, k, error);
        if (!copies)
            return false;
        count += static_cast<std::uint64_t>(*copies);
        for (std::size_t c = 0; c < m_columns.size(); ++c)
            m_columnUsed[c] = m_columnUsed[c] || !cellOf(rows, m_columns[c], k).empty();
    }
    // Moved on only after the loop, since the row number in copiesOf adds k to it.
    m_index += static_cast<std::int64_t>(rows.texts.size());
    return true;
}

bool LabelMaker::add(ImportRows& rows, Labels& labels, std::string& error) {
    std::string text, caption;
    for (std::size_t k = 0; k < rows.texts.size(); ++k) {
        const std::optional<int> copies = copiesOf(rows, k, error);
        if (!copies)
            return false;
        const std::int64_t row = m_options.skipRows + 1 + m_index + static_cast<std::int64_t>(k);
        // The number follows the row, not the label: start 100 and step 10 give the third row 120,
        // on all its copies. The cell function refers to k and rows, so fields serves this one
        // turn of the loop.
        const LabelTemplate::Row fields{
            .cell = [&](int column) -> const std::string& { return cellOf(rows, column, k); },
            .data = {},
            .row = row,
            .number = m_recipe.start + (m_index + static_cast<std::int64_t>(k)) * m_recipe.step};
        text.clear();
        if (m_recipe.data) {
            m_recipe.data->expand(fields, text);
            if (text.empty() && !m_recipe.data->isOneColumn())
                labels.emptyRows.push_back(row);
        } else {
            text = rows.texts[k];
        }
        caption.clear();
        if (m_recipe.caption) {
            // The caption is expanded after the text, so that its template can use the finished
            // text as data.
            LabelTemplate::Row withData = fields;
            withData.data = text;
            m_recipe.caption->expand(withData, caption);
        } else if (k < rows.captions.size()) {
            caption = rows.captions[k];
        }
        // The lists grow together, so one index finds a label's text, row and, where captions are
        // carried, caption. Zero copies add nothing.
        for (int c = 0; c < *copies; ++c) {
            labels.texts.push_back(text);
            if (m_captions)
                labels.captions.push_back(caption);
            labels.rows.push_back(row);
        }
    }
    m_index += static_cast<std::int64_t>(rows.texts.size());
    return true;
}

std::vector<int> LabelMaker::emptyColumns() const {
    std::vector<int> empty;
    for (std::size_t c = 0; c < m_columns.size(); ++c) {
        if (!m_columnUsed[c])
            empty.push_back(m_columns[c]);
    }
    return empty;
}

bool randomCodesAllowed(std::int64_t count, int length) {
    // Worked out in double because 31^13 no longer fits 64 bits. For length 4, 31^4 is 923521, so
    // up to 923 codes pass. So sparse a use keeps repeated draws rare in generateLabels.
    return static_cast<double>(count) * 1000 <= std::pow(static_cast<double>(RANDOM_ALPHABET_SIZE), length);
}

// Labels are appended only once the whole set exists, so a failed random source leaves them
// untouched. For random codes, count must not exceed the number of different codes of that length,
// or the drawing loop would never end.
bool generateLabels(const LabelRecipe& recipe, bool captions, Labels& labels, std::string& error) {
    std::vector<std::string> set;
    if (recipe.serial) {
        for (std::int64_t k = 0; k < recipe.count; ++k) {
            std::string text;
            recipe.serial->expand({.cell = {}, .data = {}, .row = 0, .number = recipe.start + k * recipe.step}, text);
            set.push_back(std::move(text));
        }
    } else {
        std::unordered_set<std::string> seen;
        // A byte below 248 (8 x 31) gives one character, evenly.
        constexpr unsigned EVEN_BELOW = 256 / RANDOM_ALPHABET_SIZE * RANDOM_ALPHABET_SIZE;
        std::vector<unsigned char> bytes(256);
        // Starts as if the buffer were used up, so the first character fetches the first 256
        // bytes.
        std::size_t used = bytes.size();
        while (static_cast<std::int64_t>(set.size()) < recipe.count) {
            std::string code;
            while (static_cast<int>(code.size()) < recipe.randomLength) {
                if (used == bytes.size()) {
                    if (!randomBytes(bytes.data(), bytes.size())) {
                        error =
                            "cannot read the system's random source (getrandom): " + std::string(std::strerror(errno));
                        return false;
                    }
                    used = 0;
                }
                const unsigned byte = bytes[used++];
                // Bytes 248 to 255 are skipped; taking their remainder too would give the first
                // eight characters nine byte values each and the others eight.
                if (byte < EVEN_BELOW)
                    code += RANDOM_ALPHABET[byte % RANDOM_ALPHABET_SIZE];
            }
            // A code seen before is dropped and another drawn, so the set holds no duplicates.
            if (seen.insert(code).second)
                set.push_back(std::move(code));
        }
    }
    // One of the two factors is 1: texts A and B with 2 copies give A A B B, or with collate A B A
    // B.
    const int sets = recipe.collate ? recipe.copies : 1;
    const int each = recipe.collate ? 1 : recipe.copies;
    for (int s = 0; s < sets; ++s) {
        for (std::size_t k = 0; k < set.size(); ++k) {
            for (int c = 0; c < each; ++c) {
                labels.texts.push_back(set[k]);
                labels.rows.push_back(static_cast<std::int64_t>(k) + 1);
                if (captions) {
                    std::string caption;
                    // There are no cells without a sheet, so a column named in the caption
                    // template reads as empty. Without a template the caption is the text itself.
                    if (recipe.caption)
                        recipe.caption->expand({.cell = [](int) -> const std::string& {
                                                    static const std::string none;
                                                    return none;
                                                },
                                                .data = set[k],
                                                .row = static_cast<std::int64_t>(k) + 1,
                                                .number = recipe.start + static_cast<std::int64_t>(k) * recipe.step},
                                               caption);
                    else
                        caption = set[k];
                    labels.captions.push_back(std::move(caption));
                }
            }
        }
    }
    return true;
}

std::string csvField(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos)
        return text;
    std::string quoted = "\"";
    for (const char c : text) {
        quoted += c;
        // A quote inside the field is doubled, so a"b is written as "a""b".
        if (c == '"')
            quoted += '"';
    }
    return quoted + "\"";
}

std::string labelListOfPages(const std::vector<std::string>& texts, std::size_t perPage, int startAt) {
    std::string list = "text,page,place\r\n";
    for (std::size_t k = 0; k < texts.size(); ++k) {
        // Counts places from 0 across all pages. With 10 places a page and startAt 3, the first
        // label is on page 1, place 3, and the ninth on page 2, place 1. A startAt below 1 counts
        // as 1; perPage must not be 0.
        const std::size_t position = static_cast<std::size_t>(std::max(1, startAt) - 1) + k;
        list += csvField(texts[k]) + "," + std::to_string(position / perPage + 1) + "," +
                std::to_string(position % perPage + 1) + "\r\n";
    }
    return list;
}

std::string labelListOfFiles(const std::vector<std::string>& texts, const std::vector<std::string>& names) {
    std::string list = "text,file\r\n";
    // Names are matched to texts by index, so an empty text still takes up a slot in names. It
    // keeps its line in the list with the file left blank, as does a text beyond the last name.
    for (std::size_t k = 0; k < texts.size(); ++k)
        list += csvField(texts[k]) + "," + (texts[k].empty() || k >= names.size() ? "" : csvField(names[k])) + "\r\n";
    return list;
}
