#pragma once
// CMediumProperties: one porous medium per material group. An element whose
// material group is k uses medium_registry[k].
//
// Verbs: MMPRead reads "<base>.mmp" into medium_registry (one block per
// "#MEDIUM_PROPERTIES", file order); MMPSetDistributedProperties reads the
// per-element property files the media name (materials/distributed_properties.h);
// process creation gives media their process (MMPSetProcess) and builds the
// medium groups (CMediumGroup, MMPGetGroup); the element code sets
// current_element and asks for porosity, permeability, the unsaturated-flow
// relations, storage, tortuosity, heat and dispersion tensors; MMPDelete and
// MMPGroupDelete empty the registries at shutdown.
//
// Tensor results (permeability, heat conductivity, dispersion) are nine
// doubles, row-major d x d, in buffers that the next call of the same
// function overwrites; scalar results are also left in a member. None of the
// evaluation functions is re-entrant. The medium's process and element are
// handles: the medium reads them through the model's access
// (materials/model_access.h), and the element values its models compute for
// the process tables it leaves in element_values for the element code to
// write (fem/medium_element_values.h).

#include <array>
#include <istream>
#include <string>
#include <vector>

#include "geo/geo_type.h"
#include "mesh/free_surface.h"

class CFEMesh;
class CompProperties;
class CQVProcess;
namespace FiniteElement
{
class CElement;
}

// The solid phase that takes up the friction between phases
// ($INTERPHASE_FRICTION); 0 for a word that names none.
enum class FrictionPhase : int
{
    INVALID = 0,
    SOLID = 1,
    FLUID = 2,
    NONE = 3,
};

// "SOLID", "FLUID", "NONE" exactly; any other word prints
// "Convert error: <word> not found. \n" and gives INVALID.
FrictionPhase convertFrictionPhase(const std::string& word);

// Element values of the process tables that porosity and permeability
// evaluations of a medium computed. The element code that asks for the
// evaluations writes them into the tables and clears them
// (fem/medium_element_values.h); an entry whose element is -1 is not
// pending.
struct MediumElementValues
{
    // PERMEABILITY of permeability models 3 to 7 in `permeability_process`;
    // with `shift_permeability` (models 3 and 4) its new level moves to the
    // old one first.
    long permeability_element = -1;
    CQVProcess* permeability_process = nullptr;
    bool shift_permeability = false;
    double permeability = 0.0;
    // Porosity model 4 (interlayer swelling) in `swelling_process`: the new
    // levels of POROSITY_IL and POROSITY, and n_sw with its rate n_sw_rate
    // (both levels in the first step).
    long swelling_element = -1;
    CQVProcess* swelling_process = nullptr;
    double interlayer_porosity = 0.0;
    double swelling_porosity = 0.0;
    double swelling = 0.0;
};

// Kozeny-Carman: k0 ((1 - n0)/(1 - n))^2 (n/n0)^3; k0 unchanged when k0 <= 0
// or n0 or n lies outside (0, 1).
double KozenyCarman(double k0, double n0, double n);

class CMediumProperties
{
public:
    CMediumProperties();
    ~CMediumProperties() = default;
    CMediumProperties(const CMediumProperties&) = delete;
    CMediumProperties& operator=(const CMediumProperties&) = delete;

    // Reads one block from the line after "#MEDIUM_PROPERTIES"; returns the
    // position of the content line that ended it ("#..." or end of input).
    std::streampos Read(std::istream& in);

    // --- porosity and permeability -------------------------------------
    // Porosity of element e, dependent variables blended with weight theta;
    // also left in `porosity`.
    double Porosity(long e, double theta);
    // The same for a given element object (theta from the numerics of the
    // process owning each dependent variable).
    double PorosityOfElement(FiniteElement::CElement* element);
    // Porosity model 4: leaves "POROSITY_IL", "POROSITY" and "n_sw" of the
    // medium's process in element_values.
    double PorositySwellingInterlayer(long e, double saturation, double temperature);
    // Porosity model 12: n0 plus the volumetric strain at the element's point.
    double PorosityVolumetricStrain(long e, double n0, FiniteElement::CElement* element);
    // The permeability tensor of element e (shared buffer, see top); models
    // 3 to 7 leave the element's PERMEABILITY in element_values.
    double* PermeabilityTensor(long e);
    // Stress factors of models 2 and 3 into factors[0..2]; temperature in K.
    void PermeabilityFunctionStress(double* factors, double temperature);
    // Completes the joint-closure coefficients of stress model 3 (reader).
    void SetPermeabilityStressModel3Parameters();
    double PermeabilityFunctionEffStress(long e, int node_count,
                                         FiniteElement::CElement* element);
    double PermeabilityFunctionStrain(long e, int node_count,
                                      FiniteElement::CElement* element);
    double PermeabilityFunctionPressure(long e, double pressure);
    double NonlinearFlowFunction(long e, int gauss_point, double, double,
                                 FiniteElement::CElement* element);
    // k0 ((n - nc)/(n0 - nc))^m with nc, m from the update values; k0
    // unchanged when k0, n0 or n lies outside (0, 1).
    double PermeabilityPorosityPowerLaw(double k0, double n0, double n) const;

    // --- unsaturated flow (saturation = liquid saturation) -------------
    double CapillaryPressure(double saturation);
    double SaturationCapillaryPressureFunction(double capillary_pressure);
    // dPc/dS, or dS/dPc when `inverse`.
    double PressureSaturationDependency(double saturation, bool inverse);
    double PermeabilitySaturationFunction(double saturation, int phase);
    double GetEffectiveSaturationForPerm(double saturation, int phase) const;

    // --- transport and heat --------------------------------------------
    double StorageFunction(long e, double theta, double = 0.0);
    double StorageFunctionEffStress(long e, int node_count,
                                    FiniteElement::CElement* element);
    double TortuosityFunction(long e, double, double theta, double = 0.0);
    double HeatCapacity(long e, double theta, FiniteElement::CElement* element);
    double* HeatConductivityTensor(long e);
    double* HeatDispersionTensorNew(int gauss_point);
    // phase 0, or 10 for the gas phase.
    double* MassDispersionTensorNew(int gauss_point, int phase);
    // MassDispersionTensorNew in two parts: the values of the current element
    // that are the same at each of its Gauss points (diffusion tensor,
    // dispersivities, grid-Peclet floor), then the tensor at one point from
    // them and the point's velocity v (3 components). The element part reads
    // the porosity once: it serves every point of the element only where the
    // porosity is a value of the element (models 1, 11 and 13).
    struct MassDispersionOfElement
    {
        long element = -1;
        int dimension = 0;                          // tensor dimension
        bool anisotropic = false;                   // tortuosity tensor type 'A...'
        const CompProperties* component = nullptr;  // of the element's MASS_TRANSPORT process
        double diffusion[9] = {};                   // molecular diffusion tensor, d x d
        double free_diffusion = 0.0;                // the component's diffusion coefficient
        double longitudinal = 0.0;
        double transverse = 0.0;
        bool compound_dependent = false;  // transverse dispersivity by the Peclet number
        double peclet_length = 0.0;       // grid-Peclet length of the element (0: none)
    };
    void MassDispersionElementPart(int phase, MassDispersionOfElement& out);
    // The tensor at the point of velocity v into k (9 entries, d x d used).
    void MassDispersionAtPoint(const MassDispersionOfElement& element, int gauss_point,
                               const double* v, double* k);
    // kind 0 flow, 1 heat, 2 mass; `state` goes to the fluid functions.
    double* DispersionTensorMCF(int gauss_point, int kind, int component, double* state);
    double HeatTransferCoefficient(long e, double theta, FiniteElement::CElement* element);

    FrictionPhase GetFrictionPhase() const { return friction_phase; }

    // --- distributed properties (materials/distributed_properties.h) ----
    // Reads one distributed-property file into the element values of the
    // mesh it names; sets `mesh`.
    void SetDistributedELEProperties(const std::string& file_name);
    // "<name>_<mesh type>_PROPERTIES.tec" in the working directory; nothing
    // while `mesh` is null.
    void WriteTecplotDistributedProperties();

    // --- identity and geometry -----------------------------------------
    std::string name = "DEFAULT";
    int number = -1;  // position in medium_registry
    std::string pcs_type_name;
    CQVProcess* process = nullptr;                                // not owned
    FiniteElement::CElement* current_element = nullptr;  // not owned
    GeoType geo_type = GeoType::DOMAIN;
    std::string geo_name;
    std::vector<std::string> geo_name_list;
    unsigned int geo_dimension = 0;
    unsigned int geo_inclination = 0;
    double geo_area = 1.0;
    std::string geo_area_file;  // completed with model_directory

    // --- porosity --------------------------------------------------------
    int porosity_model = -1;
    int porosity_curve = 0;
    // Entry 0 is the porosity; model 10 fills entries 1 to n + 1 (n <= 15).
    std::array<double, 17> porosity_model_values{0.1};
    std::vector<std::string> porosity_dependent_variable_names;
    std::string porosity_file;  // completed with model_directory
    // Storage, flow-linearity and pressure-permeability dependencies.
    std::vector<std::string> dependent_variable_names;

    // --- permeability ----------------------------------------------------
    int permeability_model = -1;
    double permeability = 0.0;
    std::string permeability_tensor_type_name;
    int permeability_tensor_type = 0;  // 0 isotropic, 1 orthotropic, 2 anisotropic
    std::array<double, 9> permeability_tensor{1e-13};
    // $PERMEABILITY_DISTRIBUTION (completed) or the word of tensor type F
    // (as given).
    std::string permeability_file;
    int permeability_pressure_model = -1;
    std::array<double, 9> permeability_pressure_model_values{};
    int permeability_strain_model = -1;
    // Curve numbers; entry 3 is also the curve of the effective-stress model.
    std::array<int, 6> permeability_strain_model_values{};
    int permeability_effstress_model = 0;
    int permeability_stress_model = -1;
    // 18 (model 2) or 24 (model 3) coefficients c0..; empty otherwise.
    std::vector<double> stress_permeability_coefficients;
    int permeability_porosity_model = -1;
    std::array<double, 4> permeability_porosity_model_values{};
    double permeability_porosity_n0 = 0.0;
    double permeability_porosity_k0 = 0.0;
    std::string permeability_porosity_update_type_name;
    int permeability_porosity_update_type = -1;  // 0 "K...", 1 "V..."
    std::array<double, 2> permeability_porosity_update_values{};

    // --- relative permeability and capillary pressure (phase 0 liquid, 1 gas)
    std::array<int, 2> permeability_saturation_model{-1, -1};
    double minimum_relative_permeability = 1e-9;
    std::array<double, 2> residual_saturation{0.0, 0.0};
    std::array<double, 2> maximum_saturation{1.0, 1.0};
    std::array<double, 2> saturation_exponent{1.0, 1.0};
    std::array<double, 2> permeability_saturation_value{0.0, 0.0};
    int capillary_pressure_model = -1;
    // 0 curve number, constant, entry pressure or alpha; 1 residual
    // saturation; 2 maximum saturation; 3 exponent; 4 maximum capillary
    // pressure (2^52).
    std::array<double, 5> capillary_pressure_values{0.0, 0.0, 0.0, 0.0, 4503599627370496.0};
    bool capillary_pressure_entry_from_alpha = false;

    // --- storage and flow --------------------------------------------------
    int storage_model = -1;
    std::array<double, 9> storage_model_values{};
    int storage_effstress_model = 0;
    int storage_effstress_curve = 0;
    double specific_storage = 0.0;
    int conductivity_model = -1;
    double conductivity = 0.0;
    int unconfined_flow_group = -1;
    int flowlinearity_model = 0;
    std::array<double, 3> flowlinearity_model_values{};
    double forchheimer_coefficient = 0.0;
    double forchheimer_cf = 0.0;
    double forchheimer_a1 = 0.0;
    double forchheimer_a2 = 0.0;

    // --- transport, heat and surface keywords ------------------------------
    int tortuosity_model = -1;  // 1 constant, 2 times the porosity
    std::string tortuosity_tensor_type_name;
    int tortuosity_tensor_type = 0;
    std::array<double, 9> tortuosity_tensor{1.0};
    // The file word of "$TORTUOSITY F..." (kept apart from permeability_file).
    std::string tortuosity_file;
    int mass_dispersion_model = -1;
    double mass_dispersion_longitudinal = 0.0;
    double mass_dispersion_transverse = 0.0;
    double grid_peclet_limit = 0.0;  // 0: no limit
    int heat_dispersion_model = -1;
    double heat_dispersion_longitudinal = 0.0;
    double heat_dispersion_transverse = 0.0;
    int diffusion_model = -1;
    double diffusion_coefficient = 2.16e-5;
    int compound_dependent_dt_model = -1;
    std::array<double, 3> compound_dependent_dt_values{};
    int heat_transfer_model = 0;
    int effective_heat_transfer_model = 0;
    double heat_transfer_coefficient = 0.0;
    int particle_diameter_model = 0;
    double particle_diameter = 0.0;
    std::string friction_phase_name = "SOLID";
    FrictionPhase friction_phase = FrictionPhase::SOLID;
    int vol_mat_model = 0;
    double vol_mat = 0.0;
    int vol_bio_model = 0;
    double vol_bio = 0.0;
    double organic_carbon = 0.0;
    double transfer_coefficient = 0.0;
    int evaporation_model = 0;
    std::array<double, 2> evaporation_values{};
    double friction_coefficient = -1.0;
    double friction_exp_slope = 0.0;
    double friction_exp_depth = 0.0;
    double overland_width = 0.0;
    double rill_height = 0.0;
    double rill_epsilon = 0.0;
    bool channel = false;

    // --- working values of the evaluations ----------------------------------
    double porosity = 0.0;  // last porosity computed
    // 0: dependent variables at the element's current point; 2: node means.
    int porosity_evaluation_mode = 0;
    CFEMesh* mesh = nullptr;  // mesh of the last distributed file read
    double storage = 0.0;
    double tortuosity = 0.0;
    double heat_capacity = 0.0;
    std::array<double, 9> heat_conductivity_tensor{};
    // What the evaluations computed for the process tables.
    MediumElementValues element_values;
};

// All media in file order; the position is the material group. Owns them.
extern std::vector<CMediumProperties*> medium_registry;

// Prints "MMPRead ... "; reads "<base>.mmp". False (with
// "! Error in MMPRead: No material data !") when the file cannot be opened.
bool MMPRead(const std::string& base_name);
// Deletes every medium and empties medium_registry.
void MMPDelete();
// Gives the media that the process's mesh uses (all media without a mesh)
// the process as their `process`; the last call wins.
void MMPSetProcess(CQVProcess* process);
// False with "Error: not enough MMP data" when some mesh has more material
// groups than medium_registry has media.
bool MSHTestMMPGroups();
// The $UNCONFINED value and $GEO_TYPE type of every medium, in registry
// order, for the free-surface marking (MSHDefineFreeSurfaceNodes).
std::vector<MediumFreeSurface> MMPFreeSurfaceSettings();

// The medium group of one process-type name: it assigns the elements of the
// process's mesh to the media whose $PCS_TYPE names that type.
class CMediumGroup
{
public:
    // Without a mesh: "Warning in CSourceTermGroup::Set - no MSH data".
    // Otherwise every element's material group becomes the last medium whose
    // pcs_type_name equals process_type_name.
    void Set(CQVProcess* process);

    std::string process_type_name;
};

// One group per process-type name, owned.
extern std::vector<CMediumGroup*> medium_group_registry;
CMediumGroup* MMPGetGroup(const std::string& process_type_name);
void MMPGroupDelete();
