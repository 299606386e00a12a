#pragma once
// CQVProcess: one process of the coupled model (flow, transport, heat,
// deformation, ...), the run-wide process flags and process_registry.
//
// Lifecycle: PCSRead (process/process_reader.h) constructs one record per
// "#PROCESS" block and reads its settings -> the driver gives every process
// its process_number -> CQVProcess::Config attaches the mesh and fills the
// variable tables by process type -> CQVProcess::Create lays out the value
// tables, equation system, conditions on nodes and element objects -> the
// time loop runs CQVProcess::SolveNonLinear step by step -> PCSDestroyAll
// deletes every process through its virtual destructor.
//
// Value tables (the common currency of the whole system):
//   node values     [slot][node]: one contiguous array per slot, one entry per
//                   mesh node (quadratic nodes included). Slots: each primary
//                   variable twice (old level, then new level), then each
//                   secondary table entry once, in table order.
//   element values  [element][slot]: one row of 2 x element_variable_count
//                   doubles per mesh element (each element variable old, new),
//                   all rows in one contiguous block.
// A slot is found once by name (FindNodeValueSlot, FindElementValueSlot: exact
// name, -2 when absent) and then used with node or element numbers; the
// accessors do not check their indices. Where a caller cannot do without a
// variable, RequireNodeValueSlot / RequireElementValueSlot report the missing
// name with the process type and end the run with exit code 1.
//
// Many members are implemented in their own files of process/ (configuration,
// creation, iteration, assembly, conditions, velocities, ...); this header
// declares them all. The header with process/process.cpp (the value and
// variable tables and the run-wide state) is the process record, which the
// elements read: it sits below fem/, the other files of process/ above it
// (docs/layout.md).

#include <fstream>
#include <istream>
#include <memory>
#include <string>
#include <vector>

#include "base/keyword_vocabularies.h"
#include "base/process_info.h"
#include "materials/eos/vle_phase.h"
#include "math/element_matrix_positions.h"
#include "math/zeroed_table.h"

class AlignedDoubleArray;
class CBCNodeRecord;
class CBoundaryCondition;
class CBulirschStoerStepper;
class CDumuxCoupling;
class CEclipseCoupling;
class CElementMatrixSet;
class CFEMesh;
class CNumerics;
struct PrimarySolutionBuffers;
struct PrimaryUnknownLayout;
class CReactiveSystemKinetics;
class CSimulation;
class CSourceTerm;
class CSTNodeRecord;
class CTimeDiscretization;
struct EQSRecord;
namespace FiniteElement
{
class CFiniteElementStd;
}
namespace GEOLIB
{
class Polyline;
}
namespace Math_Group
{
class Matrix;
class SparseMatrixDOK;
}  // namespace Math_Group
namespace MeshLib
{
class CNode;
}
namespace process
{
class CQVProcessDeformation;
}

// Capacities of the variable tables. The secondary table of a monolithic or
// dynamic three-dimensional deformation process holds more than 30 entries.
constexpr int kMaxPrimaryVariables = 7;
constexpr int kMaxSecondaryVariables = 64;
constexpr int kMaxElementVariables = 30;
// Entries of the shift table (equation offset per primary variable).
constexpr int kMaxDofShifts = 10;
// Entries of the per-process error arrays (one per degree of freedom).
constexpr int kMaxErrorDofs = 6;
// Entries each process construction appends to mass_transport_process_list.
constexpr int kMassTransportListReserve = 6;
// Slot of a variable a process does not have.
constexpr int kNoValueSlot = -2;

// Deletes the DuMux coupling a process owns (defined with the coupling).
struct DumuxCouplingDeleter
{
    void operator()(CDumuxCoupling* coupling) const;
};

// One phase (gas, liquid or precipitated salt) exchanged with the CO2 phase
// partition (materials/eos/vle_phase.h).
using PhaseRecord = VLEPhase;

class CQVProcess : public ProcessInfo
{
public:
    // The defaults below; appends kMassTransportListReserve entries of -1 to
    // mass_transport_process_list; component_index := mass_transport_count - 1.
    CQVProcess();
    CQVProcess(const CQVProcess&) = delete;
    CQVProcess& operator=(const CQVProcess&) = delete;

    // Virtual operations, in this order.
    // Releases the element object, element matrix sets, this process's Gauss
    // records, the element-matrix file, the value tables, the owned node
    // records and the flux-corrected transport and reaction objects.
    virtual ~CQVProcess();
    // Assembles the process's global system for the current iteration.
    virtual void GlobalAssembly();
    // Does nothing.
    virtual void AssembleElements() {}
    // Nothing for the internal codes 1, 2, 3, 5, 11, 12, 13, 14 and 66; any
    // other code: "CalculateElementMatrices: no CalculateElementMatrices
    // specified" on the message log and exit code 1.
    virtual void CalculateElementMatrices();
    // For the same codes IncorporateSourceTerms(-1), then
    // IncorporateBoundaryConditions(-1); any other code as above.
    virtual void AssembleBoundaryTerms();

    // ---- Identity -------------------------------------------------------
    // The process type's keyword ("LIQUID_FLOW", ...).
    std::string TypeName() const { return convertProcessTypeToString(getType()); }
    // True when type_words is not empty and its first word contains "DYNAMIC".
    bool IsDynamic() const;
    // True when the process's equation system is solved for the increments of
    // its unknowns (Newton and JFNK iteration, the deformation processes), so
    // that Dirichlet values and linearised source terms enter as increments;
    // false when it is solved for the unknowns themselves.
    bool SolvesForIncrements() const;

    // The size of the step being computed for this process: the step_size of
    // its time record, which the time loop sets for every process that runs
    // in the step (0 without a record).
    double StepSize() const;

    // ---- Value tables -----------------------------------------------------
    // Slot of the node variable of exactly `name`: the first match from slot 0
    // upwards, or the last match when `from_end`; kNoValueSlot when absent.
    int FindNodeValueSlot(const std::string& name, bool from_end) const;
    // The same over the element-value names.
    int FindElementValueSlot(const std::string& name, bool from_end) const;
    // FindNodeValueSlot for a variable the caller cannot do without: when it
    // is absent, "Error: <where>: the <TYPE> process has no node variable
    // <name>\n" and exit code 1.
    int RequireNodeValueSlot(const std::string& name, bool from_end,
                             const std::string& where) const;
    // The same for element variables ("... has no element variable ...").
    int RequireElementValueSlot(const std::string& name, bool from_end,
                                const std::string& where) const;
    double NodeValueAt(long node, int slot) const { return node_values[slot][node]; }
    void SetNodeValueAt(long node, int slot, double value) { node_values[slot][node] = value; }
    // The node values of `slot` as one array; null for a slot outside the table.
    double* NodeValueArray(int slot)
    {
        return slot >= 0 && static_cast<std::size_t>(slot) < node_values.size()
                   ? node_values[static_cast<std::size_t>(slot)].data()
                   : nullptr;
    }
    double ElementValueAt(long element, int slot) const
    {
        return element_values[element * element_value_stride + slot];
    }
    void SetElementValueAt(long element, int slot, double value)
    {
        double& v = element_values[element * element_value_stride + slot];
        if (v == value)
            return;
        v = value;
        if (static_cast<std::size_t>(slot) < element_slot_changed.size())
            element_slot_changed[static_cast<std::size_t>(slot)] = 1;
    }
    // The primary variable whose block of equations starts at `shift` (its
    // dof_shift; 0 is the first variable); -1 when none does.
    int PrimaryVariableOfShift(long shift) const;
    // "node <n> (<variable>) of the <type> process" for an equation row of
    // the process's system, for messages about the row.
    std::string DescribeEquationRow(long row) const;
    // Lays the tables out from the variable tables: node_value_names,
    // node_value_slot_count and one zeroed array of `node_count` doubles per
    // slot; element_value_names and `element_count` zeroed rows when there are
    // element variables. Replaces any earlier tables.
    void AllocateValueTables(long node_count, long element_count);

    // Appending to the variable tables (name and unit at the next index; the
    // tables stay within their capacities, beyond them the run ends).
    void AddPrimaryVariable(const char* name, const char* unit);
    void AddSecondaryVariable(const char* name, const char* unit, int time_level);
    void AddElementVariable(const char* name, const char* unit);

    // ---- Reading (process/process_reader.cpp) -----------------------------
    // Reads one "#PROCESS" block from the line after its header; returns the
    // position of the first line that does not belong to the block.
    std::streampos Read(std::istream& in);
    // A new deformation process carrying every setting this process was read
    // with.
    process::CQVProcessDeformation* ReplaceByDeformationProcess() const;

    // ---- Configuration by type --------------------------------------------
    void Config();
    void ConfigLiquidFlow();
    void ConfigGroundwaterFlow();
    void ConfigRichardsFlow();
    void ConfigAirFlow();
    void ConfigTwoPhaseFlow();
    void ConfigHeatTransport();
    void ConfigMassTransport();
    void ConfigDeformation();
    void ConfigFluidMomentum();
    void ConfigRandomWalk();
    void ConfigMultiPhaseFlow();
    void ConfigPS_GLOBAL();
    void ConfigMultiComponentialFlow();
    void ConfigTNEQ();
    void SetMultiPhaseFlowVariables();
    void ConfigDeformationDynamicVariables();
    void ConfigDeformationStaticVariables();
    // Appends PERMEABILITY_X1, PERMEABILITY_Y1 (and PERMEABILITY_Z1 in 3-D)
    // and POROSITY as the output definitions ask (medium_output_selection,
    // given before configuration).
    void AddMediumOutputVariables();

    // ---- Creation -----------------------------------------------------------
    void Create();
    void SetElementDynamicFlag();
    void CreateElementMatrixSets();
    void CreateGaussPointRecords();

    // ---- Element activity (process/element_activity.cpp) -----------------
    // Marks the elements of deactivated material groups and of removed
    // excavation elements inactive (with their nodes and edges), all others
    // active, and rebuilds the nodes' element lists from the active elements.
    void MarkDeactivatedElements();
    // Excavation state 1 for the elements of the excavation group that the
    // front (the excavation curve at current_time plus the offset) has passed.
    void MarkExcavatedElements();

    // ---- Non-linear iteration and time stepping ---------------------------
    double SolveNonLinear(int loop_process_number, bool print_banner);
    double ExecuteIteration();
    int ExecuteLinearSolver();
    int ExecuteLinearSolver(EQSRecord* eqs_record);
    // Reports a solve that gave no solution (`reason`, in `where`), sets
    // linear_solve_failed, clears accepted and returns an infinite
    // iteration error; the node values are left as they are.
    double RejectFailedSolve(const std::string& reason,
                             const char* where = "CQVProcess::ExecuteIteration()");
    void PrintIterationReport(bool detailed);
    // Whether a primary saturation (a variable named SATURATION...) lies
    // outside [0, 1] by more than its non-linear tolerance at some node; the
    // first such node is reported on standard output.
    bool SaturationOutOfBounds(const PrimaryUnknownLayout& layout) const;
    void RestorePrimaryVariables();
    double ComputeIterationError(ErrorMethod method, bool as_iteration, bool as_coupling);
    void ProposeTimeStep();
    void SetSimulation(CSimulation* sim) { simulation = sim; }
    CSimulation* GetSimulation() const { return simulation; }

    // ---- Secondary variables and time levels -------------------------------
    void UpdateSecondaryVariables(bool copy);
    void UpdateSecondaryVariablesLiquidFlow();
    void UpdateSecondaryVariablesPSGlobal();
    void UpdateSecondaryVariablesTNEQ();
    void UpdateSaturationVariables(bool copy);
    void UpdateRichardsSaturations(int level_offset, bool copy);
    void CopyNodeValuesBetweenTimeLevels(bool forward);
    // Each pair of time levels of an element variable: old := new (forward) or new := old, for
    // the pairs with a level changed since their last copy.
    void CopyElementValuesBetweenTimeLevels(bool forward);
    void CopyCouplingNodeValues();
    void SavePrimaryVariables();

    // ---- Assembly, conditions, source terms --------------------------------
    // Makes element_object when it is missing and the process has a mesh:
    // the mesh's coordinate-system code (negated for an axisymmetric mesh),
    // order 1, the numerics record's Gauss points per axis.
    void EnsureElementObject();
    void AssembleMarkedElements(bool quadratic, bool keep_global_coordinates);
    // The sub-domain path of GlobalAssembly: every sub-domain's elements,
    // source terms and (unless JFNK) Dirichlet values into its own system,
    // then AssembleDomainSystems.
    void AssembleSubDomains(int iteration_type, bool keep_global_coordinates);
    void SetCPL();
    // The flux-corrected pass of a transport process ($FEM_FCT), after its
    // elements and before source terms and Dirichlet values: the low-order
    // theta scheme with the lumped mass and the limited antidiffusive fluxes
    // (process/flux_corrected_transport.cpp). A Newton iteration, a missing
    // work object and a step size that is not positive end the run.
    void FCTAssembly();
    // The step size (StepSize), which the flux-corrected pass divides by; a
    // step size that is not positive ends the run.
    double FCTStepSize() const;
    int AssembleDomainSystems();
    void IncorporateBoundaryConditions(int subdomain);
    void IncorporateBoundaryConditionsFluidMomentum(int subdomain, int component);
    void IncorporateSourceTerms(int subdomain);
    void DistributeBCNodesToDomains();
    void SetBCNodeValuesToPrimary();
    void UpdateTransientConditions();
    void ApplyInitialConditions();
    void CreateBCGroupsDynamic();
    void CreateSTGroupsDynamic();
    void SetICDynamic();

    // ---- Derived node values and velocities --------------------------------
    void AverageNodalVelocities();
    void SetMediumNodeValues();
    double GetCapillaryPressureOnNodeByNeighobringElementPatches(int node, int mean_option,
                                                                 double saturation);
    void CalcOverlandNodalFluxes(std::vector<double>& values);
    static void UpdateTwoPhasePartner(CQVProcess* two_phase_process, bool napl_dissolution);
    void CalcGaussPointVelocities();
    void CalcELEVelocities();
    void CalGPVelocitiesfromECLIPSE(const std::string& folder, int step, int phase,
                                    const std::string& phase_name);
    // Fluxes across a polyline (process/polyline_fluxes.cpp), from the
    // element velocities VELOCITY1_* (VELOCITY2_*) of the flow process (this
    // process when it is one, else the first GROUNDWATER_FLOW process); a
    // missing velocity ends the run. Each polyline edge counts once; the
    // polyline edges of the elements along it are left marked, their other
    // edges unmarked.
    // result[0]: volume flux of phase 1, result[1]: of phase 2
    // (MULTI_PHASE_FLOW only, else 0).
    void CalcPolylineElementFluxes(const GEOLIB::Polyline& polyline, double* result);
    // result[0..4]: advective, dispersive, diffusive and total mass flux of
    // the step, and the accumulated total of the polyline `name` (a new total
    // starts at the time record's step 0).
    void CalcPolylineMassFluxes(const GEOLIB::Polyline& polyline, const std::string& name,
                                double* result);
    // gradient[0..2] of the nodal values over the element (lines, triangles,
    // quadrilaterals; left alone for other types, with a message).
    void CalcConcentrationGradient(long element, const double* nodal_values, double* gradient);
    // The node gives the elements (its connected elements) and the reference
    // point (its coordinates). The right-hand-side entry of the node is set
    // to 0 and the selected elements' right-hand sides are added.
    void AssembleParabolicEquationRHSVector(MeshLib::CNode* node);

    // ---- CO2 phase properties ------------------------------------------------
    // DENSITY1 and VISCOSITY1 of every node of the first mesh with liquid
    // (SATURATION1 above 0), DENSITY2 and VISCOSITY2 of every node with gas
    // (below 1), at the node's gas pressure and temperature (the old level
    // in the first step, then the new level): the brine density consistent
    // with the molalities of the dissolved CO2 and NaCl concentrations, the
    // gas density of CO2 with the water of H2O_gas (process/co2_phase_roles.h)
    // and fixed viscosities (process/co2_phase_properties.cpp). A density
    // that cannot be computed waits for the key and ends the run (exit 1).
    void CalcDensityViscosityCO2H2ONaCl();
    // Phase equilibrium of CO2, water and salt node by node
    // (process/co2_phase_transition.cpp): mode 1 (before the flow solution)
    // takes the liquid water and the gas CO2 from their transport processes,
    // mode 0 (after it) from DENSITY1 and DENSITY2.
    static void CO2PhaseTransition(CQVProcess* multiphase_process, int mode);
    // CO2PhasePartition and CO2PhaseEquilibriumBisection
    // (materials/eos/co2_phase_partition.h).
    void PhasePartition(double temperature, double pressure, PhaseRecord& gas, PhaseRecord& liquid,
                        PhaseRecord& solid, int mode);
    void PhaseEquilibriumBisection(PhaseRecord& gas, PhaseRecord& liquid, PhaseRecord& solid,
                                   int mode);

    // ---- Process data files ----------------------------------------------------
    void WriteBCSTNodeList() const;
    void WritePrimaryValueFile();
    void ReadPrimaryValueFile();
    void WriteEqsBCFile() const;
    void ReadEqsBCFile();
    void WriteSTRHSFile() const;
    void ReadSTRHSFile();

    // ======== Fields ============================================================
    // Back pointer to the run driver (not owned).
    CSimulation* simulation = nullptr;
    // The driver's solution buffers of the error-based step proposal (not
    // owned; process/solution_buffers.h). Needed when the time record's
    // pi_control_mode is above 0.
    PrimarySolutionBuffers* solution_buffers = nullptr;
    // Creation makes the mesh compute its face normals.
    bool compute_face_normals = false;
    // The continuum being assembled or updated (index into continuum_fractions).
    int continuum = 0;
    // Destruction leaves the source-term node records to their owner.
    bool st_node_records_borrowed = false;
    // The words read after "$PCS_TYPE"; the first is tested for "DYNAMIC".
    std::vector<std::string> type_words;
    // Per primary variable the slot of its new level (filled at creation when
    // not empty) and the number of nodes that carry it.
    std::vector<int> primary_new_level_slots;
    std::vector<int> primary_node_counts;
    // Dimension of the equation system, copied at creation.
    int eqs_dimension = 0;
    // The element kernel of the scalar processes (owned).
    FiniteElement::CFiniteElementStd* element_object = nullptr;
    // Set for a running process at the start of a step; cleared when the step
    // fails or the time control rejects it.
    bool accepted = true;
    // Unknowns per node in the equation system.
    int unknowns_per_node = 1;
    // One per mesh element when keep_element_matrices is not 0 (owned).
    std::vector<CElementMatrixSet*> element_matrix_sets;
    // Flux-corrected transport work objects (n x 1, n x n; owned).
    std::unique_ptr<Math_Group::Matrix> fct_limiter_minus;
    std::unique_ptr<Math_Group::Matrix> fct_limiter_plus;
    std::unique_ptr<Math_Group::Matrix> fct_lumped_mass;
    std::unique_ptr<Math_Group::SparseMatrixDOK> fct_antidiffusive_fluxes;
    // "$MEMORY_TYPE": non-zero keeps a CElementMatrixSet per element.
    int keep_element_matrices = 0;
    // Owned by time_registry; set at creation.
    CTimeDiscretization* time_record = nullptr;
    // True only during the flux-corrected second assembly.
    bool fct_pass = false;
    // Seconds per unit of the time record's unit.
    double time_unit_factor = 1.0;
    // "$DEACTIVATED_SUBDOMAIN": the material groups switched off.
    int deactivated_subdomain_count = 0;
    std::vector<int> deactivated_subdomains;
    // Owned by eqs_registry; may be shared with another process.
    EQSRecord* eqs = nullptr;
    // Where each element's matrix lies in the rows of `eqs`' matrix: the elements of the mesh,
    // from the second global assembly whose elements asked for it (not for sub-domains).
    MXElementPositions element_positions;
    // Mesh node of every row of a block of eqs in the system's own order (its order composed with
    // the mesh's eqs_node_indices), made at creation; empty while eqs keeps the mesh's order.
    std::vector<int> equation_nodes;
    bool write_bc_st_node_lists = false;  // "$BOUNDARY_CONDITION_OUTPUT"
    bool write_gas_mass = false;          // "$OutputMassOfGasInModel"
    bool write_element_matrices = false;  // "$ELEMENT_MATRIX_OUTPUT"
    // Opened at creation when write_element_matrices is set.
    std::unique_ptr<std::ofstream> element_matrix_file;
    int st_rhs_mode = 0;             // "$ST_RHS": 1 writes, 2 reads <name>_ST_RHS.asc
    int processed_bc_mode = -1;      // "$PROCESSED_BC": 1 writes, 2 reads <name>_eqs_BC.asc
    int reload_mode = -1;            // "$RELOAD": 1 writes, 2 reads, 3 both
    long reload_step_interval = 1;   // steps between two writes (modes 1 and 3)
    int phase_transition_model = 0;  // 1 after "$PHASE_TRANSITION" "CO2_H2O_NaCl"
    // Dirichlet node records (owned) and, at the same positions, the
    // conditions they came from (not owned).
    std::vector<CBCNodeRecord*> bc_node_records;
    std::vector<CBoundaryCondition*> bc_node_sources;
    // For each transient condition placed, where its records begin.
    std::vector<long> bc_function_group_starts;
    // Source-term node records (owned unless borrowed) and their source terms
    // (not owned; may be shorter than the records).
    std::vector<CSTNodeRecord*> st_node_records;
    std::vector<CSourceTerm*> st_node_sources;
    // Per sub-domain lists of the Dirichlet and source-term records.
    std::vector<long> bc_domain_records;
    std::vector<long> bc_domain_local_nodes;
    std::vector<long> bc_domain_counts;
    std::vector<long> st_domain_records;
    std::vector<long> st_domain_local_nodes;
    std::vector<long> st_domain_counts;
    // Per source-term record the count of sub-domains its value was divided
    // by when the records were distributed (so that a new distribution
    // divides the undivided value).
    std::vector<int> st_domain_divisors;
    // "$MEDIUM_TYPE" CONTINUUM w adds w and 1 - w; configuration adds 1.0
    // when empty.
    std::vector<double> continuum_fractions;
    // Equation offset of each primary variable's block of unknowns.
    int dof_shift[kMaxDofShifts] = {};
    // External simulator couplings, made on first use (owned).
    std::unique_ptr<CDumuxCoupling, DumuxCouplingDeleter> dumux_coupling;
    CEclipseCoupling* eclipse_coupling = nullptr;
    std::string simulator = "TARNIX";              // "$SIMULATOR"
    std::string simulator_path;                    // "$SIMULATOR_PATH"
    std::string simulator_model_path;              // "$SIMULATOR_MODEL_PATH"
    bool use_precalculated_files = false;          // "$USE_PRECALCULATED_FILES"
    bool save_eclipse_data_files = false;          // "$SAVE_ECLIPSE_DATA_FILES"
    std::string simulator_well_path;               // "$SIMULATOR_WELL_PATH"
    std::string dissolved_co2_process_name;        // "$DISSOLVED_CO2_PCS_NAME"
    std::string dissolved_co2_ingas_process_name;  // "$DISSOLVED_CO2_INGAS_PCS_NAME"
    // Position the reader gave the process (also the number by which its
    // source terms pick their functions).
    int process_index = 0;
    // 1 once the mesh has free-surface node columns for this process.
    int free_surface = -1;
    // The two texts of the mobile-node geometry (a type text holding
    // "DOMAIN", "LAYER" or "SURFACE", and a name); empty unless set.
    std::string mobile_node_geometry_type;
    std::string mobile_node_geometry_name;
    // Position in process_registry, given by the driver before configuration.
    int process_number = 0;
    // Internal type code set by the configuration (1, 2, 3, 4, 41, 42, 5, 12,
    // 14, 22, 55, 66, 1111, 1212, 1313, 1414).
    int type_code = 0;
    // MASS_TRANSPORT: position among the MASS_TRANSPORT processes (raised by
    // one at configuration).
    int component_index = 0;
    // Kinds of the type read.
    bool flow_mark = false;
    bool multiphase_mark = false;
    bool heat_mark = false;
    bool mass_transport_mark = false;
    bool deformation_mark = false;
    // The base path given to the reader.
    std::string file_base_name;
    // Value-table layout.
    int node_value_slot_count = 0;
    int primary_variable_count = 0;
    std::string primary_variable_units[kMaxPrimaryVariables];
    std::string primary_variable_names[kMaxPrimaryVariables];
    std::string primary_variable_word;  // "$PRIMARY_VARIABLE", kept as read
    int secondary_variable_count = 0;
    std::string secondary_variable_names[kMaxSecondaryVariables];
    std::string secondary_variable_units[kMaxSecondaryVariables];
    int secondary_variable_time_levels[kMaxSecondaryVariables] = {};
    int element_variable_count = 0;
    std::string element_variable_names[kMaxElementVariables];
    std::string element_variable_units[kMaxElementVariables];
    std::string numerics_type = "FEM";          // "$NUM_TYPE"
    int application_type = 0;                   // "$APP_TYPE"
    int count_option = 0;                       // "$COUNT"
    std::string time_type = "TRANSIENT";        // "$TIM_TYPE"
    std::string linear_solver_properties_name;  // descriptive only
    std::string coupling_type = "PARTITIONED";  // "$CPL_TYPE"
    // Set at creation; owned by numerics_registry, or by the process when it
    // made its own (owned_numerics).
    CNumerics* numerics = nullptr;
    std::unique_ptr<CNumerics> owned_numerics;
    // The process is run; a STEADY process clears it after its run.
    bool selected = true;
    bool saturation_switch = false;  // "$SATURATION_SWITCH"
    // Set at configuration (not owned).
    CFEMesh* mesh = nullptr;
    std::string mesh_type;  // "$MSH_TYPE"
    // node_values[slot][node]; node_value_names[slot].
    std::vector<std::vector<double>> node_values;
    std::vector<std::string> node_value_names;
    // element_values[element * element_value_stride + slot]; slots no part of the model writes
    // take no memory.
    std::vector<std::string> element_value_names;
    trx::ZeroedTable element_values;
    long element_value_stride = 0;
    // Per slot: some element's value was changed since the slot's pair of time levels was last
    // copied (both levels of a pair are equal while neither is set); made with the value tables,
    // a slot without a flag counts as changed.
    std::vector<unsigned char> element_slot_changed;
    // The type_code of the flow process.
    int flow_type_code = 0;
    // Coupling partners of the process step table (not owned).
    bool has_partner = false;
    bool is_partner = false;
    CQVProcess* coupled_from = nullptr;
    CQVProcess* coupled_to = nullptr;
    // Set by the Gauss-point velocity step.
    bool velocities_computed = false;
    // Something reads the velocities of this process (driver/velocity_readers.h; a stabilised
    // assembly reads its own). Cleared before creation, the process makes no Gauss-point
    // records and computes no Gauss-point, element or node velocities.
    bool velocities_read = true;
    // The nodal averages of the velocities of a STEADY flow that is solved no more: made at the
    // end of the step that solved it and not again while the flow stays unchanged.
    bool steady_velocities_averaged = false;
    bool use_velocities_for_transport = false;  // FLUID_MOMENTUM
    // NEUMANN time control: the step estimate kept by the global assembly and
    // the coefficient the lumped mass calculators leave.
    double neumann_step_estimate = 1e-5;
    double neumann_coefficient = 0.0;
    // Statistics of the non-linear loop.
    // nonconverged_count: accepted steps whose iteration did not converge
    // (the limit reached with an error above the tolerance, or a saturation
    // outside [0, 1]); stagnation_count: steps that ended stabilized.
    int nonconverged_count = 0;
    int stagnation_count = 0;
    int nonlinear_iteration = 0;
    // The last ExecuteLinearSolver of an iteration's first solve: its
    // iterations, or -1 when the solver failed or stopped at its limit.
    int linear_solver_iterations = 0;
    // Set when a solve of the current iteration failed (the solver's -1) or
    // gave a solution that is not finite: the step is rejected before any
    // node value changes. Cleared at the start of every step.
    bool linear_solve_failed = false;
    // Solves of the whole run that stopped at their iteration limit, and
    // whether the current step has reported one (reported once per step).
    int solver_limit_count = 0;
    bool solver_limit_reported = false;
    // Euclidean norm of the right-hand side of the last iteration, taken
    // before the solver may scale it (the BNORM test).
    double rhs_norm = 0.0;
    int outer_coupling_iteration = 0;
    int inner_coupling_iteration = 0;
    // Errors of the last iteration, coupling and time-control evaluation.
    int iteration_error_count = 0;
    double iteration_errors[kMaxErrorDofs] = {};
    double iteration_absolute_errors[kMaxErrorDofs] = {};
    double unknowns_norm = 0.0;
    double coupling_error = 0.0;
    double coupling_absolute_errors[kMaxErrorDofs] = {};
    int coupling_error_count = 0;
    double time_control_errors[kMaxErrorDofs] = {};
    int time_control_error_count = 0;
    // Steps judged by the error-based step proposal.
    int accepted_steps = 0;
    int rejected_steps = 0;
    // Set for every active process at the start of the coupling loop and
    // cleared after its first run.
    bool first_run_of_step = false;
    // The output polylines of CalcPolylineMassFluxes and, at the same
    // positions, their accumulated total mass fluxes (no limit on the count).
    std::vector<std::string> output_polylines;
    std::vector<double> polyline_mass_totals;
    // Set by the time-stepping reader for ERROR_CONTROL_ADAPTIVE.
    bool time_control_backup = false;
    // "$TIME_CONTROLLED_EXCAVATION": material group (-1 none), axis (0 x,
    // 1 y, 2 z), offset and time curve of the front.
    int excavation_material_group = -1;
    int excavation_axis = 0;
    double excavation_offset = 0.0;
    int excavation_curve = 0;
    int neglect_initial_head_effect = -1;  // "$NEGLECT_H_INI_EFFECT"
    int update_initial_state = 0;          // "$UPDATE_INI_STATE"
    // 0, 1 PERMEABILITY_*, 2 both, 3 POROSITY: the medium output variables
    // the output definitions ask for (MediumOutputSelection); the driver
    // gives it before configuration.
    int medium_output_selection = 0;
    // Deformation: Newton step within the current load step (1 in the first).
    int newton_step = 0;
    // Raised by the element while it computes the capillary Laplace matrix.
    bool capillary_laplace = false;
    // Set by SYSTEM_DEPENDENT source terms.
    bool system_dependent_st = false;
    // TNEQ: initial solid density, reaction kinetics, the one-value state and
    // derivative of the solid-density equation and the stepper that
    // integrates it (it refers to the two arrays; all owned, made by
    // ConfigTNEQ).
    double initial_solid_density = 0.0;
    std::unique_ptr<CReactiveSystemKinetics> reaction_kinetics;
    std::unique_ptr<AlignedDoubleArray> stepper_state;
    std::unique_ptr<AlignedDoubleArray> stepper_derivative;
    std::unique_ptr<CBulirschStoerStepper> solid_density_stepper;
};

// ---- Run-wide process state ---------------------------------------------------
// Every process in .pcs order; owns them (PCSDestroyAll empties it).
extern std::vector<CQVProcess*> process_registry;
// Position of the flow process in process_registry; -1 when there is none.
extern int flow_process_index;
// Presence flags set while <base>.pcs is read and never cleared.
extern bool has_flow_process;  // also set by a MASS_TRANSPORT process
extern bool has_heat_process;
extern bool has_deformation_process;
extern bool has_mass_transport_process;
extern bool has_multicomponential_flow_process;
extern bool has_multiphase_process;
extern bool has_deformation_flow_process;
extern bool has_dual_richards;
// 11 for monolithic deformation coupling ("$CPL_TYPE" "MONOLITHIC"), 1 after
// a deformation process replaced its read record, 101 and 110 for Newton.
extern int deformation_coupling_mode;
// Number of displacement components of the deformation process; 0 otherwise.
extern int deformation_dimension;
// "$NUM_TYPE" "STRONG_DISCONTINUITY" of a deformation process.
extern bool strong_discontinuity;
// Some process switches material groups off.
extern bool any_deactivated_subdomains;
// MASS_TRANSPORT processes read so far.
extern int mass_transport_count;
// Entry k: registry position of the k-th MASS_TRANSPORT process (-1 unused).
extern std::vector<int> mass_transport_process_list;

// Medium output variables: the selection that the node-variable names
// ($NOD_VALUES) of the output definitions make (OutputNodeValueNames,
// output/output.h): 0 none, 1 PERMEABILITY_X1 asked, 2 both, 3 POROSITY only.
// The first name that contains "PERMEABILITY_X1" sets 1; then the first name
// that contains "POROSITY" makes 0 into 3 and anything else into 2.
int MediumOutputSelection(const std::vector<std::vector<std::string>>& output_node_value_names);

// Resets the run-wide state above to its start values (empty registry; the
// processes are not deleted). For a fresh model read and for tests.
void PCSResetRunState();
// Deletes every process of process_registry and empties it.
void PCSDeleteAll();
