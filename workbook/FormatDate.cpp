// Dates and times through the date parts of a format section, as LibreOffice Calc shows them.
#include <array>
#include <cmath>
#include <cstdint>

#include "FormatCode.h"

namespace {

constexpr std::array<const char*, 12> MONTHS_EN = {"January",   "February", "March",    "April",
                                                   "May",       "June",     "July",     "August",
                                                   "September", "October",  "November", "December"};
constexpr std::array<const char*, 12> MONTHS_ZH = {"一月", "二月", "三月", "四月", "五月",   "六月",
                                                   "七月", "八月", "九月", "十月", "十一月", "十二月"};
constexpr std::array<const char*, 7> DAYS_EN = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                "Thursday", "Friday", "Saturday"};
constexpr std::array<const char*, 7> DAYS_ZH_SHORT = {"日", "一", "二", "三", "四", "五", "六"};

struct CivilDay {
    std::int64_t year;
    unsigned month, day, weekday; // weekday 0 Sunday
};

// The proleptic Gregorian date of a day count from 1970-01-01.
CivilDay civilFromDays(std::int64_t days) {
    // Counts from 1 March of year 0, which puts the leap day at the end of a year. An era is 400
    // years or 146097 days, doe the day in it, yoe the year in it, doy the day from 1 March, and
    // mp the month with March as 0. Day 0 gives era 4, yoe 369, doy 306 and mp 10: 1 January of
    // 1600 + 369 + 1 = 1970.
    const std::int64_t z = days + 719468;
    // Division cuts toward zero; taking off 146096 first makes it round down, so that doe is never
    // negative.
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    // Adding 7 offsets the negative remainder of days before 1970: -1 gives 10 % 7 = 3, a
    // Wednesday.
    const std::int64_t weekday = ((days % 7) + 7 + 4) % 7; // 1970-01-01 was a Thursday
    return {static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2), m, d, static_cast<unsigned>(weekday)};
}

std::string twoDigits(std::int64_t value) {
    return (value < 10 ? "0" : "") + std::to_string(value);
}

std::string monthName(unsigned month, int length, ShownLocale locale) {
    const bool zh = locale == ShownLocale::ZhCn;
    const std::string full = zh ? MONTHS_ZH[month - 1] : MONTHS_EN[month - 1];
    if (length == 4)
        return full;
    // A Chinese character here takes three bytes in UTF-8, so 十一月 is cut to 十.
    if (length == 5) // the first character of the name
        return zh ? full.substr(0, 3) : full.substr(0, 1);
    return zh ? std::to_string(month) + "月" : full.substr(0, 3);
}

std::string dayName(unsigned weekday, bool full, ShownLocale locale) {
    if (locale == ShownLocale::ZhCn)
        return (full ? "星期" : "") + std::string(DAYS_ZH_SHORT[weekday]);
    const std::string name = DAYS_EN[weekday];
    return full ? name : name.substr(0, 3);
}

// The moment a serial number stands for, as LibreOffice rounds it for its parts.
struct Moment {
    CivilDay date{};
    double seconds = 0;      // of the day, rounded or cut to the shown decimals
    double totalSeconds = 0; // for elapsed parts, rounded to the shown decimals
    bool negative = false;   // an elapsed time below zero
};

int shownDecimals(const FormatSection& section) {
    for (const FormatToken& token : section.tokens) {
        if (token.kind == TokenKind::Date && token.text[0] == '.')
            return static_cast<int>(token.text.size()) - 1;
    }
    return 0;
}

bool hasPart(const FormatSection& section, bool (*test)(const std::string&)) {
    for (const FormatToken& token : section.tokens) {
        if (token.kind == TokenKind::Date && test(token.text))
            return true;
    }
    return false;
}

// A lower-case m is a month here, since markMinutes has turned minutes into M; the capital A keeps
// AM/PM from matching a.
bool isCalendarPart(const std::string& text) {
    const char c = text[0];
    return c == 'y' || c == 'm' || c == 'd' || c == 'a' || c == 'n';
}

bool isElapsedPart(const std::string& text) {
    return text[0] == '[';
}

std::int64_t dayNumber(std::int64_t serialDay, const DateSystem& dates) {
    // Serials 59 and 60 would both land on nullDate + 60, which is why momentOf answers serial 60
    // itself.
    if (dates.has1900LeapDay && serialDay >= 1 && serialDay < 60)
        ++serialDay; // before the invented 29 February 1900 the count is one day ahead
    return dates.nullDate + serialDay;
}

// serial at the 15 significant digits a spreadsheet keeps of a number, so that a time stored a
// hair below a whole second (13:45:29.9999999 from a date-value's division) is that second.
double significantSerial(double serial) {
    if (serial == 0 || !std::isfinite(serial))
        return serial;
    // Brings 15 digits before the point: 45000.5 has a log10 of about 4.65, so the factor is
    // 10^(14 - 4) = 10^10.
    const double scale = std::pow(10.0, 14 - std::floor(std::log10(std::fabs(serial))));
    const double rounded = std::round(serial * scale) / scale;
    // For a tiny serial the scale overflows and the quotient is NaN; the serial is then kept as it
    // was.
    return std::isfinite(rounded) ? rounded : serial;
}

Moment momentOf(const FormatSection& section, double serial, const DateSystem& dates) {
    serial = significantSerial(serial);
    const double scale = std::pow(10.0, shownDecimals(section));
    const bool calendar = hasPart(section, isCalendarPart);
    Moment moment;
    moment.negative = serial < 0;
    // Elapsed parts use the magnitude and a sign, clock parts count from midnight of the floored
    // day: -0.25 is 21600 seconds, "-6" in [h], but 18:00 on day -1.
    moment.totalSeconds = std::round(std::fabs(serial) * 86400 * scale) / scale;
    double day = std::floor(serial);
    const double seconds = (serial - day) * 86400;
    double rounded = std::round(seconds * scale) / scale;
    // With no decimals shown, 86399.7 seconds become 0:00:00 of the next day if the section shows
    // a date, else 23:59:59.
    if (rounded >= 86400 && calendar) { // rounds into the next day
        day += 1;
        rounded = 0;
    } else if (std::floor(rounded) > std::floor(seconds)) {
        // At one decimal, 59.96 would round to 60.0, so it is cut to 59.9.
        rounded = std::floor(seconds * scale) / scale; // a time of day is never rounded up into the next second
    }
    moment.seconds = rounded;
    const auto serialDay = static_cast<std::int64_t>(day);
    // 1900 had no 29 February, so civilFromDays cannot give this date; weekday 3 fits before 1
    // March 1900, a Thursday.
    if (dates.has1900LeapDay && serialDay == 60)
        moment.date = {1900, 2, 29, 3};
    else
        moment.date = civilFromDays(dayNumber(serialDay, dates));
    return moment;
}

std::string yearText(std::int64_t year, std::size_t length) {
    std::string text;
    for (; length >= 4; length -= 4)
        text += std::to_string(year);
    // The second remainder keeps years below 0 within 0 to 99: -1 gives 99.
    for (; length >= 2; length -= 2)
        text += twoDigits(((year % 100) + 100) % 100);
    if (length == 1)
        text += 'y';
    return text;
}

std::string fractionText(double seconds, std::size_t decimals) {
    const double fraction = seconds - std::floor(seconds);
    // Rounds, since the subtraction can leave the fraction a hair short. Leading zeros are lost in
    // the number and put back below: 5.05 at three decimals gives 50, then ".050".
    const auto scaled = static_cast<long long>(std::llround(fraction * std::pow(10.0, static_cast<double>(decimals))));
    std::string digits = std::to_string(scaled);
    digits.insert(0, decimals > digits.size() ? decimals - digits.size() : 0, '0');
    return "." + digits.substr(0, decimals);
}

struct DateOutput {
    // Only borrowed: the Moment must outlive this object.
    const Moment& moment;
    ShownLocale locale;
    bool twelveHour;
};

std::string elapsedText(const std::string& part, const Moment& moment) {
    const auto total = static_cast<long long>(std::floor(moment.totalSeconds));
    const long long value = part[1] == 'h' ? total / 3600 : part[1] == 'm' ? total / 60 : total;
    std::string text = std::to_string(value);
    // Leaves out the two brackets: [hh] is 2 wide, so 5 hours show as 05, while 123 hours keep all
    // three digits.
    const std::size_t width = part.size() - 2;
    text.insert(0, width > text.size() ? width - text.size() : 0, '0');
    // A value cut to 0 shows no sign: -864 seconds is 0 in [h].
    return (moment.negative && value != 0 ? "-" : "") + text;
}

// Seconds, minutes and hours: after an elapsed part, what is left of the larger unit.
struct TimeParts {
    long long hours, minutes, seconds;
};

TimeParts timeParts(const FormatSection& section, const Moment& moment) {
    // Beside an elapsed part the other units must come from the same total. For -22500 seconds,
    // [h]:mm shows -6:15; the clock time of that day is 17:45, whose minutes do not belong to the
    // 6 hours.
    const bool elapsed = hasPart(section, isElapsedPart);
    const auto total = static_cast<long long>(std::floor(elapsed ? moment.totalSeconds : moment.seconds));
    return {(total / 3600) % 24, (total / 60) % 60, total % 60};
}

// Chooses by the part's first character, then by its length. Runs of m, d and h that are too long
// for one form are split, and the rest goes through a recursive call: ddddd gives the full day
// name and then the day number, hhh the hour in two digits and then the plain hour.
std::string partText(const std::string& part, const DateOutput& out, const TimeParts& time) {
    const CivilDay& date = out.moment.date;
    const std::size_t length = part.size();
    switch (part[0]) {
    case 'y':
        return yearText(date.year, length);
    case 'm':
        if (length <= 2)
            return length == 1 ? std::to_string(date.month) : twoDigits(date.month);
        if (length <= 5)
            return monthName(date.month, static_cast<int>(length), out.locale);
        return monthName(date.month, 5, out.locale) + partText(part.substr(5), out, time);
    case 'd':
        if (length <= 2)
            return length == 1 ? std::to_string(date.day) : twoDigits(date.day);
        if (length <= 4)
            return dayName(date.weekday, length == 4, out.locale);
        return dayName(date.weekday, true, out.locale) + partText(part.substr(4), out, time);
    case 'a':
        return dayName(date.weekday, length >= 4, out.locale);
    case 'n':
        return dayName(date.weekday, length >= 3, out.locale);
    case 'h': {
        long long hours = time.hours;
        // Midnight and noon both leave 0 and show as 12; 13 shows as 1.
        if (out.twelveHour)
            hours = hours % 12 == 0 ? 12 : hours % 12;
        const std::string text = length == 1 ? std::to_string(hours) : twoDigits(hours);
        return length > 2 ? text + partText(part.substr(2), out, time) : text;
    }
    case 'M':
        return part.size() == 1 ? std::to_string(time.minutes) : twoDigits(time.minutes);
    case 's':
        return length == 1 ? std::to_string(time.seconds) : twoDigits(time.seconds);
    case '.':
        return fractionText(out.moment.seconds, length - 1);
    case '[':
        return elapsedText(part, out.moment);
    default:
        break;
    }
    // Taken from the 24-hour value, which the twelve-hour change in the h case leaves untouched.
    const bool afternoon = time.hours >= 12;
    if (part == "AM/PM") {
        if (out.locale == ShownLocale::ZhCn)
            return afternoon ? "下午" : "上午";
        return afternoon ? "PM" : "AM";
    }
    return afternoon ? "p" : "a"; // A/P
}

} // namespace

std::string formatDateSection(const FormatSection& section, double serial, const ShownContext& context) {
    const Moment moment = momentOf(section, serial, context.dates);
    // Found before any text is written, because the marker may follow the hour, as in "h:mm
    // AM/PM"; A/P is known by its slash at index 1.
    const bool twelveHour =
        hasPart(section, [](const std::string& text) { return text == "AM/PM" || text.find('/') == 1; });
    const DateOutput out{moment, section.locale.value_or(context.locale), twelveHour};
    const TimeParts time = timeParts(section, moment);
    std::string text;
    for (const FormatToken& token : section.tokens) {
        // Placeholders left in a date section show as their own characters; a Fill token adds
        // nothing.
        if (token.kind == TokenKind::Date)
            text += partText(token.text, out, time);
        else if (token.kind == TokenKind::Literal)
            text += token.text;
        else if (token.kind == TokenKind::Digit || token.kind == TokenKind::Point || token.kind == TokenKind::Comma ||
                 token.kind == TokenKind::Percent)
            text += token.text;
    }
    return text;
}
