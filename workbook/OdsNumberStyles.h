// The number formats of an OpenDocument spreadsheet: its number:*-style elements (number,
// currency, percentage, date, time, boolean and text styles with their style:map conditions) and
// the cell styles that name them, turned into format codes of the .xlsx and .xls language
// (NumberFormat.h), so that one engine shows the cells of every format. Internal to the .ods
// reader.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "ColumnCollector.h"
#include "NumberFormat.h"

class OdsNumberStyles {
public:
    // What the styles hold counts in held; the currency of a style that names none is locale's.
    explicit OdsNumberStyles(HeldBytes& held, ShownLocale locale = ShownLocale::EnUs)
        : m_held(held), m_locale(locale) {}
    ~OdsNumberStyles() { m_held.remove(m_accounted); }
    OdsNumberStyles(const OdsNumberStyles&) = delete;
    OdsNumberStyles& operator=(const OdsNumberStyles&) = delete;

    // The events of everything inside an office:styles or office:automatic-styles element (of
    // styles.xml, content.xml or the flat document), that element itself left out; names as expat
    // gives them with namespace processing. A style defined again replaces the earlier one.
    // Throws ImportFailure when the styles held would pass the import's bound on memory.
    void start(std::string_view name, const char** attributes);
    void end();
    void text(std::string_view text);

    // The format code of a cell of the cell style `cellStyle` (its table:style-name, or its
    // column's default; empty: the style "Default"), through the style's parents: empty for
    // General. Valid until the next start().
    std::string_view cellCode(std::string_view cellStyle);
    // The format code of the number style `name`, its style:map conditions as sections before its
    // own; empty when there is no such style.
    std::string numberStyleCode(std::string_view name) const;

private:
    struct Condition {
        std::string test; // "[>=0]" ...
        std::string style;
    };
    struct NumberStyle {
        std::string code; // the one section the element itself describes
        bool text = false;
        std::vector<Condition> conditions;
    };
    struct CellStyle {
        std::string dataStyle;
        std::string parent;
    };

    void startNumberStyle(std::string_view local, const char** attributes);
    void startPart(std::string_view local, const char** attributes);
    void endPart();
    void addCondition(const char** attributes);
    void account(std::uint64_t bytes);

    HeldBytes& m_held;
    const ShownLocale m_locale;
    std::uint64_t m_accounted = 0;
    std::unordered_map<std::string, NumberStyle> m_numberStyles;
    std::unordered_map<std::string, CellStyle> m_cellStyles;
    std::unordered_map<std::string, std::string> m_cellCodes; // resolved, by cell style

    int m_depth = 0; // below the styles' container
    // The number style being read (at depth 1), and its part being read (depth 2 and below).
    bool m_inStyle = false;
    std::string m_styleName;
    NumberStyle m_style;
    std::string m_language;                    // number:language and number:country of the style, as a [$-LCID] tag
    bool m_percent = false;                    // a percentage style: "%" is the percent sign
    bool m_elapsed = false;                    // a time style whose first time part is not truncated: [h]
    bool m_timeSeen = false;                   // a time part came already
    bool m_systemDate = false;                 // a date style of the locale's own (format-source "language")
    bool m_longDate = false;                   // a date style with a day of the week or a month's name
    std::string m_part;                        // the local name of the part being read
    std::vector<std::string> m_partAttributes; // number:/loext: local name, value, ...
    std::string m_partText;
    std::vector<std::pair<int, std::string>> m_embedded; // number:embedded-text: position, text
    bool m_inEmbedded = false;                           // an embedded text is being read
    int m_embeddedPosition = 0;                          // its position
};
