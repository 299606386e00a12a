#pragma once
// SensorData: the measured time series of an observation station, read from
// a tab-separated text file, and the value of a data kind at a given time.
//
// File: a header line (a title for the time column, then one name per data
// column) and one line per time step (a time, then one value per column).
// Times are whole numbers, or dates dd.mm.yyyy stored as yyyymmdd. Values
// are kept in single precision. A file that cannot be opened, or that has no
// data line, gives no values: every query answers kNoSensorValue.

#include <cstddef>
#include <map>
#include <string>
#include <vector>

enum class SensorDataType
{
    OTHER = 0,
    PRECIPITATION = 1,
    RECHARGE = 2,
    EVAPORATION = 3,
    TEMPERATURE = 4
};

// The value getValueAt gives for a data kind that has no values.
constexpr float kNoSensorValue = -9999.0f;

// The code of a column name: "Precipitation"/"PRECIPITATION",
// "Recharge"/"RECHARGE", "Evaporation"/"EVAPORATION",
// "Temperature"/"TEMPERATURE"; OTHER for any other name.
SensorDataType convertSensorDataType(const std::string& name);

// Bisection over positions [first, end) of the ascending array: the position
// i with a[i] <= value < a[i + 1], or, in the last position of the range, the
// position whose entry equals the value; -1 when there is none. An end
// beyond the array is taken as the array's end; a[i + 1] past the array's
// end counts as absent.
long findFloatInterval(double value, std::size_t first, std::size_t end,
                       const std::vector<std::size_t>& a);

class SensorData
{
public:
    // No columns, no time steps.
    SensorData() = default;
    // Reads the file; whether that succeeded shows only in the data.
    explicit SensorData(const std::string& file_name);

    // Replaces the data by the file's. False when the file cannot be opened
    // (with a message), when its header has fewer than two fields, or when a
    // data line has another number of fields than the header (with a
    // message naming the file and line): the lines before it stay, but start
    // and end stay 0. Empty lines at the end of the file are ignored.
    bool readDataFromFile(const std::string& file_name);

    // The value of the first column of `kind` at time t: kNoSensorValue when
    // there is no such column or it holds no value; the first value at or
    // before the start time, the last at or after the end time; in between
    // the value at the start of t's interval, or with `interpolate` the
    // linear interpolation within it (in single precision).
    float getValueAt(SensorDataType kind, double t, bool interpolate) const;

    std::size_t getStartTime() const { return start_; }
    std::size_t getEndTime() const { return end_; }
    const std::vector<std::size_t>& getTimeSteps() const { return time_steps_; }
    // One code per data column, in file order.
    const std::vector<SensorDataType>& getDataTypes() const { return column_types_; }

private:
    void clear();

    std::size_t start_ = 0;
    std::size_t end_ = 0;
    std::vector<std::size_t> time_steps_;
    std::vector<SensorDataType> column_types_;
    std::vector<std::vector<float>> columns_;
    // Kind to the position of its first column.
    std::map<SensorDataType, std::size_t> column_index_;
};
