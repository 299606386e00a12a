// Fuzz target of the curve reader: the input is "<base>.qvd", held in memory
// and read with CURRead; every curve read is then evaluated (value,
// derivative, inverse) at its points, between them and beyond its ends.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "base/program_exit.h"
#include "control/time_curves.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    trx::fuzz::StartTarget();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    trx::PutMemoryFile("m.qvd", std::string(reinterpret_cast<const char*>(data), size));
    try
    {
        CURRead("m");
    }
    catch (const trx::ProgramExit&)
    {
        return 0;
    }
    for (std::size_t c = 1; c < curve_table.size(); ++c)
    {
        const std::vector<CurvePoint>& p = curve_table[c].points;
        // Rising x, read as whole finite numbers.
        for (std::size_t i = 0; i < p.size(); ++i)
            if (!std::isfinite(p[i].x) || !std::isfinite(p[i].y) || (i > 0 && p[i].x < p[i - 1].x))
                std::abort();
        const int n = static_cast<int>(c);
        int valid = 0;
        for (std::size_t i = 0; i < p.size() && i < 64; ++i)
        {
            const double xs[] = {p[i].x,
                                 i + 1 < p.size() ? 0.5 * p[i].x + 0.5 * p[i + 1].x : p[i].x + 1.0};
            for (const double x : xs)
                for (const int method : {0, 1})
                {
                    // At a point of the curve the value is a number.
                    const double v = GetCurveValue(n, method, x, valid);
                    if (x == p[i].x && std::isnan(v))
                        std::abort();
                    GetCurveDerivative(n, method, x, valid);
                    GetCurveValueInverse(n, method, p[i].y, valid);
                }
        }
        GetCurveValue(n, 0, p.front().x - 1.0, valid);
        GetCurveValue(n, 0, p.back().x + 1.0, valid);
    }
    return 0;
}
