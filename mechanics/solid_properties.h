#pragma once
// Solids of "<base>.msp": one CSolidProperties per material group holds the
// solid phase's density, thermal expansion, heat capacity and conductivity,
// elasticity, creep, plasticity, swelling, excavation and reactive-system
// data.
//
// Lifecycle: MSPRead fills solid_registry while the model is read (after
// ".tim", before ".mmp"); the position of a solid is the material group it
// serves. Media, scalar and deformation elements and the TNEQ process look
// their solid up by material group (MSPGetForGroup refuses a group without
// a solid) and evaluate it; MSPDelete empties the registry at shutdown.
//
// Tables: a "table" is a Math_Group::Matrix of n rows (argument, value) with
// ascending arguments; a "column" a matrix of one column. The solid owns
// every matrix and array it points to. Stress and strain vectors hold 4
// components in two dimensions (xx, yy, zz, xy) and 6 in three (xx, yy, zz,
// xy, xz, yz). Single-threaded: the computed moduli and the fetched element
// values describe the last element or Gauss point evaluated.

#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "materials/material_process_access.h"
#include "math/dense_matrix.h"

class CElementGaussStress;
struct MicroStructureState;
struct SingleYieldSurfaceStep;
struct YieldSurfacePoint;
namespace FiniteElement
{
class CElement;
}

// Reactive systems of the TNEQ solid (GetReactiveSystem).
enum SolidReactiveSystem
{
    kNoReactiveSystem = 0,
    kInert = 1,
    kSinusoidal = 2,
    kCaOH2 = 3,
    kMn3O4 = 4,
};

// Entries of the element-value arrays of a solid.
constexpr int kSolidElementValueSlots = 10;

class CSolidProperties
{
public:
    CSolidProperties();
    ~CSolidProperties();
    CSolidProperties(const CSolidProperties&) = delete;
    CSolidProperties& operator=(const CSolidProperties&) = delete;

    // Reads the keyword lines of one "#SOLID_PROPERTIES" block from the line
    // after its header; returns the position of the line that ended it (the
    // first line containing "#"), or of the end of input. Values are read
    // strictly (trx::ValueLine).
    std::streampos Read(std::istream& in);

    // Density: mode 0 the table at x, mode 1 the constant, otherwise 0.
    double Density(double x) const;
    int GetReactiveSystem() const { return reactive_system; }
    // Reactive density bounds, reaction enthalpy and entropy of the named
    // system ("CaOH2", "Mn3O4"); any other name leaves them.
    void SetReactiveSystemConstants();
    // Shapes of the single-yield-surface work matrices for the dimension
    // (2, or 3 for anything else), within their allocation.
    void SizePlasticityMatrices(int dimension);

    // Elasticity (mechanics/solid_elasticity.cpp). Vectors and matrices in
    // the component order above; shear strains are engineering shears, so
    // an isotropic matrix holds G on its shear diagonal.
    // E by the Young's-modulus type (0 table at 0, 1 constant, otherwise 0),
    // scaled by the time curves of mode 1, and lambda, G, K.
    void CalcLameConstants();
    // Type 2 at the equivalent strain x of a Gauss point: E = E0/(a x^b + 1)
    // with the entries E0, a, b of youngs_modulus_data, and lambda, G, K
    // with poisson_ratio (no time curves).
    void StressDependentYoungsModulus(double x);
    // D (4 x 4 for dimension 2, 6 x 6 for 3) from lambda and G: lambda + 2G
    // on the normal diagonal, lambda between normal components, G on the
    // shear diagonal, zero elsewhere.
    void IsotropicElasticityMatrix(int dimension, Math_Group::Matrix& D) const;
    // Types 10 to 13 (nothing for others): anisotropic_elasticity, 6 x 6
    // for dimension 3, else 4 x 4, and for type 10 strain_rotation, so that
    // the element copies anisotropic_elasticity in place of the isotropic
    // matrix. Made once at set-up and again by the element for a solid of
    // time_dependent_mode 2 (which scales the five constants by their time
    // curves); the matrices are reused when they have the shape.
    void AnisotropicElasticityMatrix(int dimension);
    // The transversely isotropic matrix of youngs_modulus_data (E_p, E_t,
    // nu_pt, G_t) and poisson_ratio (nu in the plane of isotropy), with the
    // symmetry axis x, y, z for types 11, 12, 13 and y (2-D) or z (3-D) for
    // type 10, into anisotropic_elasticity; part of the previous operation.
    void TransverseIsotropicElasticityMatrix(int dimension);
    // Factor of the element's elasticity matrix by e_function_type: 1 the
    // curve e_function_curve at the mean stress of the element-average
    // stress of `record` (its first `gauss_points` points), 2 at its largest
    // principal stress; 1 for any other type.
    double YoungsModulusFunctionFactor(int dimension, const CElementGaussStress& record,
                                       int gauss_points) const;
    // T (4 x 4, or 6 x 6 for any size but 4) rotating stress-like vectors by
    // the 3 x 3 direction matrix A (row-major).
    static void TensorTransformationMatrix(const double* A, Math_Group::Matrix& T, int size);
    // T (6 x 6) of the bedding plane with unit normal n.
    static void BeddingNormTransform(Math_Group::Matrix& T, const double* n);
    // M_inverse = M^-1 for n <= 6 by Gaussian elimination with scaled partial
    // pivoting; M is not changed. A matrix that is singular to working
    // precision (a zero row, or a pivot that elimination leaves at or below
    // the rounding of its row) ends the run with a message naming this
    // solid.
    void InvertMatrix(int n, const Math_Group::Matrix& M, Math_Group::Matrix& M_inverse) const;
    // "of material group <k>" for a solid of solid_registry, "being read"
    // for one that is not there yet, then its $NAME in quotes and brackets
    // when it has one: for messages about "the solid <...>".
    std::string Describe() const;
    // Creates the single-yield-surface work storage with its 3-D sizes.
    void AllocateSingleYieldSurfaceWork();

    // ---- Creep (mechanics/solid_creep.cpp) --------------------------------
    // One Gauss point over a step of dt seconds at T degrees Celsius. s is a
    // copy of the point's stress (record.ComponentCount() entries), left
    // holding its deviator; x is the element's extra strain, from which the
    // creep strain of the step is subtracted. A purely hydrostatic stress
    // gives no creep. A temperature at or below absolute zero (models 2 to 4)
    // or a LUBBY2 viscosity or Kelvin modulus that is not positive ends the
    // run naming the solid, the element and the Gauss point.
    // creep_model 1 NORTON, 2 QZDA, 3 QZDB, 4 QZDSF (any other model: none).
    void CreepStrainRate(int gauss_point, const CElementGaussStress& record, double* s, double* x,
                         double T, double dt) const;
    // creep_model 1000 LUBBY2: Maxwell and Kelvin parts; the Kelvin part of
    // the step is also summed into column 1 of creep_parameters, from which
    // AddCreepStrainIncrement moves its average into the record. Reads the
    // element's Kelvin strain (the record's creep_strain) from earlier steps.
    void CreepLubby2(int gauss_point, const CElementGaussStress& record, double* s, double* x,
                     double T, double dt);
    // Column 1 of creep_parameters := 0, before an element's Gauss loop.
    void ZeroCreepStrain();
    // The record's Kelvin strain grows by column 1 of creep_parameters over
    // `gauss_points`: once per step, in the stress-update pass, so that the
    // iterations of a step do not add it again.
    void AddCreepStrainIncrement(CElementGaussStress& record, int gauss_points) const;

    // ---- Drucker-Prager (mechanics/solid_drucker_prager.cpp,
    // mechanics/solid_drucker_prager_variants.cpp) ------------------------
    // Plasticity models 1 (return mapping), 10 (NORETURNMAPPING: sub-
    // increments and drift scaling) and 11 (TENSIONCUTOFF: a perfectly
    // plastic cone cut at the mean stress tension_cutoff). Yield function
    // F = alpha I1 + |s| - d (Y0 + H kappa), |s| with doubled shear
    // products; potential |s| + beta I1; kappa in the record's
    // plastic_strain, the yield measure alpha I1 + |s| of the last stored
    // state in yield_measure (both written only when update > 0).
    //
    // The integrations take the elastic trial increment (D times the strain
    // increment, record.ComponentCount() entries) in `stress` and return the
    // new total stress there. Each leaves in stress_work (and for model 11
    // in gradient_vectors) what the tangent of the same Gauss point reads,
    // so a tangent follows its own integration before the next point is
    // integrated on this solid. A state whose return divides by zero (a flow
    // direction of a zero deviator, a model without dilatancy beyond the
    // apex, zero moduli) ends the run naming the solid, the element and the
    // Gauss point.
    //
    // The coefficients from plasticity_parameters: Y0 (1), H (2), alpha from
    // the friction angle (3) and beta from the dilatancy angle (4) in
    // degrees as 2 sqrt(2/3) sin(phi) / (3 + sin(phi)), a negative entry
    // being the coefficient itself (its magnitude); d = sqrt(2/3) 6 cos(phi)
    // / (3 + sin(phi)) for a friction angle of at least machine epsilon,
    // else (and when alpha and beta both vanish) sqrt(2/3); the softening
    // parameter (5), read by the strong-discontinuity element; T (6, models
    // that read six). Made per element before its Gauss loop, so model 11's
    // changes (H := 0, T clamped) last for one element only.
    void DruckerPragerParameters();
    // Model 1: true when the point yields; multiplier receives the plastic
    // multiplier (0 when elastic).
    bool StressIntegrationDruckerPrager(int gauss_point, CElementGaussStress& record,
                                        double* stress, double& multiplier, int update);
    // The consistent tangent of the last model-1 return into tangent (4 x 4
    // for dimension 2, 6 x 6 for 3): the cone form, or the apex form after an
    // apex return; in plane two-dimensional problems row and column 2 (zz)
    // are zero.
    void DruckerPragerTangent(Math_Group::Matrix& tangent, double multiplier, int dimension) const;
    // Model 10: true when the point yields.
    bool StressIntegrationDruckerPragerDirect(int gauss_point, CElementGaussStress& record,
                                              double* stress, int update);
    // The elasto-plastic tangent of the model-10 flow direction; `tangent`
    // holds the elastic matrix on entry.
    void TangentDruckerPragerDirect(Math_Group::Matrix& tangent) const;
    // Model 11: the region, 0 elastic, 1 return to the cone, 2 return to the
    // cutoff (fraction: the elastic fraction of the increment), 3 return to
    // the corner of cone and cutoff (whose tangent goes into stored_tangent
    // in the assembly pass). elastic_matrix is D of the increment.
    int StressIntegrationDruckerPragerTension(int gauss_point,
                                              const Math_Group::Matrix& elastic_matrix,
                                              CElementGaussStress& record, double* stress,
                                              int update, double& fraction);
    // The tangents of model 11's regions 1 and 2; `tangent` holds the
    // elastic matrix on entry.
    void TangentDruckerPragerShear(Math_Group::Matrix& tangent) const;
    void TangentTensionCutoff(Math_Group::Matrix& tangent, double fraction) const;
    // stored_tangent into `tangent`, over the tangent's shape: region 3 of
    // model 11 (the fraction is not used), and the tangent that the
    // Mohr-Coulomb and micro-structure integrations leave. A solid without
    // one ends the run naming it.
    void UseStoredTangentTension(Math_Group::Matrix& tangent, double fraction) const;
    void UseStoredTangent(Math_Group::Matrix& tangent) const;

    // ---- Cam-Clay (mechanics/solid_cam_clay.cpp) --------------------------
    // Plasticity model 3, modified Cam-Clay: F = (p - pc) p + q^2 / M^2 with
    // p = -I1/3 (compression positive), q = sqrt(3/2) |s|, elastic moduli
    // from the mean pressure at the start of the step (at least p_min) and
    // hardening of pc with the plastic volume change. `strain` holds the
    // strain increment on entry and the new total stress on return;
    // `tangent` (4 x 4, or 6 x 6 when it has more than four columns)
    // receives the elastic matrix, and in a yielding assembly pass
    // (update < 1) the consistent tangent. update > 0 writes the record's
    // plastic_strain, preconsolidation_pressure and void_ratio. A linear
    // deformation solution (solution_code 1) and an initial
    // preconsolidation pressure below machine epsilon stay elastic. A return
    // that does not converge within its budget of 400 iterations, and a zero
    // divisor, end the run naming the solid, the element and the Gauss point.
    void StressIntegrationCamClay(int gauss_point, CElementGaussStress& record, double* strain,
                                  Math_Group::Matrix& tangent, int update, int solution_code);
    // The same with the elastic increment integrated in error-controlled
    // sub-steps (tolerances stress_integration_tolerance FTOL and
    // stress_integration_tolerance_2 STOL) and, for swelling_pressure_type
    // 3, the suction swelling strain of the step (entries 7 and 8 of
    // youngs_modulus_data: the suction and its increment at the point).
    void StressIntegrationCamClayVariant(int gauss_point, CElementGaussStress& record,
                                         double* strain, Math_Group::Matrix& tangent, int update,
                                         int solution_code);
    // kappa(s) into entry 6 of youngs_modulus_data, and the swelling
    // coefficient of the suction change at mean pressure p.
    double SuctionSwellingIndex(double p);

    // ---- Plasticity with principal stresses and one yield surface --------
    // The integrations take the elastic trial increment (the elasticity
    // matrix times the strain increment, record.ComponentCount() entries) in
    // `stress` and return the new total stress there; they return 1 for a
    // plastic point, else 0. Only update > 0 writes the Gauss point's
    // internal variables. A state whose return divides by zero ends the run
    // naming the solid, the element and the Gauss point
    // (RefuseGaussPointState).

    // Mohr-Coulomb and Hoek-Brown (mechanics/solid_mohr_coulomb.cpp).
    // From plasticity_parameters (c, phi and psi in degrees, T, the curve
    // numbers of c and phi against the equivalent plastic strain x, used
    // when strictly between 0 and 100): cohesion, friction_factor
    // N_phi = (1 + sin phi)/(1 - sin phi), dilatancy_factor N_psi,
    // compressive_strength 2 c sqrt(N_phi) and tension_cutoff T. A
    // micro-structure solid with a non-zero measure mc or mt takes the
    // strengths from its polynomials at mc and mt instead. A negative T, or
    // one above c/tan(phi), becomes c/tan(phi).
    void MohrCoulombParameters(double x, double mc, double mt);
    // Model 4: the return in principal stress space onto the shear plane
    // N_phi s1 - s3 = sigma_c, the tension plane s1 = T, their edges and
    // corners; stored_tangent receives the tangent (the element copies it
    // with UseStoredTangent). A micro-structure solid recomputes its
    // compression and tension measures on Newton iteration 2 and in the
    // update pass, and takes the record's measures otherwise. A trial point
    // that lies in no region prints the two "error" lines and ends the run.
    int StressIntegrationMohrCoulomb(int gauss_point, CElementGaussStress& record, double* stress,
                                     int update, const Math_Group::Matrix& elastic_matrix,
                                     int newton_iteration);
    // The element copies stored_tangent with UseStoredTangent (with the
    // Drucker-Prager models above).
    // Model 5: hoek_brown_coefficients a, s, m_b, sigma_ci (parameters 1 to
    // 4), the tensile strength s sigma_ci / m_b and the uniaxial compressive
    // strength s^a sigma_ci.
    void HoekBrownParameters();
    // out(i, j) = p_i q_j / (p . M q) in the leading 3 x 3 block, for
    // three-vectors p, q and the leading 3 x 3 block of M.
    static void ScaledOuterProduct(const double* p, const double* q, const Math_Group::Matrix& M,
                                   Math_Group::Matrix& out);

    // Micro-structure plasticity (model 44, mechanics/solid_micro_structure.cpp).
    // The evaluation of a stress (six components) in the bedding frame with
    // the equivalent plastic strain kappa: the compression and tension
    // measures of the compressive and tensile parts of the stress, the
    // strengths of MohrCoulombParameters at them, the invariants, the Lode
    // angle and the shear and tension functions.
    MicroStructureState EvaluateMicroStructure(const double* stress, double kappa);
    // Model 44: Mohr-Coulomb with tension cut-off in the bedding frame, its
    // strengths by the measures of the loading against the bedding; a
    // tension return, then a shear return, each a bounded search along a
    // fixed line; stored_tangent receives the tangent in the global frame.
    int StressIntegrationMicroStructure(int gauss_point, CElementGaussStress& record,
                                        double* stress, int update,
                                        const Math_Group::Matrix& elastic_matrix);

    // Single yield surface (model 2, mechanics/solid_single_yield_surface.cpp).
    // The stress in sub-increments, each solved by a local Newton iteration
    // on the stress, the back tensor, the seven surface parameters and the
    // plastic multiplier; `tangent` receives the consistent tangent in the
    // assembly pass (update < 1) of a plastic point. plasticity_tolerance is
    // the tolerance; solution_code 1 (a linear deformation solution) and a
    // non-zero excavation_assembly_mode keep the point elastic. A singular
    // local Jacobian ends the run.
    int MatCalcStressWM(int gauss_point, CElementGaussStress& record,
                        const Math_Group::Matrix& elastic_matrix, Math_Group::Matrix& tangent,
                        double* stress, int update, int solution_code);
    // The residuals and their Jacobian (into local_jacobian) of one
    // sub-increment at the local variables x (2n + 7 entries: the stress,
    // the back tensor's components 0, 1, 3, ..., n - 1, the seven
    // parameters, the multiplier increment). Null when the state can be
    // evaluated, else the reason.
    const char* SingleYieldSurfaceResiduals(const SingleYieldSurfaceStep& step, const double* x,
                                            double* residuals);
    const char* SingleYieldSurfaceJacobian(const SingleYieldSurfaceStep& step, const double* x);
    // The derivatives of the evaluated point `p` (mechanics/single_yield_surface.h):
    // dF/dsigma; g = dG/dsigma in tensor form; dg/dsigma into
    // potential_hessian, to which PotentialHessianBackTensorTerm adds the
    // part the back tensor adds through I1; dg by alpha, beta, delta,
    // epsilon into potential_mixed_derivatives; the back-tensor residuals
    // by the stress (n columns), the back tensor (n - 1) and the multiplier
    // into `derivatives` ((n - 1) rows of 2n columns).
    void YieldGradient(const YieldSurfacePoint& p, double* gradient) const;
    void PotentialGradient(const YieldSurfacePoint& p, double* g) const;
    void PotentialHessian(const YieldSurfacePoint& p);
    void PotentialHessianBackTensorTerm(const YieldSurfacePoint& p);
    void PotentialParameterDerivatives(const YieldSurfacePoint& p);
    void BackTensorDerivatives(const YieldSurfacePoint& p, double* derivatives) const;
    // Gaussian elimination with scaled partial pivoting of the leading n x n
    // block of A, in place (factors below the diagonal, rows in `index`
    // order); false when a pivot vanishes to working precision.
    static bool LUDecompose(int n, Math_Group::Matrix& A, int* index, double* scale);
    // Solves with the factors of LUDecompose; `b` is altered.
    static void LUSolve(int n, const Math_Group::Matrix& A, double* b, const int* index, double* x);

    // Ends the run for a state a solid model cannot integrate: "Error in
    // CSolidProperties::<routine>: <reason> at Gauss point <g> of element
    // <e> of the solid <Describe()>" (the element when the record is one of
    // gauss_stress_registry), exit code 1.
    [[noreturn]] void RefuseGaussPointState(const char* routine, const std::string& reason,
                                            const CElementGaussStress& record,
                                            int gauss_point) const;

    // Thermal properties.
    // Specific heat capacity by capacity_mode at x (a temperature or table
    // argument).
    double SpecificHeatCapacity(double x) const;
    // Volumetric heat capacity across the phase-change interval of capacity
    // mode 2 at temperature T, porosity n and saturation S; the latent heat
    // counts unless T has fallen below the temperature of the old level,
    // T_old.
    double HeatCapacityWithPhaseChange(double T, double T_old, double n, double S) const;
    // Heat conductivity by conductivity_mode at x (temperature or
    // saturation as the mode expects).
    double HeatConductivity(double x);
    // The dim x dim conductivity tensor (row-major; the rest of the 9
    // entries 0) at the current Gauss point of current_element. The medium
    // passes its element's material group, which this solid already is.
    void HeatConductivityTensor(int dim, double* tensor, int material_group = -1);
    // Fills the element-value arrays for the names at the current Gauss
    // point of current_element; nothing without an element.
    void FetchElementValues(const std::vector<std::string>& names);

    // Elasticity and general mechanics.
    double poisson_ratio = 0.2;
    // 0 table, 1 constant, 2 stress dependent, 10 to 13 transversely isotropic.
    int youngs_modulus_type = -1;
    int excavation_curve = -1;
    bool excavated = false;
    std::unique_ptr<Math_Group::Matrix> youngs_modulus_data;
    double thermal_expansion = 0.0;
    double stress_integration_tolerance_2 = 1e-9;
    double stress_integration_tolerance = 1e-9;
    double biot_constant = 1.0;
    int bishop_model = -1;
    double bishop_parameter = 0.0;
    double threshold_deviatoric_stress = -1.0;
    // In the unit of the stresses ($STRESS_UNIT, $GRAVITY_CONSTANT).
    double gravity_constant = 9.81;
    std::unique_ptr<Math_Group::Matrix> density_data;
    std::unique_ptr<Math_Group::Matrix> capacity_data;
    std::unique_ptr<Math_Group::Matrix> conductivity_data;
    // The parameters after $PLASTICITY, one per row.
    std::unique_ptr<Math_Group::Matrix> plasticity_parameters;
    // Creep parameters in file order in column 0; LUBBY2 (7 x 2) sums the
    // Kelvin strain increments of an element in column 1.
    std::unique_ptr<Math_Group::Matrix> creep_parameters;
    int density_mode = -1;       // 0 table, 1 constant
    int capacity_mode = -1;      // 0 to 4
    int conductivity_mode = -1;  // 0 to 5, 30
    double conductivity_temperature_offset = 0.0;
    // -1 elastic, 1, 2, 3, 4, 5, 10, 11, 44.
    int plasticity_model = -1;
    // Element values of the conductivity variables at the current Gauss
    // point: theta-weighted, old, new; entry i belongs to name i.
    double weighted_values[kSolidElementValueSlots] = {};
    double old_values[kSolidElementValueSlots] = {};
    double new_values[kSolidElementValueSlots] = {};
    // 1 NORTON, 2 QZDA, 3 QZDB, 4 QZDSF, 1000 LUBBY2.
    int creep_model = -1;
    bool axisymmetric = false;
    int swelling_pressure_type = -1;
    double swelling_pressure_parameter = 0.0;
    // E, lambda, G, K as last computed.
    double youngs_modulus = 0.0;
    double lame_lambda = 0.0;
    double shear_modulus = 0.0;
    double bulk_modulus = 0.0;
    double solid_bulk_modulus = 0.0;
    int e_function_type = -1;
    double e_function_curve = 0.0;  // curve number, truncated when used
    int time_dependent_mode = -1;
    int time_dependent_curves[5] = {};
    std::unique_ptr<Math_Group::Matrix> strain_rotation;
    std::unique_ptr<Math_Group::Matrix> anisotropic_elasticity;
    // Drucker-Prager coefficients of the element being integrated
    // (DruckerPragerParameters).
    double initial_yield_stress = 0.0;   // Y0
    double hardening_modulus = 0.0;      // H (0 for model 11)
    double friction_coefficient = 0.0;   // alpha
    double dilatancy_coefficient = 0.0;  // beta
    double cohesion_factor = 0.0;        // d
    // Softening of the strong-discontinuity element; no integration here
    // reads it.
    double softening_parameter = 0.0;
    // T of the element being integrated: the largest mean stress of model 11
    // (clamped to [0, apex]), or the largest principal stress of
    // Mohr-Coulomb (MohrCoulombParameters).
    double tension_cutoff = 0.0;
    // Extra volumetric multiplier of the last model-1 return: positive after
    // an apex return, 0 after a cone return.
    double apex_multiplier = 0.0;
    // Mohr-Coulomb strengths of the last MohrCoulombParameters: c, N_phi,
    // N_psi and the uniaxial compressive strength sigma_c (its cutoff T in
    // tension_cutoff).
    double cohesion = 0.0;
    double friction_factor = 0.0;
    double dilatancy_factor = 0.0;
    double compressive_strength = 0.0;

    // Single-yield-surface work storage (plasticity model 2), 3-D sizes;
    // SizePlasticityMatrices narrows the shapes for two dimensions.
    std::unique_ptr<Math_Group::Matrix> potential_hessian;            // 6 x 6
    std::unique_ptr<Math_Group::Matrix> potential_mixed_derivatives;  // 6 x 4
    std::unique_ptr<Math_Group::Matrix> local_jacobian;               // 19 x 19
    std::unique_ptr<Math_Group::Matrix> inverse_block;                // 18 x 18
    std::unique_ptr<Math_Group::Matrix> tangent_chain;                // 18 x 6
    std::vector<double> local_residual;                               // 19 each
    std::vector<double> local_solution;
    std::vector<double> local_scale;
    std::vector<int> pivot_index;  // 19

    // Work storage of the other plasticity models.
    // 6 entries, models 1, 4, 5, 10, 11. After a Drucker-Prager integration:
    // model 1 and 11 the deviator of the trial stress, model 10 the flow
    // direction of the scaled stress.
    std::vector<double> stress_work;
    // 6 each, models 10 and 11; after a model-11 return to the cone or the
    // corner: the yield gradient a, the potential gradient b (both as
    // strain-like vectors, shear entries doubled), a^T D and D b.
    std::vector<double> gradient_vectors[4];
    // 6 each, model 11: the stress increment and the shear corrector of the
    // last integration.
    std::vector<double> tension_cutoff_vectors[2];
    std::vector<Math_Group::Matrix> mohr_coulomb_work;   // ten 6 x 6, then two 3 x 3, model 4
    std::unique_ptr<Math_Group::Matrix> stored_tangent;  // 6 x 6, models 4, 5, 11
    // D^-1 of model 11's plastic strain (6 x 6 once used).
    Math_Group::Matrix elastic_compliance;
    // Micro-structure (model 44): the bedding transform T, its transpose and
    // the inverse of the transpose.
    std::vector<Math_Group::Matrix> micro_structure_matrices;
    double micro_structure_tensor[3] = {};
    std::vector<double> uniaxial_compression_curve;  // n + 1 entries
    std::vector<double> tension_curve;               // n + 1 entries
    int uniaxial_compression_curve_length = 0;       // n
    int tension_curve_length = 0;                    // n

    // Heat conductivity tensor: 0 isotropic, 1 orthotropic, 2 anisotropic.
    int conductivity_tensor_type = 0;
    int conductivity_tensor_dimension = 1;
    double conductivity_tensor[9] = {1.0, 1.0, 1.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
    std::string conductivity_tensor_word;

    // Reactive solid.
    std::string reactive_system_name = "INERT";
    double reactive_density_low = 0.0;
    double reactive_density_high = 0.0;
    double reaction_enthalpy = 0.0;  // per kilogram of the reacting gas
    double reaction_entropy = 0.0;
    double non_reactive_fraction = 0.0;
    double non_reactive_density = 0.0;
    double specific_heat_source = 0.0;
    int reactive_system = kInert;

    // Set by the scalar element when it selects its materials.
    FiniteElement::CElement* current_element = nullptr;
    // $NAME; also the ".fct" matrix function of conductivity mode 5.
    std::string name;
    double bedding_normal[3] = {};
    bool micro_structure = false;
    double hoek_brown_coefficients[6] = {};
    // Variables the conductivity mode depends on.
    std::vector<std::string> conductivity_variables;

private:
    // The Jacobian of the evaluated point p into local_jacobian.
    void JacobianAt(const SingleYieldSurfaceStep& step, const YieldSurfacePoint& p);
    // youngs_modulus = E, then shear_modulus, lame_lambda, bulk_modulus from
    // E and nu.
    void SetElasticModuli(double E, double nu);
    // Processes and slots of conductivity_variables, found once.
    material_access::VariableCache fetch_cache_;

    void ReadPlasticityModel(std::istream& in, const std::string& word);
    void ReadMicroStructure(std::istream& in, const std::string& line, const std::string& keyword);
    void ReadConductivityTensor(std::istream& in, const std::string& keyword);
    // Conductivity mode 5: the ".fct" matrix function `name` at the fetched
    // temperature (plus the offset) and saturation.
    double MatrixFunctionConductivity() const;
};

extern std::vector<CSolidProperties*> solid_registry;

// Reads "<base>.msp"; false (nothing printed, registry unchanged) when the
// file cannot be opened; prints "MSPRead" otherwise.
bool MSPRead(const std::string& base_name);
void MSPDelete();
// The solid of a material group; a group without a solid ends the run with
// a message naming the group.
CSolidProperties* MSPGetForGroup(int material_group);

// (g . M (x - y)) / (g . M r) over n entries: the parameter t of the point
// y + t r of a line that a return from x along M reaches (M the compliance,
// g the potential direction of the line).
double LineParameter(const double* r, const double* g, const Math_Group::Matrix& M, const double* x,
                     const double* y, int n);

// Piecewise-linear value of a table at x: the first value below the first
// argument, the last at or above the last argument; 0 without a table (or
// when x lies in no interval of a table that is not ascending).
double TableInterpolate(const Math_Group::Matrix* table, double x);
// Entry k of a data column; 0 without the column or beyond its end.
double DataEntry(const std::unique_ptr<Math_Group::Matrix>& data, int k);
// "INERT" 1, "SINUSOIDAL" 2, "CaOH2" 3, "Mn3O4" 4; any other word prints
// "Convert error: <word> not found. " and a newline and gives 0.
int convertSolidReactiveSystem(const std::string& word);
