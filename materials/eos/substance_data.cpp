/*
 * Keeps the constants of six substances in one compile-time table and finds a row by letter or by
 * number. Both lookups return a pointer into that table, which lives for the whole run and must
 * not be freed.
 */
#include "materials/eos/substance_data.h"

#include <limits>

namespace
{
// NaN is unequal even to itself, so test for it with std::isnan, not with ==. In arithmetic it
// carries through to the result, where a 0 would pass as data.
constexpr double kNotSet = std::numeric_limits<double>::quiet_NaN();

// Values are assigned by position, so they must follow the member order of SubstanceData. The 'O'
// row gives only letter and number.
constexpr SubstanceData kSubstances[] = {
    {'C', 0, 467.6, 304.1282, 7377300, 216.592, 517950, 188.9241, 0.22491, 44.0099, 26.9, 0.27468,
     383766.3833690334, 0.026666761740035457,
     {0.012304583901235679, -0.14826846628826726, 0.28996},
     {0.11333, 0.38493912223725674}},
    {'W', 1, 322, 647.096, 22064000, 273.16, 611.657, 461.51805, 0.344, 18.01528, 25.14, 0.22944,
     943391.0248286952, 0.018971230469153735,
     {0.017189421358489602, -0.02938559885619141, 0.0471},
     {0.1156, 0.47568277359898614}},
    {'M', 2, 162.66, 190.551, 4599200, 90.685, 11696, 518.3, 0.011, 16.04, 25.14, 0.28606,
     206793.24123880462, 0.026800319421855536,
     {0.0019409288415128503, -0.11003457942904071, 0.20978},
     {0.08248, 0.21389815179757277}},
    {'N', 3, 314, 126.2, 3383000, 63.148, 12500, 296.8, 0.039, 28.013, 18.5, 0.287634,
     0.9155183604787115, 0.02413061500668046,
     {0.00252069044561285, -0.12498696464510012, 0.24086},
     {0.09967, 0.2370424541521448}},
    {'H', 4, 313.6, 33.3, 1297000, kNotSet, kNotSet, kNotSet, -0.215, 2.015894, kNotSet, kNotSet,
     kNotSet, kNotSet, {kNotSet, kNotSet, kNotSet}, {kNotSet, kNotSet}},
    {'O', 5, kNotSet, kNotSet, kNotSet, kNotSet, kNotSet, kNotSet, kNotSet, kNotSet, kNotSet,
     kNotSet, kNotSet, kNotSet, {kNotSet, kNotSet, kNotSet}, {kNotSet, kNotSet}},
};
}  // namespace

// Case matters: 'c' finds no row.
const SubstanceData* SubstanceDataByLetter(char letter)
{
    for (const SubstanceData& row : kSubstances)
        if (row.letter == letter)
            return &row;
    return nullptr;
}

const SubstanceData* SubstanceDataOf(int fluid_id)
{
    for (const SubstanceData& row : kSubstances)
        if (row.fluid_id == fluid_id)
            return &row;
    return nullptr;
}
