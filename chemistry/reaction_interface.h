#pragma once
// The reaction interface: the link between the transport processes and the
// chemistry (porosity, volumes and pressure from reactions), read from
// "<base>.rei".
//
// Lifecycle: REIRead fills reactint_registry during model input ->
// REACTINT::Initialize and ReactionPostProcessing(1) at set-up ->
// ReactionPreProcessing and ReactionPostProcessing(0) around the chemistry
// of every step.
//
// The interface is not built yet: without "<base>.rei" the registry stays
// empty and nothing runs; a model that has the file ends at REIRead with a
// message naming it (exit code 1).

#include <string>
#include <vector>

class REACTINT
{
public:
    // "$MOL_PER": amounts per volume.
    bool moles_per_volume = false;
    // "$HEATPUMP_2DH_TO_2DV": heat-pump temperatures are mapped between the
    // two heat meshes.
    bool heatpump_2dh_to_2dv = false;

    void Initialize();
    void ReactionPreProcessing();
    // `at_setup`: 1 at set-up, 0 after a step.
    void ReactionPostProcessing(int at_setup);
    // `after_solve`: 0 before the heat solve, 1 after it.
    void MapHeatpump2DHTo2DV(int after_solve);
};

extern std::vector<REACTINT*> reactint_registry;

// Reads "<base>.rei": false, silently, when the file cannot be opened.
bool REIRead(const std::string& base_name);
