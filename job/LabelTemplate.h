// A template of a label's text or caption: literal text with fields, parsed once and expanded for
// each row. Fields: {A} ... {XFD} (a column of the sheet, the letters in capitals: {N} is column N),
// {data} (in a caption: the code's own text), {row} (the sheet row), {n} (the label's running
// number) and {n:0W} (the same, zero-padded to W digits); {{ and }} write a brace.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class LabelTemplate {
public:
    // What a template may name.
    enum class Use {
        Data,    // the code's text: columns, {row}, {n}
        Caption, // a caption: those and {data}
        Serial,  // a serial number without a sheet: {n} only
    };

    // The template of text, or nothing with error set ("unknown field {x} in ...").
    static std::optional<LabelTemplate> parse(std::string_view text, Use use, std::string& error);
    // The template of one column, "{LETTERS}" (column 0-based).
    static LabelTemplate ofColumn(int column);

    // The columns it names, 0-based, ascending, each once.
    const std::vector<int>& columns() const { return m_columns; }
    // Whether it is exactly one field of a column: "{B}", today's column as it is.
    bool isOneColumn() const { return m_parts.size() == 1 && m_parts[0].kind == Kind::Column; }
    // Whether it has any field at all: without one, every label gets the same text.
    bool hasFields() const;

    // What a row gives the fields.
    struct Row {
        std::function<const std::string&(int column)> cell; // the cell of a column named
        std::string_view data;                              // {data}
        std::int64_t row = 0;                               // {row}
        std::int64_t number = 0;                            // {n}
    };
    // The text of row, appended to out.
    void expand(const Row& row, std::string& out) const;

private:
    enum class Kind { Literal, Column, Data, Row, Number };
    struct Part {
        Kind kind = Kind::Literal;
        std::string text; // a literal
        int column = 0;   // 0-based
        int width = 0;    // {n:0W}: W
    };
    std::vector<Part> m_parts;
    std::vector<int> m_columns;
};

// "A" for 0 ... "XFD" for 16383.
std::string columnName(int column);
