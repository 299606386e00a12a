/*
 * Reads tabulated functions from a .fct file and evaluates them. FCTRead creates a CFunction per
 * #FUNCTION block and puts it in function_registry, which owns the objects until FCTDelete frees
 * them. A function holds x-y points, evaluated by GetValue, or a two-dimensional table, evaluated
 * by FCTInterpolateMatrix after a lookup by name. The reader checks that the axes rise, since the
 * interval searches rely on it. Evaluation outside a table reports through the `valid` argument,
 * while a missing function or incomplete table ends the run.
 */
#include "control/functions.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <iostream>
#include <iterator>
#include <memory>
#include <optional>

#include "base/fatal_error.h"
#include "base/input_context.h"
#include "base/input_files.h"
#include "base/keyword_line_reader.h"
#include "base/keyword_values.h"
#include "base/unknown_keywords.h"
#include "math/binary_search_interval.h"
#include "math/point_table.h"

std::vector<CFunction*> function_registry;

namespace
{
constexpr const char* kMatrixSizeError =
    "FCT function: Error! The number of data does not correspond to the specified matrix size\n";

// Skips raw lines up to the next one that contains "#" and returns its
// position (the end of input when there is none).
std::streampos SkipRestOfBlock(std::istream& in)
{
    std::string line;
    while (true)
    {
        // Taken before the line is read, so that the returned position is the start of the "#"
        // line and the caller can read that line again.
        const std::streampos position = in.tellg();
        if (!ReadKeywordLine(in, line) || ContainsKeyword(line, "#"))
            return position;
    }
}

// Ends the run when an axis value of function `name` lies below the one
// before it.
void CheckRisingAxis(const std::vector<double>& axis, const std::string& name, const char* which)
{
    // Looks at the last two values only, so it has to be called after each value is added. Equal
    // neighbours pass.
    if (axis.size() > 1 && axis.back() < axis[axis.size() - 2])
        trx::FatalError("Error: function ", name, ": $MATRIX ", which, " value ", axis.back(),
                        " lies below the value ", axis[axis.size() - 2],
                        " before it; the axis must rise\n");
}

// Reads the dimension-1 x dimension-2 lines of a "$MATRIX" table into
// `values`. False when the data read do not fill the table; a line that is
// not a table line is left unread.
bool ReadMatrix(std::istream& in, const std::string& name, const std::vector<int>& dimensions,
                std::vector<double>& values)
{
    // The wide type keeps the product of the two dimensions from overflowing an int.
    const long long d1 = dimensions.size() > 0 ? dimensions[0] : 0;
    const long long d2 = dimensions.size() > 1 ? dimensions[1] : 0;
    if (d1 <= 0 || d2 <= 0)
        return false;
    // The first axis runs fastest. For a 2 x 2 table the lines "10 1 5", "20 1 6", "10 2 7" and
    // "20 2 8" give the axes {10, 20} and {1, 2} and the table {5, 6, 7, 8}.
    std::vector<double> first_axis, second_axis, table;
    for (long long line_number = 0; line_number < d1 * d2; ++line_number)
    {
        const std::streampos position = in.tellg();
        const std::string line = ReadContentLine(in);
        trx::ValueLine numbers = trx::ValueLine::Of(line, "$MATRIX");
        double a = 0.0, b = 0.0, v = 0.0;
        if (line.empty() || line[0] == '#' || line[0] == '$' || !numbers.Read(a) ||
            !numbers.Read(b) || !numbers.Read(v))
        {
            // At the end of input the stream is in a failed state, and seekg would do nothing
            // without this reset.
            in.clear();
            in.seekg(position);
            break;
        }
        // The first d1 lines supply the whole first axis; the following lines are taken to repeat
        // it.
        if (line_number < d1)
        {
            first_axis.push_back(a);
            CheckRisingAxis(first_axis, name, "first-axis");
        }
        // A change of the second column starts a new row of the table.
        if (second_axis.empty() || b != second_axis.back())
        {
            second_axis.push_back(b);
            CheckRisingAxis(second_axis, name, "second-axis");
        }
        table.push_back(v);
    }
    // Layout that FCTInterpolateMatrix depends on: first axis, second axis, then the table.
    values.insert(values.end(), first_axis.begin(), first_axis.end());
    values.insert(values.end(), second_axis.begin(), second_axis.end());
    values.insert(values.end(), table.begin(), table.end());
    // The 2 x 2 example needs 2 + 2 + 4 = 8 numbers. Missing lines, or a second column that
    // changes too often or too seldom, make the count differ.
    return static_cast<long long>(first_axis.size() + second_axis.size() + table.size()) ==
           d1 + d2 + d1 * d2;
}

// Interval [i0, i1] of an ascending axis that holds v; both ends the same
// when v is clamped to an end (then `valid` becomes 0) or the axis has one
// value.
void AxisInterval(double v, const double* axis, long n, long& i0, long& i1, int& valid)
{
    // `valid` is only ever lowered here, so the caller has to set it to 1 beforehand.
    if (v < axis[0])
    {
        i0 = i1 = 0;
        valid = 0;
    }
    else if (v > axis[n - 1])
    {
        i0 = i1 = n - 1;
        valid = 0;
    }
    else if (n == 1)
        i0 = i1 = 0;
    else
    {
        // The search gives a negative index for the last axis value. With n = 4 that value gets
        // the interval from 2 to 3.
        i0 = BinarySearchInterval(v, 0, n - 1, axis);
        if (i0 < 0)  // the last axis value ends the last interval
            i0 = n - 2;
        i1 = i0 + 1;
    }
}

// The keywords of a block; each that a line holds acts.
constexpr const char* kKeywords[] = {"$TYPE",      "$GEO_TYPE", "$DIS_TYPE", "$VARIABLES",
                                     "$DIMENSION", "$MATRIX",   "$DATA"};

// Linear interpolation; the end values at the ends (also where the rise
// overflows).
double Lerp(double x, double x0, double x1, double v0, double v1)
{
    // Testing the ends first also avoids 0 / 0 when both ends coincide at x.
    if (x == x0)
        return v0;
    if (x == x1)
        return v1;
    return v0 + (v1 - v0) * (x - x0) / (x1 - x0);
}
}  // namespace

// Reads one block up to the next "#" line or the end of input and returns the position where that
// line starts, so that the block loop can go on from there. $DIMENSION has to come before $MATRIX,
// because the table is read with the sizes known by then.
std::streampos CFunction::Read(std::istream& in)
{
    std::string line;
    while (true)
    {
        const std::streampos position = in.tellg();
        if (!ReadKeywordLine(in, line) || ContainsKeyword(line, "#"))
            return position;
        if (ContainsKeyword(line, "$") &&
            std::none_of(std::begin(kKeywords), std::end(kKeywords),
                         [&](const char* k) { return ContainsKeyword(line, k); }))
            trx::WarnUnknownKeyword(CutCommentAndTrim(line), "#FUNCTION",
                                    trx::MakeKnownWords(kKeywords));
        if (ContainsKeyword(line, "$TYPE"))
            trx::ValueLine(in, "$TYPE").Read(name);
        if (ContainsKeyword(line, "$GEO_TYPE"))
        {
            trx::ValueLine words(in, "$GEO_TYPE");
            words.Read(geometry_type);
            if (ContainsKeyword(geometry_type, "POINT"))
                words.Read(geometry_name);
        }
        if (ContainsKeyword(line, "$DIS_TYPE"))
            trx::ValueLine(in, "$DIS_TYPE").Read(distribution);
        if (ContainsKeyword(line, "$VARIABLES"))
        {
            trx::ValueLine words(in, "$VARIABLES");
            std::string previous;
            // The list ends at the first word that equals the one before it: "A B B C" gives A and
            // B.
            for (std::string word; words.Read(word) && word != previous; previous = word)
                variable_names.push_back(word);
        }
        if (ContainsKeyword(line, "$DIMENSION"))
        {
            trx::ValueLine numbers(in, "$DIMENSION");
            // At most two sizes are read, each at least 1. They are appended, and ReadMatrix uses
            // the first two held.
            for (int i = 0, d = 0; i < 2 && numbers.Read(d, trx::kAtLeastOne); ++i)
                dimensions.push_back(d);
        }
        if (ContainsKeyword(line, "$MATRIX") && !ReadMatrix(in, name, dimensions, values))
        {
            // A table that does not fit is reported and the rest of its block skipped, but the run
            // goes on. FCTInterpolateMatrix makes the same count check when the function is used.
            std::cout << kMatrixSizeError << "  file \"" << trx::CurrentInputFile()
                      << "\", function \"" << name << "\"\n";
            return SkipRestOfBlock(in);
        }
        if (ContainsKeyword(line, "$DATA"))
        {
            const std::string label = "function " + name;
            while (true)
            {
                const std::streampos data_position = in.tellg();
                const std::string data = ReadContentLine(in);
                if (data.empty())
                    return data_position;
                // The position before the "#" line is returned, so the next block's keyword is not
                // lost.
                if (ContainsKeyword(data, "#"))
                    return data_position;
                if (ContainsKeyword(data, "$"))
                    break;
                trx::ValueLine numbers = trx::ValueLine::Of(data, label);
                FunctionPoint p{};
                if (!numbers.Read(p.x) || !numbers.Read(p.y))
                {
                    trx::FatalError("Error in ", trx::CurrentInputFile(), ": function ", name,
                                    ": data line \"", data, "\" does not hold two numbers\n");
                }
                // Equal x values are allowed, so a jump can be given as two points with the same
                // x.
                if (!data_points.empty() && p.x < data_points.back().x)
                    trx::FatalError("Error: ", label, ": x value ", p.x, " lies below the x value ",
                                    data_points.back().x, " before it; x must rise\n");
                data_points.push_back(p);
            }
        }
    }
}

double CFunction::GetValue(double x, int& valid, int method) const
{
    // A function without points acts as the factor 1, and `valid` is left as it was.
    if (data_points.empty())
        return 1.0;
    const std::vector<FunctionPoint>& p = data_points;
    if (const std::optional<double> end = ValueBeyondEnds(p, x, valid))
        return *end;
    if (distribution == "TRANSIENT")
    {
        // Points are taken in pairs, each pair bounding a window in which the function applies.
        // With x at 0, 10, 20 and 30, x = 5 has one point below it and is interpolated between the
        // first two, while x = 15 has two below it and falls in the gap.
        std::size_t below = 0;  // points strictly below x
        while (below < p.size() && p[below].x < x)
            ++below;
        // An even count means x lies in no window; the result is then -1 with `valid` set to 0.
        if (below % 2 == 0 || below == p.size())
        {
            valid = 0;
            return -1.0;
        }
        const FunctionPoint& a = p[below - 1];
        const FunctionPoint& b = p[below];
        return Lerp(x, a.x, b.x, a.y, b.y);
    }
    if (x == p.front().x)
        return p.front().y;
    const std::size_t i = IntervalEnd(p, x);
    if (i == p.size())  // not a number
    {
        valid = 0;
        return p.back().y;
    }
    // Method 0 interpolates, 1 holds the value of the point below, and others give the first
    // point's value. For the points (0, 1), (10, 2) and (20, 4), x = 15 gives 3, 2 and 1.
    switch (method)
    {
        case 0:
            return Lerp(x, p[i - 1].x, p[i].x, p[i - 1].y, p[i].y);
        case 1:
            return p[i - 1].y;
        default:
            return p.front().y;
    }
}

void FCTRead(const std::string& base_name)
{
    const std::string file_name = base_name + ".fct";
    const std::unique_ptr<std::istream> in = trx::OpenInputFile(file_name);
    // A model without a .fct file is accepted and simply adds no functions.
    if (!in)
        return;
    trx::InputFileScope scope(file_name, *in);
    std::cout << "FCTRead\n";
    // Counted beforehand because the registry may already hold functions, and the warning should
    // concern only this file's blocks.
    const std::size_t records = function_registry.size();
    ReadKeywordBlocks(*in, "#FUNCTION",
                      [](std::istream& block)
                      {
                          function_registry.push_back(new CFunction);
                          return function_registry.back()->Read(block);
                      });
    WarnIfNoRecords(*in, function_registry.size() - records, "#FUNCTION block");
}

CFunction* FCTGet(const std::string& name)
{
    // Of several functions with the same name, the one read first is returned.
    for (CFunction* f : function_registry)
        if (f->name == name)
            return f;
    return nullptr;
}

CFunction* FCTGetByIndex(long position)
{
    if (position < 0 || static_cast<std::size_t>(position) >= function_registry.size())
        return nullptr;
    return function_registry[position];
}

// Frees the functions, so pointers obtained from FCTGet or FCTGetByIndex must not be used
// afterwards.
void FCTDelete()
{
    for (CFunction* f : function_registry)
        delete f;
    // Clearing drops the freed pointers, so that a second call does not delete them again.
    function_registry.clear();
}

// Interpolates linearly along temperature, the table's first axis, at the two neighbouring
// pressures and then between the two results. Arguments beyond an axis are clamped to its end and
// set `valid` to 0; it is never set to 1 here, so the caller must do that.
double FCTInterpolateMatrix(double temperature, double pressure, const std::string& name,
                            int& valid)
{
    // A value that is not a number compares false with both axis ends, so the clamping would let
    // it through to the interval search. Fixed values replace it first.
    const double T = std::isnan(temperature) ? 288.15 : temperature;
    const double p = std::isnan(pressure) ? 0.0 : pressure;
    const CFunction* f = FCTGet(name);
    if (f == nullptr)
    {
        trx::FatalError("Error in FCTInterpolateMatrix: function ", name, " is not defined\n");
    }
    const long nt = f->dimensions.size() > 1 ? f->dimensions[0] : 0;
    const long np = f->dimensions.size() > 1 ? f->dimensions[1] : 0;
    // Repeats ReadMatrix's count, so that the pointers into the axes and the table below stay
    // within `values`.
    if (nt <= 0 || np <= 0 ||
        static_cast<long long>(f->values.size()) !=
            static_cast<long long>(nt) + np + static_cast<long long>(nt) * np)
    {
        trx::FatalError("Error in FCTInterpolateMatrix: function ", name,
                        " holds no complete $MATRIX table\n");
    }
    const double* t_axis = f->values.data();
    const double* p_axis = t_axis + nt;
    const double* table = p_axis + np;
    // The temperature index runs fastest, as the table was read: with nt = 2, V(1, 1) is table[3].
    const auto V = [&](long i, long j) { return table[i + j * nt]; };

    long i0, i1, j0, j1;
    AxisInterval(T, t_axis, nt, i0, i1, valid);
    AxisInterval(p, p_axis, np, j0, j1, valid);
    const double t0 = t_axis[i0], t1 = t_axis[i1];
    const double p0 = p_axis[j0], p1 = p_axis[j1];

    // On a temperature grid value only the pressure is left to interpolate. Neither this test nor
    // the next holds for an argument clamped from well outside its axis, which goes on to the
    // general case.
    if (std::fabs(T - t0) < DBL_EPSILON)
    {
        if (std::fabs(p - p0) >= DBL_EPSILON && p0 != p1)
            return Lerp(p, p0, p1, V(i0, j0), V(i0, j1));
        return V(i0, j0);
    }
    // Both ends are the same after clamping or on an axis with one value; dividing by their
    // difference must then be avoided.
    const auto along_t = [&](long j)
    { return t0 != t1 ? Lerp(T, t0, t1, V(i0, j), V(i1, j)) : V(i0, j); };
    if (std::fabs(p - p0) < DBL_EPSILON)
        return along_t(j0);
    // In the 2 x 2 example, T = 15 and p = 1.5 give a = 5.5 and b = 7.5, and so 6.5.
    const double a = along_t(j0);
    const double b = along_t(j1);
    return p0 != p1 ? Lerp(p, p0, p1, a, b) : a;
}
