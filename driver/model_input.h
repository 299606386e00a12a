#pragma once
// ReadModelInput: the model's files, read in one fixed order.
//
// Processes, materials, conditions, outputs and numerics are read before the
// mesh exists, so conditions keep geometry names until the processes are
// created. The order: older geometry and geometry library (.gli), processes
// (.pcs), fluids (.mfp), components (.mcp), boundary conditions (.bc),
// source terms (.st), initial conditions (.ic), outputs (.out), time
// stepping (.tim), solids (.msp), media (.mmp), reaction interface (.rei),
// PHREEQC template (.pqc), ChemApp coupling (.cap), kinetic reactions (.krc)
// and their echo, numerics (.num), meshes (.msh) with topology and search
// grids, particles (.pct), the fluid-momentum process, functions (.fct) and
// time curves (.qvd).

#include <string>

class SimulationServices;
namespace GEOLIB
{
class GEOObjects;
}

// Prints the "Data input:" header, sets pqc_file_name, logs to "<base>.msg"
// while reading (when that file exists) and calls every reader through
// `services`. `geo_name` comes in as the base name and leaves as the name
// the geometry file is registered under.
void ReadModelInput(const std::string& base_name, GEOLIB::GEOObjects& geo_obj,
                    std::string& geo_name, SimulationServices& services);
