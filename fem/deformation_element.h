#pragma once
// FiniteElement::CFiniteElementVec: the element of the deformation process.
// One object serves all elements of the process: LoadMeshElement binds it to
// a mesh element (its quadratic nodes carry the displacements, its corner
// nodes the pore pressures and temperatures), then
//
//   element.AssembleElement(0);   // stiffness, right-hand side, coupling
//   element.AssembleElement(1);   // stress update after convergence
//
// Assembly integrates the stress state over the Gauss points (the solid's
// constitutive model at each point), adds the element stiffness through
// MXInc and subtracts the element right-hand side (internal force, body
// force, pore-pressure coupling, inertia) from the global right-hand side.
// The stress update stores the new stresses in the element's
// CElementGaussStress record and the strain increments at the nodes.
//
// Conventions: stresses and strains hold 4 components in two dimensions
// (xx, yy, zz, xy; axisymmetric: radial, hoop, axial, shear) and 6 in three
// (xx, yy, zz, xy, xz, yz); stresses are tension positive, shear strains
// engineering shears. Unknown k of quadratic node i is row i + k n of the
// element matrices (n quadratic nodes).
//
// Flow coupling kinds (from the first flow process of process_registry):
// -1 none; 0 liquid flow (code 1 or 41); 10 groundwater (code 1 or 41, type
// GROUNDWATER_FLOW); 1 Richards (14, 22); 2 multiphase (42, 1212).
//
// Failures: an element with more than 20 quadratic nodes or more than 60
// displacement unknowns, a solid whose plasticity model has no stress
// integration in this build, and a missing variable of the coupling end the
// run (message, exit code 1).

#include <memory>
#include <vector>

#include "fem/element.h"

class CElementGaussStress;
class CFluidProperties;
class CMediumProperties;
class CQVProcess;
class CSolidProperties;

namespace Math_Group
{
class Matrix;
}

namespace FiniteElement
{
// Displacement unknowns of the largest element (20 nodes, 3 components).
constexpr int kMaxDisplacementUnknowns = 60;
// Stress components in three dimensions.
constexpr int kMaxStressComponents = 6;

// The in-plane principal stresses s1 >= s2 of (sxx, syy, sxy), s3 = szz,
// and the angle of the s1 direction from the x axis. For sxx = syy the
// values are (sxx + syy)/2 +- |sxy| and the angle pi/4 times the sign of
// sxy (0 without shear).
struct InPlanePrincipal
{
    double s1 = 0.0;
    double s2 = 0.0;
    double s3 = 0.0;
    double angle = 0.0;
};
InPlanePrincipal InPlanePrincipalStresses(double sxx, double syy, double szz, double sxy);

// The sliding iteration of an element crossed by a discontinuity. The
// discontinuity slides by delta from its stored sliding d0: the jump is z =
// (g |delta|, delta) (opening, sliding); the traction on it is r = (t_trial
// - Hd z) / area, its limit q + h |delta|. A trial traction within the limit
// (|r_t| + g r_n - q < kSlidingTolerance at delta = 0) leaves it stuck;
// otherwise it slides in the direction of the trial shear traction until
// the limit holds to kSlidingTolerance.
constexpr int kMaxSlidingIterations = 100;
constexpr double kSlidingTolerance = 1e-4;
struct SlidingResult
{
    bool sliding = false;
    bool converged = true;
    int iterations = 0;
    double jump = 0.0;      // d = d0 + delta
    double strength = 0.0;  // q + h |delta|
    double residual = 0.0;  // the limit's last residual
    // u = dz/d delta and K = h + u^T Hd u / area (sliding only).
    double direction[2] = {0.0, 0.0};
    double stiffness = 0.0;
};
SlidingResult SlidingIteration(const double* t_trial, const double (*hd)[2], double area, double g,
                               double h, double q, double d0);

class CFiniteElementVec : public CElement
{
public:
    // Configures the element for the deformation process `owner`: its
    // slots, the flow and heat coupling, the dynamic parameters and the
    // matrices. A negative code marks an axisymmetric mesh; `order` is 2.
    CFiniteElementVec(CQVProcess* owner, int coordinate_system_code, int order);
    ~CFiniteElementVec() override;

    // ---- per element ------------------------------------------------------
    // The bound element (LoadMeshElement, and for a sub-domain `domain` and
    // `domain_node_indices`): update 0 assembles the element into the
    // global system, update 1 integrates the stresses into its record.
    void AssembleElement(int update);
    // Solid, fluid and medium of the element's material group.
    void SelectMaterials();
    // The matrices' shapes for the bound element, or its cached matrices
    // ($MEMORY_TYPE).
    void SizeElementMatrices();

    // ---- kinematics ---------------------------------------------------------
    // B of quadratic node i at the current point (quadratic functions and
    // global gradients evaluated) into b_matrices[i].
    void BuildBMatrix(int node);
    // strain_increment = sum of B_i u_i over the quadratic nodes (0 for an
    // excavated element).
    void ComputeStrainIncrement();
    // sqrt(2/3 (e0^2 + e1^2 + e2^2 + 1/2 sum of the shear e^2)) of the node
    // strains (STRAIN_*) interpolated at the current point.
    double EquivalentStrain();

    // ---- strong discontinuity (x-y plane) -------------------------------------
    // Where the line through `entry` (x, y, z) with the normal of the bound
    // element's first discontinuity angle leaves the element: the exit face,
    // its point in `exit`. Faces parallel to the line and the entry face are
    // skipped; the exit is the face whose intersection lies on it (the
    // triangles of the point with the other faces fill the element), else
    // the last face when it was neither, else -1.
    int DiscontinuityCrossingFace(int entry_face, const double* entry, double* exit) const;
    // The localisation test of `element` (it binds the element's record and
    // solid; the element need not be loaded): false when the mean plastic
    // strain (P1) of its Gauss points is not positive or the record has
    // localised already. Otherwise the Drucker-Prager bifurcation test of
    // the element-average stress; on localisation the record keeps the two
    // candidate normal angles and is marked localised. Before the first
    // seeding (`discontinuity_seeded` false) the candidate whose band
    // direction sees a tensile deviatoric normal stress goes first.
    bool CheckLocalization(MeshLib::CElem& element, bool discontinuity_seeded);
    // The Gauss loop of an element crossed by a discontinuity, in place of
    // AssembleContinuum: one sliding variable with dilatant opening and a
    // softening traction limit, statically condensed into the stiffness.
    // Update 1 stores the stresses, the strains, the sliding and the limit.
    // A sliding iteration that does not converge in kMaxSlidingIterations
    // ends the run naming the element (exit code 1).
    void AssembleEnhancedStrain(int update);
    // The side of every quadratic node: positive when (x - M) . n > 0, M the
    // midpoint of the discontinuity segment, n the normal in use.
    void DiscontinuitySide();
    // Ge at the current point (global quadratic gradients evaluated): the
    // strain of a unit normal opening (column 0) and a unit sliding
    // (column 1), from the gradient sum of the positive-side nodes.
    void EnhancedStrainMatrix();
    // P of the normal in use: P sigma = (normal, tangential traction).
    void TractionMatrix();

    // ---- integration --------------------------------------------------------
    // The Gauss loop of the solid's constitutive model.
    void AssembleContinuum(int update);
    // One Gauss point's internal force, stiffness (with `tangent`), coupling
    // matrices and body force, weight w.
    void GaussPointContribution(double w, const Math_Group::Matrix& tangent);
    // w B^T T B of the current point into the stiffness (T row-major, ns x
    // ns): the general product of a plane or axisymmetric element, and the
    // three-dimensional one over the non-zero entries of B (half of it when
    // T is symmetric).
    void AddPlaneStiffness(double w, const double* t);
    void AddSolidStiffness(double w, const double* t);
    double MixtureDensity();
    // The step size of the process's time record, else the time loop's.
    double StepSize() const;
    void AssembleMassMatrix();

    // ---- global system ------------------------------------------------------
    void AssembleGlobalStiffness();
    // Block f M of the pressure variable `pressure_block` (0 first pressure,
    // 1 second) beside the displacement equations.
    void AssembleCouplingBlock(const Math_Group::Matrix& coupling, double factor,
                               int pressure_block);
    // Subtracts the element right-hand side, with the pore-pressure coupling
    // and the inertia term, from the global right-hand side.
    void AssembleGlobalRHS();

    // ---- stresses and strains at the nodes ----------------------------------
    // Adds the element's extrapolated stresses (and STRAIN_PLS) to its
    // corner nodes, each divided by the node's element count.
    void ExtrapolateStressStrain();
    // The strain increment of Gauss point g into the strain work arrays.
    void StoreGaussPointStrain(int g);
    // Adds the extrapolated strain increments to the node strains.
    void UpdateNodalStrains();

    // ======== Fields ============================================================
    // process and deformation_process (both the owner): see the kernel.
    CQVProcess* flow_process = nullptr;  // first flow process, or null
    CQVProcess* heat_process = nullptr;  // first HEAT_TRANSPORT process, or null
    // The process's saved solution (accelerations and pressure rate at the
    // start of a dynamic step); set by the process.
    const std::vector<double>* saved_solution = nullptr;

    int stress_components = 4;  // ns
    int flow_kind = -1;
    bool heat_coupled = false;
    bool dynamic = false;
    // Newmark parameters of "$DYNAMIC_DAMPING" (1.0 for a static element).
    double beta1 = 1.0;
    double beta2 = 1.0;
    // Set on the first Newton iteration of a step, kept in the later ones.
    bool excavated = false;

    // Node-value slots of the process (old levels; the new level is + 1):
    // displacements, or accelerations and velocities of a dynamic element;
    // stresses and strains by component (axisymmetric: the hoop component 1
    // in STRESS_ZZ and STRAIN_ZZ, the axial component 2 in STRESS_YY and
    // STRAIN_YY); STRAIN_PLS.
    int displacement_slots[3] = {-1, -1, -1};
    int velocity_slots[3] = {-1, -1, -1};
    int stress_slots[kMaxStressComponents] = {-1, -1, -1, -1, -1, -1};
    int strain_slots[kMaxStressComponents] = {-1, -1, -1, -1, -1, -1};
    int plastic_strain_slot = -1;
    // Slots of the flow and heat processes (first slots of the names).
    int pressure_slot = -1;           // PRESSURE1 (HEAD for kind 10)
    int pressure_rate_slot = -1;      // PRESSURE_RATE1 of a dynamic liquid coupling
    int pressure2_slot = -1;          // PRESSURE2 (kind 2)
    int saturation_slot = -1;         // SATURATION1
    int initial_pressure_slot = -1;   // PRESSURE1_Ini
    int initial_pressure2_slot = -1;  // PRESSURE2_Ini
    int temperature_slot = -1;        // TEMPERATURE1

    // Materials of the bound element (not owned).
    CSolidProperties* solid = nullptr;
    CFluidProperties* fluid = nullptr;
    CFluidProperties* gas = nullptr;
    CMediumProperties* medium = nullptr;
    CElementGaussStress* record = nullptr;

    // Elasticity and tangent (ns x ns).
    std::unique_ptr<Math_Group::Matrix> elasticity;
    std::unique_ptr<Math_Group::Matrix> tangent;
    // Element matrices: the own ones or the bound element's cached ones.
    // Unknowns d n (d the dimension, n quadratic nodes), m corner nodes.
    Math_Group::Matrix* stiffness = nullptr;            // d n x d n
    Math_Group::Matrix* rhs = nullptr;                  // d n x 1 (rows beyond d n unused)
    Math_Group::Matrix* coupling = nullptr;             // C, d n x m; null without flow
    Math_Group::Matrix* coupling_saturation = nullptr;  // C_S (kind 2)
    Math_Group::Matrix* coupling_jacobi = nullptr;      // C_J (kind 2, Newton, code 42)
    Math_Group::Matrix* mass = nullptr;                 // n x n (dynamic)
    // B of every quadratic node at the current point, B_i(c, k) at
    // b_matrices[i][c * 3 + k].
    double b_matrices[kMaxElementNodes][kMaxStressComponents * 3] = {};
    // Vectors of the current Gauss point.
    double stress[kMaxStressComponents] = {};            // sigma*
    double strain_increment[kMaxStressComponents] = {};  // delta epsilon
    double extra_strain[kMaxStressComponents] = {};      // thermal, swelling, creep
    double initial_stress[kMaxStressComponents] = {};    // sigma0 of the record
    // Dynamic vector (inertia of the acceleration increments, d n).
    double dynamic_vector[kMaxDisplacementUnknowns] = {};

    // Nodal arrays of the bound element.
    double displacement_increments[3][kMaxElementNodes] = {};
    double temperature_new[kMaxElementNodes] = {};
    double temperature_change[kMaxElementNodes] = {};
    double saturation_new[kMaxElementNodes] = {};
    double saturation_old[kMaxElementNodes] = {};
    double pressure1_new[kMaxElementNodes] = {};
    double pressure2_new[kMaxElementNodes] = {};
    double suction_old[kMaxElementNodes] = {};
    double suction_change[kMaxElementNodes] = {};
    double element_counts[kMaxElementNodes] = {};  // elements sharing a corner node
    // Saturation of the last Gauss point (1, or the interpolated new
    // SATURATION1 for flow kinds 1 and 2).
    double point_saturation = 1.0;
    // Right-hand side of the equation system being assembled.
    double* eqs_rhs = nullptr;

    // Strong discontinuity of the bound element (x-y plane): the normal in
    // use n = (cos theta, sin theta), the node sides (DiscontinuitySide),
    // Ge (4 x 2, EnhancedStrainMatrix) and P (2 x 4, TractionMatrix), both
    // in the 2-D component order xx, yy, zz, xy.
    double discontinuity_normal[2] = {1.0, 0.0};
    bool positive_side[kMaxElementNodes] = {};
    double enhanced_strain[4][2] = {};
    double traction_matrix[2][4] = {};

private:
    void ConfigureFlowCoupling();
    // The displacement increments of the quadratic nodes (AssembleElement
    // step 5).
    void GatherDisplacementIncrements();
    // The excavated flag of AssembleElement (first Newton iteration only).
    void DecideExcavation();
    // Whether `element` counts as excavated for the release of its loads.
    bool ExcavatedForLoads(const MeshLib::CElem& element) const;
    // The coupling matrices' terms of one Gauss point.
    void AddCouplingTerms(double w);
    // The nodal pressures of the coupling load into `pressures` (kinds other
    // than 2) or the load itself into `force` (kind 2).
    void CouplingLoad(double* pressures, double* force, const bool* marked);
    // Element matrices into the process's element-matrix file.
    void WriteElementMatrices() const;

    std::unique_ptr<Math_Group::Matrix> own_stiffness_;
    std::unique_ptr<Math_Group::Matrix> own_rhs_;
    std::unique_ptr<Math_Group::Matrix> own_coupling_;
    std::unique_ptr<Math_Group::Matrix> own_coupling_saturation_;
    std::unique_ptr<Math_Group::Matrix> own_coupling_jacobi_;
    std::unique_ptr<Math_Group::Matrix> own_mass_;
    // The strain increments of the stress-update pass by component, at the
    // Gauss points.
    double strain_work_[kMaxStressComponents][kMaxGaussPoints] = {};
    // The Gauss loop uses the tangent at this point (the model selected it).
    bool use_tangent_ = false;
};
}  // namespace FiniteElement
