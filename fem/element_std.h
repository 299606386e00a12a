#pragma once
// FiniteElement::CFiniteElementStd: the element of every process that is not
// a deformation process (liquid, groundwater, Richards, overland, air flow,
// heat and mass transport, and the multi-unknown flow kinds). It derives from
// the kernel (fem/element.h) and adds the binding to its process, the local
// element matrices, the node-value buffers and the coefficient functions.
//
// Lifecycle: the process creates one element (CFiniteElementStd(process,
// signed coordinate-system code, 1)), calls LinkCoupledVariables once, and
// then, for every active element and iteration,
//
//   element->LoadMeshElement(mesh_element);
//   element->AssembleElement();   // the element's share of the global system
//
// AssembleElement prepares the element (equation indices, matrices,
// materials, node values), builds the system of the element's process kind
// from its mass, Laplace, advection, storage and content matrices and adds
// it to the current global matrix through MXInc and to the right-hand side
// of the process's equation system. After a flow solve the process calls
// PrepareElementAssembly and CalcMultiphaseGaussVelocities per element to
// fill the Gauss-point velocities (fem/gauss_values.h), and the
// Extrapolate* operations to turn Gauss values into node values.
//
// The liquid, groundwater and Richards kinds take the volumetric strain rate
// of a deformation process (fem/element_strain_coupling.cpp).
//
// Process kinds (process_kind, from the process type): 0 liquid flow, 2
// groundwater, 5 heat transport, 6 mass transport, 7 overland flow (the
// theta scheme under Picard iteration, the residual and finite-difference
// Jacobian of fem/element_overland.cpp under Newton iteration), 8 Richards
// flow (also fluid flow and the random walk), 10 air flow, 13
// multi-componential flow (fem/element_multi_component.cpp) and 14 TNEQ
// (fem/element_tneq.cpp), 3 two-phase, 11 multiphase and 12 PS_GLOBAL
// (fem/element_multiphase*.cpp) are assembled here, with SUPG weighting
// (fem/element_supg.cpp), the flux-corrected transport matrices, the thermal
// vapour diffusion of Richards flow and its numerical Newton derivatives
// (fem/element_numerical_derivatives.cpp). SUPG weighting ($ELE_SUPG) of a
// process other than heat and mass transport ends the run when its element
// is made. The projection of a flow field onto nodal velocities
// (AssembleNodalVelocityEquation, fem/element_velocity_projection.cpp) is
// assembled element by element for the velocity-reconstruction process. With
// `domain` set (a sub-domain of a decomposed model, `domain_node_indices` its
// local numbers of the element's nodes) the element goes into the
// sub-domain's system.
//
// Hot path: no allocation and no name lookup per element or Gauss point.
// Slots, fluids and the component are resolved at construction or once per
// registry change; matrices are fixed-capacity and sized in place.
//
// Failures: a variable the assembly of the kind needs and the process lacks,
// a missing medium, fluid or Gauss record, and a lower-dimensional medium on
// an element without transform tensor end the run (message, exit code 1).

#include <memory>
#include <string>
#include <vector>

#include "fem/element.h"
#include "math/element_matrix_positions.h"

class CElementGaussValues;
class CFluidProperties;
class CMediumProperties;
class CompProperties;
class CQVProcess;
class CSolidProperties;

namespace Math_Group
{
class Matrix;
class DiagonalMatrix;
}  // namespace Math_Group

namespace FiniteElement
{
// Entries of every node buffer and the capacity of the square matrices.
constexpr int kElementBufferSize = 64;
// Square-matrix capacity of the kinds 11 and 12.
constexpr int kMultiUnknownMatrixSize = 40;
// Columns of the strain-coupling matrix.
constexpr int kCouplingColumns = 60;
// Gauss-point columns the velocity work matrix can hold.
constexpr int kMaxGaussColumns = kMaxGaussPoints;

class CFiniteElementStd : public CElement
{
public:
    // Configures the element for `owner`: letter, kind, node-value slots,
    // local matrices and buffers, the time unit factor. The first element
    // of a run prints "->  Gass flow is formulated as mass balance.".
    CFiniteElementStd(CQVProcess* owner, int coordinate_system_code, int order);
    ~CFiniteElementStd() override;
    const CFiniteElementStd* ScalarElement() const override { return this; }

    // ---- construction and dispatch ------------------------------------
    // Once per process after creation: the deformation process and the
    // coupled process with their slots. `shift_table` is the linked
    // process's own shift table (copied for a monolithic deformation
    // coupling). A variable that the kind's assembly or the coupling needs
    // and the process lacks ends the run.
    void LinkCoupledVariables(CQVProcess* linked, const int* shift_table, bool dynamic_flag);
    // The element's share of the global system (the element is loaded).
    void AssembleElement();
    // Between BeginAssembly and EndAssembly the elements of one global
    // assembly are assembled, with the process and its materials unchanged:
    // a value the same in every element of a medium is evaluated once
    // (AssemblyScope opens and closes it).
    void BeginAssembly();
    void EndAssembly();
    // Equation indices, matrices, materials and node values of the loaded
    // element.
    void PrepareElementAssembly();
    // Solid, media and fluids of the element's material group (the phase
    // argument is not used).
    void SelectMaterials(int phase = 0);
    // Sizes the local matrices of the loaded element, or borrows them from
    // its CElementMatrixSet when the process keeps element matrices.
    void SizeElementMatrices();
    // Adds `stiffness` to the global matrix (column blocks below `unknown_count`) at the places
    // the process keeps for the element (math/element_matrix_positions.h), as MXInc would.
    void AddToGlobalSystem(int unknown_count);
    // The places the process keeps for the bound element's matrix of `entries` entries
    // (MXElementPositions::Of); null where it keeps none.
    MXPlace* ElementMatrixPlaces(int entries);

    // ---- element systems -------------------------------------------------
    void BuildParabolicSystem();
    void BuildTransportSystem();
    // Transfer between the two continua of a dual-continuum Richards model.
    void AssembleContinuumTransfer();
    // The process's stand-alone right-hand side: (M / dt + L) u_new.
    void AssembleRHSVector();

    // ---- strain coupling with a deformation process ----------------------
    // The volumetric strain rate of the deformation process as a source of
    // unknown k (kinds 0, 2, 8): its right-hand side (partitioned, Newton
    // monolithic, dynamic), and for the monolithic code 41 the coupling block
    // through AddStrainCouplingMatrix.
    void AssembleStrainCoupling(int k);
    // f coupling_matrix into the rows of unknown k and the displacement
    // columns of the global matrix.
    void AddStrainCouplingMatrix(double f, int k);
    // coupling_matrix (corner nodes x d quadratic nodes) of unknown `flag`:
    // sum over the Gauss points of N_k dNq_l/dx_j times CalCoefStrainCoupling.
    void CalcStrainCouplingMatrix(int flag);
    // The multiphase kinds 11 and 12: the volumetric strain rate of the
    // deformation process in both phase equations.
    void AssembleMultiphaseStrainRHS();

    // ---- right-hand-side terms ---------------------------------------------
    void AssembleGravityRHS();
    void AssembleThermalExpansionRHS();
    void AssemblePressureHeatCouplingRHS();
    void AssembleAirHeatCouplingRHS();

    // ---- overland flow under Newton iteration (fem/element_overland.cpp) ---
    // Nodes of an overland element: lines, triangles and quadrilaterals.
    static constexpr int kOverlandNodes = 4;
    // The loaded and prepared OVERLAND_FLOW element: its residual R (storage
    // change plus conductance times head, from the HEAD node values) goes
    // into the right-hand side as -R, its finite-difference Jacobian into the
    // global matrix (also kept in `stiffness` and `rhs`). An element that is
    // not a line, triangle or quadrilateral, or a medium without
    // $SURFACE_FRICTION (or without $WIDTH for a line or a channel), ends the
    // run.
    void CalcOverlandCoefficients();
    // J (n x n, row-major; J(j, i) = dR_j / dh_i) by perturbing each head by
    // 1e-7 with the upwind nodes of `upwind` kept; the direction matrices
    // are read from overland_work.
    void CalcOverlandJacobian(double* jacobian, const double* head, const double* head_old,
                              double ax, double ay, const double* conductance, double storage,
                              const double* depth_old, const double* residual, const int* upwind);
    // The shape kernels: the direction matrices into overland_work (x, y),
    // the conductance factors ax (and ay) of the friction law at the head
    // gradient (slopes below 1e-10 count as 1e-10) and the storage factor
    // (area per node and step).
    void CalcOverlandCoefficientsLine(const double* head, double& ax, double& storage);
    void CalcOverlandCoefficientsQuad(const double* head, double& ax, double& ay, double& storage);
    void CalcOverlandCoefficientsTri(const double* head, double& ax, double& ay, double& storage);
    // Effective water depths at the new and old heads: of a channel (rill
    // storage by the $RILL epsilon), and of a surface with rill storage.
    void OverlandChannelDepths(const double* head, const double* head_old, double* depth,
                               double* depth_old) const;
    void OverlandRillDepths(const double* head, const double* head_old, double* depth,
                            double* depth_old) const;
    // The depth function D(i, j) of every ordered pair (n x n, row-major),
    // taken at the upwind node of the pair, which goes into upwind(i, j)
    // (the second node on equal heads); 0 on the diagonal.
    void OverlandUpwindedDepthFunctions(const double* head, double* depth_function,
                                        int* upwind) const;
    // D(i, j) at `head` with the upwind node of the table.
    double OverlandUpwindedDepthFunction(int i, int j, const double* head, const int* upwind) const;
    // The symmetric conductance matrix of the pairs; its rows sum to zero.
    void OverlandConductanceMatrix(const double* depth_function, double ax, double ay,
                                   double* conductance) const;
    // R_i = storage (depth_i - depth_old_i) + sum_j C(i, j) head_j (summed
    // over the head differences).
    void OverlandResidual(const double* head, const double* depth, const double* depth_old,
                          double storage, const double* conductance, double* residual) const;

    // ---- velocity projection (fem/element_velocity_projection.cpp) --------
    // One element of the projection of the flow process's pressure or head
    // onto nodal velocities, component `component` (0 x, 1 y, 2 z): the mass
    // matrix (`mass_option` 0 consistent, 1 lumped) into the current global
    // matrix and the Darcy flux into the right-hand side of the
    // FLUID_MOMENTUM process. The element is loaded; no flow process, or no
    // FLUID_MOMENTUM process with an equation system, ends the run.
    void AssembleNodalVelocityEquation(int mass_option, int component);
    void AssembleVelocityMassMatrix(int mass_option);
    void AssembleVelocityRHS(int component);

    // ---- element helpers ---------------------------------------------------
    // Mean over the Gauss points of element e of velocity component c
    // (second phase with `second_phase`); e must be bound.
    double ElementAverageVelocity(long e, bool second_phase, int component);
    // TNEQ: new -> old level of the element values SOLID_DENSITY and
    // REACT_RATE and of the Gauss-point densities; the new levels become
    // the Gauss-point means.
    void ElementAverageReactionValues(long e);
    // Upwind direction in natural coordinates (3 doubles).
    void UpwindAlpha(double* alpha);
    // Natural-gradient weights s_i = sum_k dN_i/dxi_k alpha_k at Gauss
    // point g (axis indices returned in i, j, k).
    void UpwindSummand(int g, int& i, int& j, int& k, const double* alpha, double* summand);
    // Local index of the upstream node of a phase, the first node of largest
    // potential (method 1; phase 0 the pressure, 1 pressure plus capillary
    // pressure, each plus rho g z under gravity; the pressures of the pair's
    // pressure process for the two-phase saturation process). Other methods,
    // phases, and elements without such a node stop the run.
    int UpwindElement(int method, int phase);
    // Density of phase 0 or 1 of the element's process without state
    // arguments: the pair's fluids by phase, else the liquid and the gas.
    double PhaseDensity(int phase) const;
    // Order 2 and the coordinates of the quadratic nodes.
    void LoadQuadraticNodeCoordinates();
    // The quadratic nodes and their equation numbers after the element's
    // nodes in `nodes` and `equation_indices`; their count, corners included.
    int AppendQuadraticNodes();
    // The element's matrices under `label` in the element-matrix file (only
    // with $ELEMENT_MATRIX_OUTPUT).
    void DumpAuxMatrix(const std::string& label);

    // ---- coefficients ------------------------------------------------------
    // Time-derivative coefficient of the single-variable kinds.
    double CalCoefMass();
    // Fills coefficient_tensor (problem_dimension^2, row-major). `velocity_mode`
    // is true for velocities and right-hand-side terms.
    void CalCoefLaplace(bool velocity_mode, int gauss_point_index);
    // Transfer coefficient between the continua of a dual Richards model.
    double CalCoefExchange();
    double CalCoefAdvection();
    // AIR_FLOW temperature coupling: 0 storage, 1 advective.
    double CalCoefAirHeatCoupling(int kind);
    // HEAT_TRANSPORT with fluid density model 14: 0 pressure change, 1
    // expansion.
    double CalCoefPressureHeatCoupling(int kind);
    // Saturation factor of the strain coupling: 1 (kind 0), the
    // interpolated saturation (8), Sw or 1 - Sw with `flag` (11), else 0.
    double CalCoefStrainCoupling(int flag);
    // MULTI_PHASE_FLOW content factors of the strain coupling: liquid (0)
    // and gas (1); kind 0 caches the point's saturation and densities.
    double CalCoefPhaseContent(int kind);

    // ---- two-phase (3), multiphase (11) and PS_GLOBAL (12) ----------------------
    // Two-phase pair: process 0 solves the pressure with the total mobility,
    // process 1 the second-phase saturation. Multiphase: capillary pressure
    // pc and gas pressure pg; PS_GLOBAL: water pressure pw and non-wetting
    // saturation Snw. Block = row x 2 + column. The blocks of one point are
    // called in increasing order: block 0 keeps Sw (and, for the multiphase
    // kind, the gas-side densities) for the later blocks.
    double CalCoefMassMultiphase(int block);
    double CalCoefMassPSGLOBAL(int block);
    void CalCoefLaplaceMultiphase(bool velocity_mode, int block);
    void CalCoefLaplacePSGLOBAL(bool velocity_mode, int block);
    // PS_GLOBAL with $NUM_TYPE DirectPc: the gas mobility of block 2.
    void CalCoefLaplaceDirectPc(int block);
    // Two-phase pair: the mobility of one phase.
    void CalCoefLaplaceTwoPhase(int phase);
    // MULTI_PHASE_FLOW with vapour and a coupled temperature: temperature
    // change (0, 1) and thermal vapour diffusion (2, 3).
    double CalCoefVapourHeatCoupling(int block);
    // PS_GLOBAL: gas thermal expansion (block 1).
    double CalCoefGasThermalExpansion(int block);
    // HEAT_TRANSPORT coupled to MULTI_PHASE_FLOW: blocks 0 and 1 the storage
    // terms, 2 and 3 fill coefficient_tensor.
    double CalCoefLatentHeat(int block);
    void CalcMassMultiphase();
    void CalcLumpedMassMultiphase();
    void CalcMassPSGLOBAL();
    void CalcLumpedMassPSGLOBAL();
    void AssembleTwoPhaseGravityRHS();
    void AssembleCapillaryPressureRHS();
    void AssembleTwoPhaseRHS();
    void AssembleDirectPcRHS();
    void AssembleVapourHeatCouplingRHS();
    void AssembleGasThermalExpansionRHS();
    void AssembleLatentHeatRHS();
    // Newton iteration of MULTI_PHASE_FLOW: the derivatives of the relative
    // permeabilities and of the gas storage added to `stiffness`.
    void NumericalDerivativesMultiphase();
    // TWO_PHASE_FLOW: `velocity` 0, its column 0 the Darcy velocity at the
    // element centre.
    void CalcCentreVelocity();

    // ---- TNEQ (kind 14) ------------------------------------------------------
    // Unknowns pressure, fluid temperature, solid temperature and vapour mass
    // fraction; block = row x 4 + column. The coefficients take the
    // theta-weighted (p, T_f, x) of the current point (kept in tneq_state)
    // and the solid density and reaction rate of the current Gauss point.
    double CalCoefMassTNEQ(int block);
    // Fills coefficient_tensor; only the diagonal blocks 0, 5, 10, 15 are
    // non-zero.
    void CalCoefLaplaceTNEQ(int block);
    double CalCoefAdvectionTNEQ(int block);
    // Solid-fluid heat exchange and the reaction's mass and heat exchange.
    double CalCoefContentTNEQ(int block);
    // Reaction and heat sources of the right-hand side (blocks 0 to 3).
    double CalCoefHeatSourceTNEQ(int block);
    void CalcMassTNEQ();
    void CalcAdvectionTNEQ();
    void CalcContentTNEQ();
    void AssembleTNEQSourceRHS();

    // ---- MULTI_COMPONENTIAL_FLOW (kind 13) -----------------------------------
    // Unknowns pressure, temperature and the fluid's components. The stores
    // mcf_mass, mcf_content and mcf_advection (entry (i, j): variable j in
    // equation i) and the per-unknown tensors mcf_laplace are filled at the
    // current point.
    void CalCoefMassMCF();
    void CalCoefContentMCF();
    void CalCoefAdvectionMCF();
    void CalCoefLaplaceMCF(int gauss_point_index);
    void CalcMassMCF();
    void CalcLumpedMassMCF();
    void CalcLaplaceMCF();
    void CalcAdvectionMCF();
    void CalcContentMCF();
    // Buoyancy of the flow equation.
    void AssembleMultiComponentGravityRHS();

    // ---- element matrices --------------------------------------------------
    void CalcMass();
    void CalcLumpedMass();
    void CalcLaplace();
    // Mass-transport content and storage matrices.
    void CalCoefContent();
    void CalCoefStorage();
    // Advection matrix of the transport kinds from the Gauss velocities.
    void CalcAdvection();
    // The MASS_TRANSPORT (kind 6) matrices of BuildTransportSystem in one
    // pass over the Gauss points: the mass matrix (none for a steady process;
    // the lumped one as CalcLumpedMass), the dispersion (Laplace), advection,
    // storage and content matrices, each as its own calculator gives it. The
    // coefficients that are values of the element (porosity, retardation,
    // phase content, decay, molecular diffusion) are evaluated once per
    // element; the dispersion tensor once per Gauss point. False, with
    // nothing computed, where a coefficient may vary over the element (a
    // porosity model other than 1, 11 and 13) or the pass does not hold the
    // case (SUPG, bubble velocities, a FLUID_MOMENTUM process, heat carried
    // by a multiphase gas, a phase other than 0 and 10 or missing
    // second-phase velocities): the calculators then run one by one.
    bool CalcMassTransportMatrices();
    // The mass (consistent or lumped; 0 when `steady`) and Laplace matrices
    // of the liquid and groundwater kinds in one pass over the Gauss points
    // of the kept geometry, where both coefficients are the same at every
    // point: set, with the arithmetic of CalcMass and CalcLaplace on zeroed
    // matrices (a linear simplex from its one point, UniformGaussPoints).
    // False (nothing done) for any other case: SUPG, an unconfined aquifer,
    // an untabulated rule, axisymmetry.
    bool CalcFlowMatrices(bool steady);
    // The Laplace matrix and, with `consistent_mass`, the mass matrix of
    // CalcFlowMatrices for a linear simplex, set.
    void SetUniformFlowMatrices(bool consistent_mass);
    // Flux-corrected transport pass of the transport kinds (from the mass,
    // Laplace, advection and storage matrices): the lumped mass and the
    // consistent mass pairs into the process's work objects, the low-order
    // matrix L + A + S into the global matrix, M_L / dt u_old into the
    // right-hand side. The consistent mass never enters the global matrix.
    void CalcFCTMatrices();
    // Richards flow with $DIFFUSION 1: the thermal vapour diffusion of the
    // coupled temperature into the right-hand side (mass and laplace serve
    // as work matrices; nothing without a coupled heat process).
    void CalcRichardsVapourMatrices();

    // ---- SUPG weighting (heat and mass transport) --------------------------
    // At Gauss point `gauss_point` (gradients evaluated): tau and the
    // streamline weights weights[j] = v . grad N_j of the element's nodes for
    // the velocity v (3 components). With $ELE_SUPG method 0 a warning, and
    // neither is written.
    void CalcSUPGWeightingFunction(const double* v, int gauss_point, double& tau, double* weights);
    // tau of method 1 (Langevin) or 2 (reciprocal sum); 0 for v = 0 and for
    // other methods.
    double CalcSUPGParameter(const double* v, int gauss_point);
    // The element's length: a line's length; the longest (length method 0 and
    // others), shortest (1) or mean (2) edge of a 2-D or 3-D element. Length
    // method 3 ends the run.
    double CalcSUPGCharacteristicLength(const double* v);

    // ---- Newton iteration of Richards flow ---------------------------------
    // Adds to `stiffness` the derivative of the Darcy flux by the pressure
    // through the relative permeability (forward differences of saturation
    // and relative permeability), weighted like the flow system.
    void NumericalDerivativesRichards();

    // ---- Gauss-point velocities and extrapolation --------------------------
    // Darcy velocity at every Gauss point into the element's record (TNEQ:
    // with the gas density of the point's state; a multi-componential
    // element takes CalcGaussVelocities).
    void CalcMultiphaseGaussVelocities();
    // MULTI_COMPONENTIAL_FLOW velocities: -K (grad p + rho g) with the
    // diagonal of the flow tensor.
    void CalcGaussVelocities();
    // Velocities delivered at the nodes by DuMux, for a `source` process
    // whose simulator is "DUMUX" (any other: "" and nothing changes): the
    // node values of slots[0..2] (x, y, z) interpolated to every Gauss point
    // of the bound element into its record, phase 0 into `velocity`, phase 1
    // into `velocity_phase2` (another phase ends the run). Returns the old
    // element means of the rows below the problem dimension, then the new
    // ones, each after "; ".
    std::string GaussPointVelocitiesFromDuMux(const int* slots, const CQVProcess* source,
                                              int phase);
    // TNEQ: the reaction of the reactive solid over the process's time step
    // at every Gauss point (new solid density and reaction rate into the
    // element's record); a step the solid-density stepper cannot take ends
    // the run. The reaction rates and solid densities extrapolated into
    // REACT_RATE_N and SOLID_DENSITY_N of `target`.
    void UpdateReactiveSystem();
    void ExtrapolateReactionRate(CQVProcess* target);
    void ExtrapolateVelocity(CQVProcess* target, int component);
    // ExtrapolateVelocity of components first .. first + count - 1 (within 0
    // to 2) in one pass over the element's nodes.
    void ExtrapolateVelocities(CQVProcess* target, int first, int count);
    void ExtrapolatePermeabilityPorosity();
    void ExtrapolateSaturation();

    // Clears the run-wide state of the scalar elements (the mass-balance
    // notice prints again): for a fresh model and for tests.
    static void ResetRunState();

    // ======== Fields ============================================================
    // process and deformation_process: see the kernel.
    CQVProcess* coupled_process = nullptr;  // heat, flow or partner; null when none
    // The deformation process's saved solution (accelerations and pressure
    // rate of the step start) for the element of a dynamic deformation-flow
    // process; set by that process.
    const std::vector<double>* saved_solution = nullptr;
    char process_letter = 'I';
    int process_kind = 0;
    bool newton_raphson = false;  // $NON_LINEAR_ITERATION type word NEWTON_RAPHSON
    bool dynamic = false;         // first type word holds "DYNAMIC"
    bool head_based = false;      // primary variable HEAD

    // Node-value slots of `process` (coupled and displacement slots: of the
    // partner); -1 unset, -2 a name the process lacks.
    int primary_slot_old = -1;
    int primary_slot_new = -1;
    int saturation_slot = -1;  // new level of SATURATION1
    int saturation2_slot_old = -1;
    int saturation2_slot_new = -1;
    int pressure2_slot_old = -1;
    int pressure2_slot_new = -1;
    int temperature_slot_old = -1;
    int temperature_slot_new = -1;
    int temperature2_slot_old = -1;
    int temperature2_slot_new = -1;
    int concentration_slot_old = -1;
    int concentration_slot_new = -1;
    int pressure_slot = -1;  // PRESSURE1 of a dynamic liquid process
    int velocity_slots[3] = {-1, -1, -1};
    int velocity_dm_slots[3] = {-1, -1, -1};
    // MULTI_COMPONENTIAL_FLOW: old slots of every primary variable, then the
    // new ones.
    std::vector<int> variable_slots;
    int coupled_slot_old = -1;
    int coupled_slot_new = -1;
    int displacement_slots_old[3] = {-1, -1, -1};
    int displacement_slots_new[3] = {-1, -1, -1};

    // Materials of the element's material group (not owned).
    CSolidProperties* solid = nullptr;
    CFluidProperties* fluid = nullptr;  // the liquid
    CFluidProperties* gas = nullptr;
    CMediumProperties* medium = nullptr;
    CMediumProperties* medium_other = nullptr;  // the other continuum

    // Local matrices: the element's own, or borrowed from the element's
    // CElementMatrixSet. N x N after SizeElementMatrices (row stride N).
    Math_Group::Matrix* mass = nullptr;
    Math_Group::Matrix* mass_multi = nullptr;  // kinds 11 to 14
    Math_Group::Matrix* laplace = nullptr;
    Math_Group::Matrix* advection = nullptr;
    Math_Group::Matrix* storage = nullptr;
    Math_Group::Matrix* content = nullptr;
    Math_Group::Matrix* coupling_matrix = nullptr;
    Math_Group::Matrix* rhs = nullptr;  // column vector
    Math_Group::Matrix* stiffness = nullptr;
    Math_Group::Matrix* aux_matrix = nullptr;
    Math_Group::Matrix* aux_matrix1 = nullptr;
    Math_Group::DiagonalMatrix* fct_lumped_mass = nullptr;
    // First row of rhs this element fills (coupling mode 41 only).
    int rhs_offset = 0;
    // Right-hand side of the equation system being assembled.
    double* eqs_rhs = nullptr;

    // Node buffers (entry i: local node i; block b of n from b n).
    double nodal_rhs[kElementBufferSize] = {};
    double nodal_old[kElementBufferSize] = {};
    double nodal_new[kElementBufferSize] = {};
    double coupled_old[kElementBufferSize] = {};
    double coupled_new[kElementBufferSize] = {};
    // Second unknown of a coupled multiphase process (slot + 2).
    double coupled2_old[kElementBufferSize] = {};
    double coupled2_new[kElementBufferSize] = {};
    // New level of the second unknown (kind 11), of SATURATION1 (kind 4),
    // of SATURATION2 (kind 12), of the continua pressures (dual Richards).
    double second_new[kElementBufferSize] = {};
    double saturation_values[kElementBufferSize] = {};
    double continuum_pressure0[kElementBufferSize] = {};
    double continuum_pressure1[kElementBufferSize] = {};
    // TNEQ: TEMPERATURE1, TEMPERATURE2, CONCENTRATION1 at both levels.
    double temperature_old[kElementBufferSize] = {};
    double temperature_new[kElementBufferSize] = {};
    double temperature2_old[kElementBufferSize] = {};
    double temperature2_new[kElementBufferSize] = {};
    double concentration_old[kElementBufferSize] = {};
    double concentration_new[kElementBufferSize] = {};
    // d x d tensor of the last coefficient function (row-major).
    double coefficient_tensor[9] = {};
    // Streamline weights of the current Gauss point (SUPG).
    double supg_weights[8] = {};
    // The two direction matrices of an overland element.
    double overland_work[2][16] = {};

    // Values of the current Gauss point kept for the later coefficient calls
    // of the same point.
    double point_temperature = 0.0;  // kelvin where a relation adds 273.15
    double point_pressure = 0.0;     // the primary (or capillary) pressure
    double point_gas_pressure = 0.0;
    double point_saturation = 1.0;  // Sw
    double point_liquid_density = 0.0;
    double point_porosity = 0.0;
    double point_saturation_derivative = 0.0;  // dSw/dpc
    double point_vapour_density = 0.0;
    double point_vapour_pressure = 0.0;
    double point_dry_gas_density = 0.0;
    double point_gas_density = 0.0;        // gas mixture (dry gas and vapour)
    double point_gas_molar_factor = 0.0;   // X of the vapour diffusion
    double point_vapour_diffusion = 0.0;   // D_v
    double point_vapour_density_derivative = 0.0;  // G of the vapour heat coupling
    // TNEQ: theta-weighted pressure, fluid temperature and vapour mass
    // fraction of the current point (the fluid functions' arguments).
    double tneq_state[3] = {};

    // MULTI_COMPONENTIAL_FLOW coefficient stores, row stride kMaxMCFUnknowns.
    static constexpr int kMaxMCFUnknowns = 6;
    double mcf_mass[kMaxMCFUnknowns * kMaxMCFUnknowns] = {};
    double mcf_content[kMaxMCFUnknowns * kMaxMCFUnknowns] = {};
    double mcf_advection[kMaxMCFUnknowns * kMaxMCFUnknowns] = {};
    // Tensor (problem_dimension^2, row-major) of each unknown's Laplace block.
    double mcf_laplace[kMaxMCFUnknowns][9] = {};

private:
    // Letter, kind and the slot lookups of the constructor.
    void ConfigureKind();
    void AllocateMatrices();
    // The public matrix pointers to the element's own matrices.
    void UseOwnMatrices();
    // The record of the bound element (index `offset` + element_index);
    // a missing record ends the run naming `where`.
    CElementGaussValues& GaussRecord(long offset, const char* where) const;
    // The variable a slot stands for when the process lacks it.
    [[noreturn]] void MissingVariable(const CQVProcess* owner, const std::string& name,
                                      const char* where) const;
    // Resolves the fluids of SelectMaterials when the registries changed.
    void ResolveFluids();
    // The MASS_TRANSPORT process's component (resolved once per registry).
    CompProperties& Component();
    // Permeability tensor of the element's medium in coefficient_tensor
    // (problem_dimension^2), rotated into the element frame where the
    // medium is lower-dimensional. Where the medium's tensor is fixed over
    // the element (MediumPermeabilityFixed), it is evaluated once per
    // binding and medium and kept for the element's other Gauss points and
    // matrices; where it is the same in every element
    // (MediumPermeabilityUniform), once per medium in an assembly.
    void ElementPermeability(bool rotate);
    void EvaluateElementPermeability(bool rotate);
    // The FLUID_MOMENTUM process of the advection and its element velocity
    // slots, found again only when the registry changed (null without one).
    CQVProcess* MomentumProcess(const char* where);
    // Element means of SATURATION1 of the flow process (new, old level),
    // formed once per prepared element.
    double FlowSaturationMean(int level_offset);
    // Phase content of the mass-transport kinds (saturation, or its
    // complement for phase 10, times porosity) at theta.
    double PhaseContent(double porosity, bool content_form);
    // The mass-transport coefficients of CalCoefContent (the change of the
    // phase content over the step) and CalCoefStorage (phase content times
    // decay rate times retardation) at the porosity.
    double ContentChangeCoefficient(double porosity);
    double StorageCoefficient(double porosity, CompProperties& component);
    // Interpolated coupled value at the current point, `fallback` without a
    // coupled process.
    double CoupledNewAt(double fallback) const;
    double CoupledOldAt(double fallback) const;
    // The coefficients of the bound element that are the same at every Gauss
    // point (UniformGaussPoints, and every relation they evaluate a constant
    // or a value of the element): the Laplace tensor of the liquid and
    // groundwater kinds, their mass coefficient, and the fluid density of the
    // buoyancy and velocity terms. Such a coefficient is evaluated once, at
    // the last Gauss point (the state a loop over the points leaves), and
    // integrated with the rule's sums.
    bool UniformLaplaceCoefficient() const;
    bool UniformMassCoefficient() const;
    // The same coefficients where they are the same at every Gauss point
    // whatever the element's geometry.
    bool ElementLaplaceCoefficient() const;
    bool ElementMassCoefficient() const;
    // The groundwater Laplace matrix of a 2-D unconfined aquifer: weighted by
    // the saturated thickness at each point.
    bool UnconfinedLaplace() const;
    bool UniformFluidDensity() const;
    // The right-hand-side shifts of the flow kinds' (at most two) blocks:
    // past the deformation unknowns of a monolithic coupling, the first in
    // the continuum's block.
    void FlowRHSShifts(int* shifts) const;
    // Right-hand side of `blocks` blocks of n entries added (sign +1) or
    // subtracted (-1) at the per-block shifts.
    void AddRHS(const int* shifts, int blocks, double sign);
    // The element-matrix file of the process, or null.
    std::ostream* MatrixFile() const;
    // The time-step size of the process's time record (fatal without one).
    double ProcessStepSize(const char* where) const;
    // The effective depths of the medium's storage kind (channel or rill).
    void OverlandDepths(const double* head, const double* head_old, double* depth,
                        double* depth_old) const;
    // The mass matrix of the element's kind (mass, or mass_multi).
    Math_Group::Matrix* VelocityMass() const { return mass != nullptr ? mass : mass_multi; }
    // The flow process whose head or pressure the velocity projection takes,
    // and the kind of its element (the processes of the projection are found
    // again when the registry changed).
    CQVProcess& VelocityFlowProcess(int& kind);
    // g rho, or 1 without gravity or for a head-based element.
    double GravityDensity(double density) const;
    // Adds node_values / (connected elements of the node) to `slot` of
    // `target` at the linear nodes; `cap` limits the sums to 1.
    void AddToNodeValues(CQVProcess& target, int slot, const double* node_values, bool cap);
    // The same for `count` (at most 3) slots and their node values at once.
    void AddToNodeValues(CQVProcess& target, const int* slots,
                         const double (*node_values)[kMaxElementNodes], int count, bool cap);

    // TNEQ: the theta-weighted (p, T_f, x) into tneq_state, the density of
    // the fluid there; all 16 blocks of one coefficient kind at once.
    double TNEQPointState();
    void TNEQMassBlocks(double* c);
    void TNEQAdvectionBlocks(double* c);
    void TNEQContentBlocks(double* c);
    void TNEQHeatSourceBlocks(double* c);
    // The TNEQ values of the element's record, the element's solid (fatal
    // without them).
    CElementGaussValues& TNEQRecord(const char* where) const;
    CSolidProperties& TNEQSolid(const char* where) const;
    // Component 0 (the inert gas) or 1 (the reacting gas) of the registry,
    // resolved once per registry change (fatal when missing).
    CompProperties& TNEQComponent(int number);
    // Volume of the lumped mass matrices: the sum of the Gauss weights of an
    // axisymmetric element, else the mesh element's volume (times its area
    // factor with `area_factor` for 1-D and 2-D elements).
    double LumpedVolume(bool area_factor);
    // MULTI_COMPONENTIAL_FLOW: the unknowns' new-level values at the current
    // point; their count.
    int MCFPointValues(double* values) const;

    // Two-phase pair: SATURATION2 at the current point (the partner's for
    // process 0, the process's own for process 1), and fluid `phase` of the
    // registry (fatal without it).
    double TwoPhaseSaturation2() const;
    CFluidProperties& PhaseFluid(int phase) const;
    // The SATURATION2 that the mobility of phase `phase` of the pair takes:
    // fully upwinded ($ELE_UPWINDING parameter 1) the value at the phase's
    // upstream node, else TwoPhaseSaturation2.
    double TwoPhaseMobilitySaturation2(int phase);
    // The gas of the multiphase kinds (fatal without the fluid named GAS).
    CFluidProperties& Gas(const char* where) const;
    // The grain bulk modulus of `s`, derived from its Young's modulus and
    // Poisson's ratio and kept in the solid while it is still 0.
    static double GrainBulkModulus(CSolidProperties& s);
    // Multiphase kind at the current point: pc, pg, Sw and the gas-side
    // values (liquid, vapour, dry-gas and mixture densities, vapour pressure,
    // porosity, and with vapour its diffusion and molar factor) into the
    // point cache.
    void MultiphasePointState(bool vapour);
    // The 2 x 2 block mass matrix of `coefficient` (block = a x 2 + b),
    // consistent or lumped on each block's diagonal.
    void CalcTwoUnknownMass(double (CFiniteElementStd::*coefficient)(int), bool lumped,
                            bool area_factor);
    // The node pressures of the phase velocities of kinds 3, 11 and 12: p1
    // of the first phase (the second phase of a pair's saturation process),
    // p2 of the second phase (kinds 11 and 12).
    void PhaseVelocityPressures(double* p1, double* p2);
    // The Gauss record of the phase velocities (a pair's saturation process
    // keeps them in the second set of records).
    CElementGaussValues& PhaseGaussRecord(const char* where);
    // The density of the body force of the first velocity.
    double FirstPhaseDensity();
    // CalcMultiphaseGaussVelocities of kinds 3, 11 and 12.
    void CalcPhaseGaussVelocities();
    // Coefficients of kind 3 (CalCoefMass, CalCoefLaplace).
    double CalCoefMassTwoPhase();
    void CalCoefLaplaceTwoPhaseKind(bool velocity_mode);
    // CalcMass of kind 3: consistent, upwinded with $ELE_UPWINDING.
    void CalcUpwindedTwoPhaseMass();
    // laplace v (one block) into the process's own right-hand side.
    void AddToOwnRHS(const double* v);
    // velocity_work_ into the record's first-phase velocities, and their
    // dump; the element-matrix file when it is written, else null.
    std::ostream* StoreFirstPhaseVelocities(CElementGaussValues& record);

    // Own matrices (the public pointers point here unless borrowed).
    std::unique_ptr<Math_Group::Matrix> own_mass_;
    std::unique_ptr<Math_Group::Matrix> own_mass_multi_;
    std::unique_ptr<Math_Group::Matrix> own_laplace_;
    std::unique_ptr<Math_Group::Matrix> own_advection_;
    std::unique_ptr<Math_Group::Matrix> own_storage_;
    std::unique_ptr<Math_Group::Matrix> own_content_;
    std::unique_ptr<Math_Group::Matrix> own_coupling_;
    std::unique_ptr<Math_Group::Matrix> own_rhs_;
    std::unique_ptr<Math_Group::Matrix> own_stiffness_;
    std::unique_ptr<Math_Group::Matrix> own_aux_;
    std::unique_ptr<Math_Group::Matrix> own_aux1_;
    std::unique_ptr<Math_Group::DiagonalMatrix> own_fct_lumped_mass_;

    // Name of the primary variable behind primary_slot_old (messages).
    std::string primary_name_;
    // Slots written by the extrapolations (new levels; -2 absent).
    int velocity_write_slots_[3] = {-2, -2, -2};
    int velocity2_write_slots_[3] = {-2, -2, -2};
    int permeability_write_slots_[3] = {-2, -2, -2};
    int porosity_write_slot_ = -2;
    // Pressures and saturations of the saturation extrapolation (new levels).
    int pressure1_new_slot_ = -2;
    int pressure2_new_slot_ = -2;
    int saturation1_write_slot_ = -2;
    int saturation2_write_slot_ = -2;
    // Slots of the upwind potential (PRESSURE1 new, PRESSURE_CAP).
    int upwind_pressure_slot_ = -2;
    int upwind_capillary_slot_ = -2;
    // SOLID_DENSITY and REACT_RATE element-value slots (old levels).
    int solid_density_element_slot_ = -2;
    int reaction_rate_element_slot_ = -2;
    bool reaction_slots_resolved_ = false;
    // Fluids chosen by SelectMaterials and the registry sizes they hold for.
    CFluidProperties* selected_fluid_ = nullptr;
    CFluidProperties* selected_gas_ = nullptr;
    std::size_t fluids_for_fluid_count_ = static_cast<std::size_t>(-1);
    std::size_t fluids_for_process_count_ = static_cast<std::size_t>(-1);
    // Components 0 and 1 of a TNEQ process and the registry size they hold
    // for.
    CompProperties* tneq_components_[2] = {nullptr, nullptr};
    std::size_t tneq_components_for_count_ = static_cast<std::size_t>(-1);
    // Component of the MASS_TRANSPORT process.
    CompProperties* component_ = nullptr;
    std::size_t component_for_count_ = static_cast<std::size_t>(-1);
    // FLUID_MOMENTUM process and its element velocity slots (new levels).
    CQVProcess* momentum_process_ = nullptr;
    int momentum_slots_[3] = {-2, -2, -2};
    std::size_t momentum_for_count_ = static_cast<std::size_t>(-1);
    // The flow process of the velocity projection and its element kind, the
    // FLUID_MOMENTUM process whose system takes the projection, and whether
    // a GROUNDWATER_FLOW process exists (no buoyancy part then).
    CQVProcess* velocity_flow_process_ = nullptr;
    int velocity_flow_kind_ = 0;
    int velocity_flow_slot_ = -1;  // new level of its HEAD or PRESSURE1
    CQVProcess* velocity_target_process_ = nullptr;
    bool velocity_groundwater_ = false;
    std::size_t velocity_flow_for_count_ = static_cast<std::size_t>(-1);
    // Element means of the flow saturation of the prepared element.
    double flow_saturation_[2] = {1.0, 1.0};
    bool flow_saturation_valid_[2] = {false, false};
    // The kind of a process with more than one primary variable (R).
    bool two_continua_ = false;
    // Velocity work matrix (3 x columns) of the Gauss-point velocities.
    double velocity_work_[3 * kMaxGaussColumns] = {};
    // The kept permeability tensor of ElementPermeability: the binding,
    // medium and rotation it was evaluated for (binding 0: none kept).
    unsigned long long permeability_binding_ = 0;
    const CMediumProperties* permeability_medium_ = nullptr;
    bool permeability_rotated_ = false;
    double kept_permeability_[9] = {};
    // What the own matrices were last sized for and are in use with
    // (SizeElementMatrices; process null: nothing).
    struct SizedFor
    {
        const CQVProcess* process = nullptr;
        int nodes = 0;
        int nodes_hq = 0;
        int size = 0;
    };
    SizedFor sized_for_;
    // The open assembly (0: none; BeginAssembly) and the one the kept
    // permeability serves every element of (0: only its binding).
    unsigned long long open_assembly_ = 0;
    unsigned long long last_assembly_ = 0;
    unsigned long long permeability_assembly_ = 0;
};

// Opens an assembly of `element` for its lifetime (BeginAssembly, EndAssembly).
class AssemblyScope
{
public:
    explicit AssemblyScope(CFiniteElementStd& element) : element_(element)
    {
        element_.BeginAssembly();
    }
    ~AssemblyScope() { element_.EndAssembly(); }
    AssemblyScope(const AssemblyScope&) = delete;
    AssemblyScope& operator=(const AssemblyScope&) = delete;

private:
    CFiniteElementStd& element_;
};
}  // namespace FiniteElement
