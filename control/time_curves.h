#pragma once
// Time curves: piecewise-linear curves of one variable (usually time) from
// the optional file "<base>.qvd", addressed by number.
//
// CURRead reads the file; curve 0 is built in, stands for the absence of a
// curve and yields 1. The evaluators take a method (0 linear, 1 stepwise; for
// the derivative 1 is the blended slope) and report through `valid` whether
// the argument lay inside the curve's range (1) or was clamped to an end (0).
// A curve number that names no curve is fatal: the message log gets
// "PANIC! Curve <n> is requested but not defined!" and the run ends with exit
// code 1.

#include <istream>
#include <string>
#include <vector>

struct CurvePoint
{
    double x;
    double y;
};

// One curve: its (x, y) points in file order; x never falls (two equal x in a
// row make a jump).
struct CurveRecord
{
    std::vector<CurvePoint> points;
};

// All curves by number; curve 0 is the single point (1, 1). Its size is the
// curve count.
extern std::vector<CurveRecord> curve_table;

// Replaces the table by curve 0 and, when "<base>.qvd" opens, prints
// "CURRead" and appends every "#CURVE" block that holds at least one pair.
// A missing file is not reported; a file with content but no such block is
// (a warning).
void CURRead(const std::string& base_name);

// Reads one block after its "#CURVE" line and appends it as a curve when it
// holds a pair. Returns the position of the content line that ended the block
// (read again at file level). A line without two numbers, a bad number
// (base/keyword_values.h) and an x below the x before it are fatal; the
// message names the curve, the file and the line.
std::streampos ReadCurveBlock(std::istream& in);

// Drops every curve read; curve 0 stays.
void CURDelete();

double GetCurveValue(int curve, int method, double x, int& valid);
double GetCurveDerivative(int curve, int method, double x, int& valid);
// The x at which a monotonic curve takes the value y; method 1 gives the x of
// the upper end of the interval.
double GetCurveValueInverse(int curve, int method, double y, int& valid);
