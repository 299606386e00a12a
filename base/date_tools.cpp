/*
 * Turns date text in two layouts into integers yyyymmdd, whose numeric order is the order of the
 * dates. Both parsers cut the text into day, month and year and pass them to composeDateNumber,
 * whose range check has the last word.
 */
#include "base/date_tools.h"

#include <climits>
#include <cstdlib>
#include <iostream>

#include "base/run_warnings.h"

namespace
{
// The leading decimal integer of the text (after blanks, with a sign), 0
// when there is none; clamped to the int range.
int LeadingInteger(const std::string& text)
{
    // strtol stops at the first character that is not a digit, so "05.2001" gives 5.
    const long value = std::strtol(text.c_str(), nullptr, 10);
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

std::string After(const std::string& text, std::size_t pos)
{
    // npos + 1 wraps to 0, which would return the whole text.
    return pos == std::string::npos ? std::string() : text.substr(pos + 1);
}
}  // namespace

int composeDateNumber(int year, int month, int day)
{
    // The limits keep each part in its own digits: 2001, 5 and 17 give 20010517.
    if (year < 1000 || year > 9999 || month < 1 || month > 12 || day < 1 || day > 31)
    {
        trx::Warning("Error: date2double() -- input not in expected format.\n");
        return 0;
    }
    return year * 10000 + month * 100 + day;
}

int date2double(const std::string& text)
{
    const std::string date = text.substr(0, 10);
    const std::size_t first = date.find('.');
    // In "17.05.2001" the dots are at 2 and 5. A part whose dot is missing becomes 0, which
    // composeDateNumber rejects.
    const std::size_t second = first == std::string::npos ? first : date.find('.', first + 1);
    const int day = LeadingInteger(date);
    const int month = first == std::string::npos ? 0 : LeadingInteger(After(date, first));
    const int year = second == std::string::npos ? 0 : LeadingInteger(After(date, second));
    return composeDateNumber(year, month, day);
}

int xmlDate2double(const std::string& text)
{
    if (text.size() != 10)
        return 0;
    const int day = LeadingInteger(text.substr(8, 2));
    const int month = LeadingInteger(text.substr(5, 2));
    const int year = LeadingInteger(text.substr(0, 4));
    // The warning does not end the work: composeDateNumber then writes its own message and gives
    // 0.
    if (day < 1 || day > 31)
        trx::Warning("Warning: xmlDate2double() -- day not in [1:31]\n");
    if (month < 1 || month > 12)
        trx::Warning("Warning: xmlDate2double() -- month not in [1:12]\n");
    return composeDateNumber(year, month, day);
}
