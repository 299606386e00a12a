// Fuzz target of the function reader: the input is "<base>.fct", held in
// memory and read with FCTRead; every function read is then evaluated: its
// data points at and between them (plain and TRANSIENT), its "$MATRIX" table
// inside and beyond its axes.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "base/program_exit.h"
#include "control/functions.h"
#include "fuzz/fuzz_support.h"

namespace
{
// True when the function holds a whole table (its interpolation would end
// the run otherwise).
bool HasCompleteTable(const CFunction& f)
{
    if (f.dimensions.size() < 2 || f.dimensions[0] <= 0 || f.dimensions[1] <= 0)
        return false;
    const long long nt = f.dimensions[0], np = f.dimensions[1];
    return static_cast<long long>(f.values.size()) == nt + np + nt * np;
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    trx::fuzz::StartTarget();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    trx::PutMemoryFile("m.fct", std::string(reinterpret_cast<const char*>(data), size));
    try
    {
        FCTRead("m");
        for (const CFunction* f : function_registry)
        {
            const std::vector<FunctionPoint>& p = f->data_points;
            int valid = 0;
            for (std::size_t i = 0; i < p.size() && i < 64; ++i)
            {
                if (i > 0 && p[i].x < p[i - 1].x)
                    std::abort();
                for (const int method : {0, 1, 2})
                {
                    // At a data point the value is a number.
                    if (std::isnan(f->GetValue(p[i].x, valid, method)))
                        std::abort();
                    if (i + 1 < p.size())
                        f->GetValue(0.5 * p[i].x + 0.5 * p[i + 1].x, valid, method);
                }
            }
            if (!HasCompleteTable(*f))
                continue;
            const long nt = f->dimensions[0], np = f->dimensions[1];
            const double* t = f->values.data();
            const double* pr = t + nt;
            for (long i = 0; i < nt && i < 16; ++i)
                for (long j = 0; j < np && j < 16; ++j)
                {
                    FCTInterpolateMatrix(t[i], pr[j], f->name, valid);
                    FCTInterpolateMatrix(t[i] + 0.5, pr[j] - 0.5, f->name, valid);
                }
            FCTInterpolateMatrix(NAN, NAN, f->name, valid);
            FCTInterpolateMatrix(t[0] - 1.0, pr[np - 1] + 1.0, f->name, valid);
        }
    }
    catch (const trx::ProgramExit&)
    {
    }
    FCTDelete();
    return 0;
}
