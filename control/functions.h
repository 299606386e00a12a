#pragma once
// Functions of "<base>.fct": named piecewise-linear tables of one variable
// ("$DATA"), optionally switched on and off over time ("TRANSIENT"), and
// two-dimensional tables over temperature and pressure ("$MATRIX").
//
// FCTRead fills function_registry during model input; conditions look
// functions up with FCTGet or FCTGetByIndex and evaluate them with
// CFunction::GetValue; fluids and solids evaluate the tables with
// FCTInterpolateMatrix. FCTDelete empties the registry.

#include <istream>
#include <string>
#include <vector>

struct FunctionPoint
{
    double x;
    double y;
};

class CFunction
{
public:
    std::string name;           // "$TYPE", the key of FCTGet
    std::string geometry_name;  // "$GEO_TYPE" second word, for a POINT type
    std::string geometry_type;  // "$GEO_TYPE" first word
    std::string distribution;   // "$DIS_TYPE"; "TRANSIENT" switches on and off
    std::vector<std::string> variable_names;
    std::vector<int> dimensions;  // "$DIMENSION": values along the first, second axis
    // "$DATA": the first two numbers (x, y) of each data line, in file order.
    std::vector<FunctionPoint> data_points;
    // "$MATRIX": the first-axis values, the second-axis values, then the
    // table values with the first axis varying fastest.
    std::vector<double> values;

    // Reads one block after its "#FUNCTION" line; returns the position of
    // the line that ended it. A "$DATA" line without two numbers, a bad
    // number (base/keyword_values.h), a "$DATA" x below the x before it and
    // a "$MATRIX" axis value below the one before it are fatal; the message
    // names the function, the file and the line.
    std::streampos Read(std::istream& in);

    // The value at x by the data points (method 0 linear, 1 stepwise); 1.0
    // without data. Outside the data range the end value with `valid` 0. A
    // TRANSIENT function is on over [x0, x1], [x2, x3], ... and gives -1.0
    // with `valid` 0 between.
    double GetValue(double x, int& valid, int method = 0) const;
};

extern std::vector<CFunction*> function_registry;

// Prints "FCTRead" and reads every "#FUNCTION" block of "<base>.fct" when
// the file opens; does nothing otherwise.
void FCTRead(const std::string& base_name);
// The first function with exactly that name, or null.
CFunction* FCTGet(const std::string& name);
// The function at that position of function_registry, or null beyond it.
CFunction* FCTGetByIndex(long position);
void FCTDelete();

// Bilinear interpolation in the "$MATRIX" table of the named function at
// (temperature, pressure); a temperature that is not a number counts as
// 288.15, a pressure that is not a number as 0. Values beyond the table are
// clamped to its edges and set `valid` to 0 (it is never set to 1 here). A
// name that no function has, or a function without a complete table, ends
// the run with exit code 1.
double FCTInterpolateMatrix(double temperature, double pressure, const std::string& name,
                            int& valid);
