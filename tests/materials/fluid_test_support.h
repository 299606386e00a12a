#pragma once
// Components 0 and 1 of component_registry for the two-component gas models
// of the fluid tests, removed again when the object goes away.

#include "materials/component_properties.h"

namespace trx::test
{
class TwoComponents
{
public:
    // Molar masses in kg/mol and substance numbers of components 0 and 1.
    TwoComponents(double Ma, int sa, double Mb, int sb)
    {
        CPDelete();
        Add(0, Ma, sa);
        Add(1, Mb, sb);
    }
    ~TwoComponents() { CPDelete(); }
    TwoComponents(const TwoComponents&) = delete;
    TwoComponents& operator=(const TwoComponents&) = delete;

private:
    static void Add(int k, double molar_mass, int substance)
    {
        auto* c = new CompProperties();
        c->number = k;
        c->molar_weight = molar_mass;
        c->fluid_id = substance;
        component_registry[k] = c;
    }
};
}  // namespace trx::test
