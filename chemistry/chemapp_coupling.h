#pragma once
// The ChemApp coupling: chemical states from precalculated ChemApp results,
// asked for by "<base>.cap".
//
// Lifecycle: ChemApp_Read registers the coupling during model input -> the
// set-up initialises it and turns initial into boundary values -> the
// mass-transport step runs its node loop.
//
// The coupling is not built yet: without "<base>.cap" react_cap_registry
// stays empty and nothing runs; a model that has the file ends at
// ChemApp_Read with a message naming it (exit code 1).

#include <string>
#include <vector>

namespace GEOLIB
{
class GEOObjects;
}

class REACT_CAP
{
public:
    // Mode 0: initialisation with equilibrium at all nodes; 1: the node loop;
    // -1 with node -1: the liquid-vapour reactions.
    void ExecuteReactionsChemApp(int mode, int node);
    void ConvertIC2BC(const GEOLIB::GEOObjects& geo_obj, const std::string& geo_name);
};

// At most one coupling (owned).
extern std::vector<REACT_CAP*> react_cap_registry;

// Reads "<base>.cap"; true in every case (nothing happens without the file).
bool ChemApp_Read(const std::string& base_name, const GEOLIB::GEOObjects& geo_obj,
                  const std::string& geo_name);
