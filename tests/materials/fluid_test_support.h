#pragma once
// Mixtures of the fluid tests: components 0 and 1 of component_registry for
// the two-component gas models (removed again when the object goes away),
// and the components of a cubic mixture.

#include <initializer_list>

#include "materials/component_properties.h"
#include "materials/fluid_properties.h"
#include "process/process.h"
#include "tests/support/fresh_model.h"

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

// A MULTI_COMPONENTIAL_FLOW process whose primary variables 2, 3, ... name
// the components, and the fluid their Peng-Robinson mixture.
inline void CubicMixture(FreshModel& processes, CFluidProperties& fluid,
                         std::initializer_list<const char*> components)
{
    CQVProcess* mcf = processes.Add(ProcessType::MULTI_COMPONENTIAL_FLOW);
    int i = 2;
    for (const char* name : components)
        mcf->primary_variable_names[i++] = name;
    mcf->primary_variable_count = i;
    fluid.eos_name = "PR";
    fluid.component_count = i - 2;
}
}  // namespace trx::test
