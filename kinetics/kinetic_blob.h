#pragma once
// CKinBlob: one NAPL blob class of "<base>.krc" (a "#BLOB_PROPERTIES"
// block): grain size, the Sherwood correlation of the mass transfer and the
// initial interfacial areas by geometry, used by NAPL dissolution reactions.
//
// Lifecycle: KRRead makes one record per block and calls Read ->
// ConfigBlobInterfacialAreas and CheckBlobClasses set the node values and
// replace unset parameters by their defaults -> the NAPL dissolution step
// updates the node values.

#include <istream>
#include <string>
#include <vector>

struct KrcGeometry;

class CKinBlob
{
public:
    // Reads the rest of one "#BLOB_PROPERTIES" block; the stream is left at
    // the start of the line that ended it. An unknown point or polyline of
    // "$INTERFACIAL_AREA" ends the run (exit code 1). Returns true.
    bool Read(std::istream& in, const KrcGeometry& geometry);

    std::string name;
    double d50 = -1.0;  // mean grain diameter; 1e-4 when not above 0 (configuration)
    // Sherwood correlation factor and exponents; negative ones become 1.15,
    // 0.654, 0.486 and 0.66 at configuration.
    double Sh_factor = -1.0;
    double Re_expo = -1.0;
    double Sc_expo = -1.0;
    double Geometry_expo = -1.0;                          // "$GEOMETRY"
    std::vector<double> node_mass_transfer_coefficients;  // one per node (configuration)
    // "$INTERFACIAL_AREA", one entry per line in each of the four lists: the
    // value, the kind ("POINT", "POLYLINE", "SURFACE" or "DOMAIN"), the name
    // ("domain" for DOMAIN) and the index of a point or polyline in the
    // model's vectors (-1 for other kinds).
    std::vector<double> interfacial_area_values;
    std::vector<double> node_interfacial_areas;  // one per node (configuration)
    std::vector<std::string> interfacial_area_kinds;
    std::vector<std::string> interfacial_area_names;
    int sherwood_model = 0;
    // Exponents and constant of the modified Sherwood correlation.
    double NContent_expo = 0.0;
    double WContent_expo = 0.0;
    double Pe_expo = 0.0;
    double d50_expo = 0.0;
    double n_expo = 0.0;
    double delta_expo = 0.0;
    double UI_expo = 0.0;
    double NCont_ini_expo = 0.0;
    double NCont_res_expo = 0.0;
    double GSR_expo = 0.0;
    double Length_expo = 0.0;
    double Tort_expo = 0.0;
    double Pfannkuch_constant = 0.0;
    double model7_parameter = 0.0;  // last value of "$SHERWOOD_MODEL" 7
    double dM = -1.0;
    double DS = -1.0;
    double UI = -1.0;  // uniformity index
    double NAPL_CONTENT_INI = -1.0;
    double NAPL_CONTENT_RESIDUAL = -1.0;
    double GRAIN_SPHERE_RATIO = -1.0;
    double TORTUOSITY = -1.0;
    double LENGTH = -1.0;
    bool modified_sherwood_given = false;  // "$CALC_SHERWOOD_MODIFIED" given
    // Set by Sherwood models 1, 2, 5, 6 and 7: the mass-transfer coefficient
    // is Sh D / d50^2 instead of Sh D / d50.
    bool coefficient_over_d50_squared = false;
    bool gas_dissolution = false;  // "$GAS_DISSOLUTION"
    std::vector<int> interfacial_area_ids;
};
