#pragma once
// The units between the transport and PHREEQC at one node. With the
// reaction interface's mol_per_volume the transport carries moles per cubic
// metre and PHREEQC works in moles per kilogram of water: the input writer
// multiplies a species' value by the factor of its component's transport
// phase (0 liquid, 1 solid), the selected-output reader divides by it. Any
// other phase, or a model without the switch, keeps the value.

#include <string>

struct PhreeqcUnitFactors
{
    // mol_per_volume is set: the factors below are the reaction interface's.
    bool converting = false;
    double liquid = 1.0;
    double solid = 1.0;

    // The factor of `transport_phase` (1 for any other phase, or when not
    // converting).
    double Of(int transport_phase) const
    {
        if (!converting)
            return 1.0;
        return transport_phase == 0 ? liquid : transport_phase == 1 ? solid : 1.0;
    }
};

// The factors of `node` (REACTINT::GetConversionFactors to molality, from
// the first reaction interface when it converts).
PhreeqcUnitFactors PhreeqcFactorsAt(long node);
// The transport phase of the component named `name`; -1 when no component
// has that name.
int ComponentTransportPhase(const std::string& name);
