/*
 * Keeps a table of numbered point curves and answers three questions about them: the value at x,
 * the slope at x, and the x that belongs to a value. Reading starts from a table that holds just
 * curve 0, and each block with points is appended, so a curve's number is its place among the
 * non-empty blocks. The evaluators look the points up by number, treat arguments outside the range
 * separately, find the enclosing interval and then apply the requested method. They share the
 * global table and do not change it.
 */
#include "control/time_curves.h"

#include <cfloat>
#include <cmath>
#include <iostream>
#include <memory>
#include <optional>

#include "base/fatal_error.h"
#include "base/input_context.h"
#include "base/input_files.h"
#include "base/keyword_line_reader.h"
#include "base/keyword_values.h"
#include "base/message_log.h"
#include "math/numeric_helpers.h"
#include "math/point_table.h"

std::vector<CurveRecord> curve_table{CurveRecord{{{1.0, 1.0}}}};

namespace
{
constexpr const char* kInvalidMethod = "ERROR: GetCurveValue() --> Invalid curve.\n";

// The curve of that number; an undefined number ends the run.
const std::vector<CurvePoint>& CurvePoints(int curve)
{
    // The returned reference points into curve_table, so it must not be held across a CURRead,
    // ReadCurveBlock or CURDelete call.
    if (curve < 0 || static_cast<std::size_t>(curve) >= curve_table.size())
    {
        trx::FatalLogText("\nPANIC! Curve ", curve, " is requested but not defined!\n");
    }
    return curve_table[curve].points;
}

}  // namespace

void CURDelete()
{
    curve_table.assign(1, CurveRecord{{{1.0, 1.0}}});
}

std::streampos ReadCurveBlock(std::istream& in)
{
    // The current table size is the number this block will get: with just curve 0 present the
    // label is "curve 1". A block without points is not appended, so the next block gets the same
    // number.
    const std::string label = "curve " + std::to_string(curve_table.size());
    CurveRecord curve;
    std::streampos position;
    while (true)
    {
        // The position is taken before the line is read, so that the line ending the block can be
        // read again by the caller.
        position = in.tellg();
        const std::string line = ReadContentLine(in);
        if (line.empty() || ContainsKeyword(line, "#"))
            break;
        trx::ValueLine values = trx::ValueLine::Of(line, label);
        CurvePoint p{};
        if (!values.Read(p.x) || !values.Read(p.y))
            trx::FatalError("Error in ", trx::CurrentInputFile(), ": curve line \"", line,
                            "\" does not hold two numbers\n");
        // Equal x values pass this test, which is how a jump is entered; only a falling x is
        // refused.
        if (!curve.points.empty() && p.x < curve.points.back().x)
            trx::FatalError("Error: ", label, ": x value ", p.x, " lies below the x value ",
                            curve.points.back().x, " before it; x must rise\n");
        curve.points.push_back(p);
    }
    if (!curve.points.empty())
        curve_table.push_back(std::move(curve));
    return position;
}

void CURRead(const std::string& base_name)
{
    CURDelete();
    const std::string file_name = base_name + ".qvd";
    const std::unique_ptr<std::istream> in = trx::OpenInputFile(file_name);
    if (!in)
        return;
    trx::InputFileScope scope(file_name, *in);
    std::cout << "CURRead\n";
    ReadKeywordBlocks(*in, "#CURVE", ReadCurveBlock);
    // Curve 0 is built in, so it is subtracted from the count of curves read.
    WarnIfNoRecords(*in, curve_table.size() - 1, "#CURVE block with points");
}

double GetCurveValue(int curve, int method, double x, int& valid)
{
    if (curve == 0)
    {
        valid = 1;
        return 1.0;
    }
    const std::vector<CurvePoint>& p = CurvePoints(curve);
    if (const std::optional<double> end = ValueBeyondEnds(p, x, valid))
        return *end;
    const std::size_t i = IntervalEnd(p, x);
    if (i == p.size())  // one point, or an argument that is not a number
        return p.size() == 1 ? p.front().y : p.back().y;
    // At the ends of the interval its end values (also where the slope
    // overflows, and for a jump at the first x the value before it).
    if (x == p[i - 1].x)
        return p[i - 1].y;
    // Stepwise evaluation skips this test: at x equal to p[i].x it still returns the y of the
    // lower end.
    if (method == 0 && x == p[i].x)
        return p[i].y;
    switch (method)
    {
        case 0:
            // With points (0, 10) and (4, 30), x = 1 gives 10 + 20 / 4 * 1 = 15.
            return p[i - 1].y + (p[i].y - p[i - 1].y) / (p[i].x - p[i - 1].x) * (x - p[i - 1].x);
        case 1:
            return p[i - 1].y;
        default:
            // A wrong method is noticed only here; curve 0, single points and the early returns
            // above never look at it in this way.
            trx::FatalError(kInvalidMethod);
    }
}

double GetCurveDerivative(int curve, int method, double x, int& valid)
{
    if (curve == 0)
    {
        valid = 1;
        return 1.0;
    }
    const std::vector<CurvePoint>& p = CurvePoints(curve);
    valid = 1;
    const std::size_t n = p.size();
    if (n == 1)  // a single point is a constant
        return 0.0;
    std::size_t i;
    // Outside the range x is clamped, and the slope of the first or last interval is returned with
    // valid = 0, not a slope of zero.
    if (x < p.front().x)
    {
        valid = 0;
        i = 1;
        x = p.front().x;
    }
    else if (x > p.back().x)
    {
        valid = 0;
        i = n - 1;
        x = p.back().x;
    }
    else
    {
        i = 1;
        // Stops at the first point with x <= p[i].x, so an inner point belongs to the interval
        // that ends there. A NaN argument runs on to the last interval.
        while (i < n - 1 && !(x <= p[i].x))
            ++i;
    }
    // The blend needs p[i - 2] and p[i + 1]; the first interval and the last two use the plain
    // slope below. Here p[i - 1].x < x, so no divisor is zero.
    if (method == 1 && 1 < i && i + 2 < n)
    {
        // For points (0,0), (1,1), (2,4), (3,9), (4,16) and x = 1.5, i is 2, sa = 4 / 2 = 2, sb =
        // 8 / 2 = 4 and w = 0.5, giving 3.
        const double sa = (p[i].y - p[i - 2].y) / (p[i].x - p[i - 2].x);
        const double sb = (p[i + 1].y - p[i - 1].y) / (p[i + 1].x - p[i - 1].x);
        const double w = (x - p[i - 1].x) / (p[i].x - p[i - 1].x);
        return (1.0 - w) * sa + w * sb;
    }
    const double d = p[i].x - p[i - 1].x;
    if (std::fabs(d) > DBL_MIN)
        return (p[i].y - p[i - 1].y) / d;
    // A jump: a steep slope with the sign of the following rise, or of the
    // jump itself when it closes the curve.
    const double rise = i + 1 < n ? p[i + 1].y - p[i].y : p[i].y - p[i - 1].y;
    return Signum(rise) * 4503599627370496.0;
}

double GetCurveValueInverse(int curve, int method, double y, int& valid)
{
    const std::vector<CurvePoint>& p = CurvePoints(curve);
    valid = 1;
    const std::size_t n = p.size();
    // The direction comes from the two end values alone, so the curve must be monotonic for the
    // search below to find the right interval.
    const bool rising = p.front().y < p.back().y;
    if (rising ? y < p.front().y : y > p.front().y)
    {
        valid = 0;
        return p.front().x;
    }
    if (rising ? y > p.back().y : y < p.back().y)
    {
        valid = 0;
        return p.back().x;
    }
    if (n == 1)
        return p.front().x;
    std::size_t i = 1;
    while (i < n - 1 && !(rising ? y <= p[i].y : y >= p[i].y))
        ++i;
    switch (method)
    {
        case 0:
            // Equal y values would make the division below divide by zero.
            if (p[i].y == p[i - 1].y)  // flat stretch: its first x
                return p[i - 1].x;
            // The reverse of the linear value: with points (0, 10) and (4, 30), y = 15 gives 0 + 4
            // / 20 * 5 = 1.
            return p[i - 1].x + (p[i].x - p[i - 1].x) / (p[i].y - p[i - 1].y) * (y - p[i - 1].y);
        case 1:
            return p[i].x;
        default:
            trx::FatalError(kInvalidMethod);
    }
}
