#pragma once
// The pressure at which fixed amounts of a phase system fill a given total
// volume: the bisection that the fixed-volume equilibrium
// (VLE_isochoric_fixphase) and the phase partition's pressure search
// (CO2PhaseEquilibriumBisection) share.

#include <cmath>

struct IsochoricSearchResult
{
    double pressure;  // the last pressure evaluated
    double volume;    // the volume at that pressure
    int steps;        // midpoints evaluated (0 when the start pressure fits)
    bool converged;   // |volume - target| < tolerance
};

// volume_at(p) recomputes the system at pressure p and returns its total
// volume. At the start pressure p0 the volume is evaluated first; when it is
// within `tolerance` of `target` the search ends there. Otherwise the
// bracket is [p0, 5 p0] when the volume is too large (more pressure needed)
// and [0.2 p0, p0] when it is too small, and at most `max_steps` midpoints
// follow until one is within `tolerance`; a volume still above the target
// raises the lower bound, one below lowers the upper bound. A target outside
// the bracket's reach ends at the nearer bound, not converged.
template <typename VolumeAt>
IsochoricSearchResult IsochoricPressureSearch(double p0, double target, VolumeAt&& volume_at,
                                              double tolerance, int max_steps)
{
    double p = p0;
    double V = volume_at(p);
    if (std::fabs(V - target) < tolerance)
        return {p, V, 0, true};
    double low = target < V ? p : 0.2 * p;
    double high = target < V ? 5.0 * p : p;
    for (int step = 1; step <= max_steps; ++step)
    {
        p = 0.5 * (low + high);
        V = volume_at(p);
        if (std::fabs(target - V) < tolerance)
            return {p, V, step, true};
        if (target > V)
            high = p;
        else
            low = p;
    }
    return {p, V, max_steps, false};
}
