/*
 * Turns a tab-separated text file into one vector of times and one float vector per data column,
 * then answers what value a data kind has at a given time. The header line fixes the columns. Each
 * accepted data line adds one time and one value to every column, so one index serves them all. A
 * query finds the first column of its kind, answers times outside the series with an end value,
 * and otherwise locates the interval by bisection over the times. The start and end times are set
 * only once the whole file has been read.
 */
#include "geo/sensor_data.h"

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <memory>

#include "base/date_tools.h"
#include "base/input_files.h"
#include "base/text_tools.h"

namespace
{
struct SensorColumnName
{
    const char* name;
    SensorDataType type;
};

// Names are compared exactly, so only these two spellings of a kind are known; "precipitation" in
// lower case becomes OTHER.
constexpr SensorColumnName kSensorColumnNames[] = {{"Precipitation", SensorDataType::PRECIPITATION},
                                                   {"PRECIPITATION", SensorDataType::PRECIPITATION},
                                                   {"Recharge", SensorDataType::RECHARGE},
                                                   {"RECHARGE", SensorDataType::RECHARGE},
                                                   {"Evaporation", SensorDataType::EVAPORATION},
                                                   {"EVAPORATION", SensorDataType::EVAPORATION},
                                                   {"Temperature", SensorDataType::TEMPERATURE},
                                                   {"TEMPERATURE", SensorDataType::TEMPERATURE}};

constexpr const char* kCannotOpen = "SensorData::readDataFromFile() - Could not open file...";

// A time field: a date dd.mm.yyyy as yyyymmdd when it holds a ".", else its
// leading whole number (0 when there is none or it is negative).
std::size_t ReadTime(const std::string& field)
{
    // A dot anywhere in the field selects the date form, so 01.02.2003 becomes 20030201. Negative
    // results are raised to 0 first, because a negative number cast to the unsigned type would
    // wrap to a huge time.
    if (field.find('.') != std::string::npos)
        return static_cast<std::size_t>(std::max(0, date2double(field)));
    const long long value = std::strtoll(field.c_str(), nullptr, 10);
    return value > 0 ? static_cast<std::size_t>(value) : 0;
}

// The line without the carriage return that files written on Windows carry.
void DropCarriageReturn(std::string& line)
{
    // std::getline removes only the line feed. A remaining carriage return would stick to the last
    // field, and an empty line would not be seen as empty.
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
}
}  // namespace

SensorDataType convertSensorDataType(const std::string& name)
{
    for (const SensorColumnName& entry : kSensorColumnNames)
        if (name == entry.name)
            return entry.type;
    return SensorDataType::OTHER;
}

long findFloatInterval(double value, std::size_t first, std::size_t end,
                       const std::vector<std::size_t>& a)
{
    // Keeps every a[mid] below inside the array, also for an empty one, where the loop does not
    // run.
    end = std::min(end, a.size());
    // Each pass either answers or drops mid together with one half, so the range shrinks until it
    // is empty. With a = {0, 10, 20}, value 12 gives mid 1 at once, since 10 <= 12 < 20. Value 20
    // moves first to 2, where the last position matches by equality.
    while (first < end)
    {
        const std::size_t mid = (first + end) / 2;
        const double here = static_cast<double>(a[mid]);
        if (mid + 1 == end && value == here)
            return static_cast<long>(mid);
        // The strict upper bound means that a[mid] and a[mid + 1] differ whenever this answers; of
        // several equal times the last one is found.
        if (mid + 1 < a.size() && here <= value && value < static_cast<double>(a[mid + 1]))
            return static_cast<long>(mid);
        if (value < here)
            end = mid;
        else
            first = mid + 1;
    }
    return -1;
}

SensorData::SensorData(const std::string& file_name)
{
    readDataFromFile(file_name);
}

void SensorData::clear()
{
    start_ = end_ = 0;
    time_steps_.clear();
    column_types_.clear();
    columns_.clear();
    column_index_.clear();
}

bool SensorData::readDataFromFile(const std::string& file_name)
{
    // Clearing comes before opening, so a file that cannot be opened leaves no values of an
    // earlier one behind.
    clear();
    const std::unique_ptr<std::istream> file = trx::OpenInputFile(file_name);
    if (!file)
    {
        std::cout << kCannotOpen << "\n  file \"" << file_name << "\"\n";
        return false;
    }
    std::istream& in = *file;

    std::string line;
    std::getline(in, line);
    DropCarriageReturn(line);
    const std::vector<std::string> header = splitString(line, '\t');
    if (header.size() < 2)
        return false;
    // Field 0 is the title of the time column, so header field k belongs to data column k - 1.
    for (std::size_t k = 1; k < header.size(); ++k)
    {
        const SensorDataType type = convertSensorDataType(header[k]);
        column_types_.push_back(type);
        columns_.emplace_back();
        column_index_.emplace(type, k - 1);  // the first column of a kind keeps it
    }

    // An empty line ends the data only when nothing but empty lines follow.
    std::size_t line_number = 1;
    std::size_t first_empty_line = 0;
    while (std::getline(in, line))
    {
        ++line_number;
        DropCarriageReturn(line);
        if (line.empty())
        {
            if (first_empty_line == 0)
                first_empty_line = line_number;
            continue;
        }
        const std::vector<std::string> fields = splitString(line, '\t');
        if (first_empty_line != 0 || fields.size() != header.size())
        {
            const std::size_t bad_line = first_empty_line != 0 ? first_empty_line : line_number;
            const std::size_t bad_count = first_empty_line != 0 ? 0 : fields.size();
            std::cout << "SensorData::readDataFromFile() - Line " << bad_line << " of \""
                      << file_name << "\" has " << bad_count << " fields, the header "
                      << header.size() << "; reading stops.\n";
            return false;
        }
        // Stored only after the field count was checked, so the times and all columns keep equal
        // lengths.
        time_steps_.push_back(ReadTime(fields[0]));
        for (std::size_t k = 1; k < fields.size(); ++k)
            columns_[k - 1].push_back(static_cast<float>(std::strtod(fields[k].c_str(), nullptr)));
    }

    if (!time_steps_.empty())
    {
        // Nothing sorts the times; the first and last are taken as the limits, so the file has to
        // list them in ascending order.
        start_ = time_steps_.front();
        end_ = time_steps_.back();
    }
    return true;
}

float SensorData::getValueAt(SensorDataType kind, double t, bool interpolate) const
{
    const auto it = column_index_.find(kind);
    // The test for an empty column also protects front() and back() below.
    if (it == column_index_.end() || columns_[it->second].empty())
        return kNoSensorValue;
    const std::vector<float>& values = columns_[it->second];
    if (t <= static_cast<double>(start_))
        return values.front();
    if (t >= static_cast<double>(end_))
        return values.back();

    const long found = findFloatInterval(t, 0, time_steps_.size(), time_steps_);
    if (found < 0)  // not reached: start < t < end always lies in an interval
        return kNoSensorValue;
    const std::size_t i = static_cast<std::size_t>(found);
    if (!interpolate || i + 1 >= values.size())
        return values[i];
    // The divisor is at least 1, because the interval found has two different times. Times 10 and
    // 20 with values 1 and 3 give slope 0.2, and t = 15 yields 2.
    const float slope =
        (values[i + 1] - values[i]) / static_cast<float>(time_steps_[i + 1] - time_steps_[i]);
    // Subtracting in double keeps the offset exact for times such as 20030201, which lie beyond
    // 16777216, the limit up to which float holds every whole number.
    return values[i] + slope * static_cast<float>(t - static_cast<double>(time_steps_[i]));
}
