/*
 * Prepares and updates, one node at a time, what the rate laws of NAPL dissolution read: maximum
 * solubilities, mass-transfer coefficients and interfacial areas, left in per-node arrays of the
 * reactions and blob classes. NAPLDissolutionPreprocessing covers the whole model, while the other
 * steps work on a single node. PrepareNaplMassTransfer stores the NAPL volumes of the node in
 * napl_blob_volumes, and UpdateBlobInterfacialAreas compares the concentrations after the
 * integration with them. The two calls must therefore come in that order for the same node, with
 * no other node prepared in between on the same data object.
 */
#include "kinetics/napl_dissolution.h"

#include <algorithm>
#include <cmath>

#include "base/fatal_error.h"
#include "base/run_warnings.h"
#include "chemistry/reaction_interface.h"
#include "control/numerics.h"
#include "kinetics/kinetic_reactions.h"
#include "kinetics/rate_laws.h"
#include "materials/component_properties.h"
#include "materials/fluid_properties.h"
#include "math/vector_helpers.h"
#include "mesh/fem_mesh.h"
#include "mesh/mesh_registry.h"
#include "process/process.h"
#include "process/process_lookup.h"

namespace
{
constexpr double kPi = 3.141592653589793;
constexpr double kGasConstant = 8.314472;  // J/(mol K)
// The reciprocal of the molar mass of water, 1 / 0.01801528 kg/mol; it turns a mole fraction times
// the water density into moles per volume.
constexpr double kWaterMolesPerKilogram = 55.508435061791985;
// The interfacial area of a class whose NAPL has vanished at a node.
constexpr double kVanishedArea = 1e-20;

const CompProperties& NaplComponentOf(const CKinReact& r)
{
    // An empty species list and a number absent from the registry both give end(), so one check
    // covers both before the iterator is dereferenced.
    const auto found =
        r.exSpecies.empty() ? component_registry.end() : component_registry.find(r.exSpecies[0]);
    if (found == component_registry.end())
        trx::FatalError("Error in the NAPL dissolution: the reaction ", r.name,
                        " names no NAPL component\n");
    return *found->second;
}

bool BlobZeroDissolvesGas()
{
    // The first blob class decides for the whole model. PrepareNaplMassTransfer and
    // UpdateBlobInterfacialAreas both ask here, so the volumes are summed before the integration
    // exactly when they are needed after it.
    return !kinblob_registry.empty() && kinblob_registry.front()->gas_dissolution;
}

bool AnyTemperatureDependentDissolution()
{
    // Looks at the reactions of the whole model, not just those active at a node, so the choice of
    // density and viscosity formula does not change from node to node.
    for (const CKinReact* r : kinreact_registry)
        if (r->is_napl_dissolution && r->temperature_dependent)
            return true;
    return false;
}

CFluidProperties& FirstFluid()
{
    if (fluid_registry.empty())
        trx::FatalError(
            "Error in the NAPL dissolution: no fluid (<base>.mfp) for the density, "
            "viscosity and diffusion of the water\n");
    return *fluid_registry.front();
}

}  // namespace

void CKinReact::NAPLDissolutionPreprocessing()
{
    bool any = false;
    for (const CKinReact* r : kinreact_registry)
        any = any || r->is_napl_dissolution;
    if (!any)
        return;
    CQVProcess* flow = PCSGetFlowProcess();
    // An unsuitable or absent flow process only gives a warning. The copying of time levels and
    // the set-up of the switched-off nodes below still run.
    const bool suitable = flow && (flow->getType() == ProcessType::PS_GLOBAL ||
                                   flow->getType() == ProcessType::MULTI_PHASE_FLOW);
    if (!suitable)
        trx::Warning(
            "WARNING in CKinReact::NAPLDissolutionPreprocessing: Flow process cannot be "
            "used\n");
    else if (flow->velocities_computed)
        flow->AverageNodalVelocities();
    const std::size_t n = mesh_registry.empty() ? 0 : mesh_registry.front()->nodes.size();
    for (CKinReact* r : kinreact_registry)
    {
        if (!r->is_napl_dissolution)
            continue;
        // The process of the NAPL component is handled for each dissolution reaction, so one
        // shared by several reactions is copied again for each of them.
        if (CQVProcess* owner = NaplComponentOf(*r).getOwnerProcess())
            owner->CopyNodeValuesBetweenTimeLevels(true);
        if (flow)
            flow->CopyNodeValuesBetweenTimeLevels(true);
        // Without named geometries no node is switched off. A reaction that names some keeps the
        // flags it already has, which this loop must not overwrite.
        if (r->switch_off_geometry_names.empty())
            r->switched_off_nodes.assign(n, false);
    }
}

double CKinReact::GetMaxSolubility(long node, double rho_w) const
{
    const CompProperties& napl = NaplComponentOf(*this);
    if (is_napl_gas_dissolution)
    {
        // The gas branch does not read rho_w, which is why PrepareNaplMassTransfer can pass 0 for
        // it. Without an interface the constant of the component is used after a warning.
        if (!reactint_registry.empty())
            return reactint_registry.front()->GetCO2Solubility(node);
        trx::Warning(" Warning in CKinReact::GetMaxSolubility(): ", "\n",
                     " No Reaction Interface REI defined, but required for CO2 solubility "
                     "calculation.",
                     "\n", " Using constant value from cp_data.", "\n");
        return napl.max_solubility;
    }
    if (!temperature_dependent)
        return napl.max_solubility;
    // Checked before the temperature is fetched; the last line can then treat every model other
    // than 1 as model 2.
    if (temperature_model != 1 && temperature_model != 2)
        trx::FatalError(
            " Unknown model for Temperature Dependence in CKinReact::GetMaxSolubility(). ", "\n",
            " Aborting now!", "\n");
    // Without an interface there is no temperature: T = 0 gives no number.
    if (reactint_registry.empty())
        trx::FatalError(
            "Error in CKinReact::GetMaxSolubility(): the temperature-dependent "
            "solubility of reaction ",
            name, " needs the temperature of a reaction interface (<base>.rei)\n");
    const double T = reactint_registry.front()->GetTemperature(node);
    const std::vector<double>& p = temperature_parameters;
    // The exponent is (p0 + p1/T + p2 ln T) / R, so T must be above 0. Model 1 takes x as a mole
    // fraction: x = 1e-5 at rho_w = 1000 gives 1e-5 * 1000 * 55.508 = 0.555. Model 2 multiplies by
    // the density alone, giving 0.01.
    const double x = std::exp((p[0] + p[1] / T + p[2] * std::log(T)) / kGasConstant);
    return temperature_model == 1 ? x * rho_w * kWaterMolesPerKilogram : x * rho_w;
}

double KinReactDarcyVelocity(long node)
{
    const CQVProcess* flow = PCSGetFlowProcess();
    if (!flow)
        return 0.0;
    double sum = 0.0;
    // The components are read from the first slot of each variable. Components of 3, 4 and 0 give
    // a magnitude of 5, so the direction of flow is lost.
    for (const char* name : {"VELOCITY_X1", "VELOCITY_Y1", "VELOCITY_Z1"})
    {
        const double v = flow->NodeValueAt(
            node, flow->RequireNodeValueSlot(name, false, "KinReactDarcyVelocity"));
        sum += v * v;
    }
    return std::sqrt(sum);
}

double KinReactPoreVelocity(long node)
{
    const CQVProcess* flow = PCSGetFlowProcess();
    if (!flow)
        return 0.0;
    const double theta = flow->numerics ? flow->numerics->linear_time_weighting : 1.0;
    // The flow takes place in the water-filled part of the pores only: a Darcy velocity of 1e-5 at
    // porosity 0.4 and saturation 0.5 is divided by 0.2 and gives 5e-5. The test for water above 0
    // keeps a dry node from dividing by zero.
    const double water =
        KinReactWaterSaturation(node) * CKinReact::GetPhaseVolumeAtNode(node, theta, 0);
    return water > 0.0 ? KinReactDarcyVelocity(node) / water : 0.0;
}

double SherwoodNumber(const CKinBlob& b, const SherwoodState& s, double previous)
{
    const double d50 = b.d50;
    // Returns before the model is looked at. The factor d50 makes the number dimensionless, and
    // the caller's division by d50 takes it out again.
    if (b.gas_dissolution)
        return (std::sqrt(2.0 * s.v / kPi / d50 / s.D) + 4.0 / d50) * d50;
    // The dimensionless groups are formed once for all models, though each model uses only some of
    // them. Re and Pe use the pore velocity, and Pe is also scaled by the water content.
    const double Sc = s.mu / s.D / s.rho;
    const double Re = s.v * s.rho * d50 / s.mu;
    const double delta = d50 / b.dM;
    const double Pe = s.theta_w * s.v * d50 / s.D;
    switch (b.sherwood_model)
    {
        case 0:
            return b.Sh_factor * std::pow(Re, b.Re_expo) * std::pow(Sc, b.Sc_expo);
        case 1:
            // The exponent of the NAPL content depends on the grain size and uniformity: delta = 1
            // and UI = 1.5 give 0.114 + 0.518 + 0.1 + 1.5 = 2.232. The base is the present content
            // relative to the initial one, so the number falls as the NAPL dissolves.
            return std::pow(s.theta_n / b.NAPL_CONTENT_INI, 0.114 * delta + 0.518 + 0.1 + b.UI) *
                   b.Sh_factor * std::pow(Re, b.Re_expo) * std::pow(delta, b.delta_expo) *
                   std::pow(b.UI, b.UI_expo);
        case 2:
            // This model builds its Reynolds number from the Darcy velocity q, unlike the shared
            // Re.
            return b.Sh_factor * std::pow(s.q * s.rho * d50 / s.mu, b.Re_expo) *
                   std::pow(d50, b.d50_expo) * std::pow(b.UI, b.UI_expo);
        case 3:
            return b.Sh_factor * std::pow(s.phi, -1.0) * std::pow(Pe, 1.0 / 3.0);
        case 4:
            return b.Sh_factor + b.Pfannkuch_constant * std::pow(Pe, 2.0 / 3.0);
        case 5:
            return b.Sh_factor * std::pow(Re, b.Re_expo) * std::pow(s.theta_w, b.WContent_expo) *
                   std::pow(Sc, b.Sc_expo);
        case 6:
            return b.Sh_factor * std::pow(Re, b.Re_expo) * std::pow(Sc, b.Sc_expo) * s.theta_n *
                   d50 / (b.LENGTH * b.TORTUOSITY);
        case 7:
            return b.Sh_factor * std::pow(Re, b.Re_expo) * std::pow(s.theta_n, b.NContent_expo) *
                   std::pow(b.NAPL_CONTENT_INI, b.NCont_ini_expo) * std::pow(s.phi, b.n_expo) *
                   std::pow(d50 / b.DS, b.model7_parameter);
        default:
            return previous;
    }
}

void CKinReactData::PrepareNaplMassTransfer(long node, const double* c)
{
    NAPLBlobVolumes& before = napl_blob_volumes;
    const std::size_t classes = kinblob_registry.size();
    // Sized anew and zeroed at each node, so nothing of the node before remains. The entries stay
    // in napl_blob_volumes until the area update reads them.
    before.concentration_sums.assign(classes, 0.0);
    before.volumes.assign(classes, 0.0);
    CFluidProperties& fluid = FirstFluid();
    const bool temperature_dependent = AnyTemperatureDependentDissolution();
    const REACTINT* rei = reactint_registry.empty() ? nullptr : reactint_registry.front();

    double T = 0.0;
    // The temperature is fetched only if a solubility, the density or the diffusion model depends
    // on it; otherwise T stays 0 in the variables handed to the fluid.
    if (rei && (temperature_dependent || fluid.compressibility_model_temperature > 0 ||
                fluid.diffusion_model == 2))
        T = rei->GetTemperature(node);
    double variables[3] = {0.0, T, 0.0};

    if (!BlobZeroDissolvesGas())
        for (const CKinReact* r : kinreact_registry)
        {
            // A negative blob number means no class, and would be an invalid index into the sums.
            if (!r->is_napl_dissolution || !r->IsActiveAt(node) || r->blob_number < 0)
                continue;
            const CompProperties& napl = NaplComponentOf(*r);
            // The concentration array is one-based: component k stands at c[k + 1].
            const double C_N = c[r->exSpecies[0] + 1];
            if (C_N > 0.0)
            {
                before.concentration_sums[static_cast<std::size_t>(r->blob_number)] += C_N;
                before.volumes[static_cast<std::size_t>(r->blob_number)] +=
                    C_N / napl.molar_density;
            }
        }

    const double fluid_density = fluid.Density(variables);
    // This density serves the solubility only; the Sherwood numbers below keep the density of the
    // fluid model.
    const double rho_w = temperature_dependent && rei && !rei->constant_temperature
                             ? LiquidDensityLinear(T)
                             : fluid_density;

    const CKinReact* first_active = nullptr;
    for (CKinReact* r : kinreact_registry)
    {
        if (!r->is_napl_dissolution || !r->IsActiveAt(node))
            continue;
        if (!first_active)
            first_active = r;
        double& Csat = r->node_max_solubilities[static_cast<std::size_t>(node)];
        if (r->is_napl_gas_dissolution)
        {
            Csat = r->GetMaxSolubility(node, 0.0);
            continue;
        }
        const double Cmax = r->GetMaxSolubility(node, rho_w);
        const double sum = r->blob_number >= 0
                               ? before.concentration_sums[static_cast<std::size_t>(r->blob_number)]
                               : 0.0;
        // Each component of a mixture gets the share of its solubility that matches its mole share
        // in the class: concentrations 2 and 6 with Cmax = 1 give 0.25 and 0.75. A negative
        // concentration counts as 0. Where the class holds no NAPL, or the reaction has no class,
        // the full Cmax applies, which also avoids dividing by zero.
        Csat = sum > 0.0 ? std::max(c[r->exSpecies[0] + 1], 0.0) * Cmax / sum : Cmax;
    }

    SherwoodState s;
    // Without an active dissolution reaction at the node both velocities stay 0 and the flow
    // process is not asked for them.
    if (first_active)
    {
        s.v = KinReactPoreVelocity(node);
        s.q = KinReactDarcyVelocity(node);
    }
    // The diffusion coefficient serves the gas classes too.
    s.D = fluid.PhaseDiffusion(variables);
    s.mu = temperature_dependent ? WaterViscosityFromTemperature(T) : fluid.Viscosity(variables);
    s.rho = fluid_density;
    s.phi = CKinReact::GetPhaseVolumeAtNode(node, 1.0, 0);
    const double S_g = KinReactPhaseSaturation(node, 1, 1);
    // The content is kept between 0 and the porosity, so the water content, taken as the rest,
    // cannot become negative.
    s.theta_n = MClamp(0.0, S_g * s.phi, s.phi);
    s.theta_w = s.phi - s.theta_n;

    double Sh = 0.0;
    for (CKinBlob* b : kinblob_registry)
    {
        // Sh is carried from class to class, so a class with an unknown model takes the number of
        // the one before it in the registry; for the first class that is 0.
        Sh = SherwoodNumber(*b, s, Sh);
        const double length = b->coefficient_over_d50_squared ? b->d50 * b->d50 : b->d50;
        b->node_mass_transfer_coefficients[static_cast<std::size_t>(node)] = Sh * s.D / length;
        // Computed afresh from the gas saturation and the first given area value, not from the
        // area of the last step. S_g = 0.1, phi = 0.3 and d50 = 0.001 give 360 times that value.
        if (b->gas_dissolution)
            b->node_interfacial_areas[static_cast<std::size_t>(node)] =
                S_g * 12.0 * s.phi / b->d50 *
                (b->interfacial_area_values.empty() ? 0.0 : b->interfacial_area_values.front());
    }
}

void CKinReactData::UpdateBlobInterfacialAreas(long node, const double* c)
{
    NAPLBlobVolumes& volumes = napl_blob_volumes;
    if (BlobZeroDissolvesGas())
        return;
    std::vector<double>& after = volumes.volumes_after;
    after.assign(kinblob_registry.size(), 0.0);
    // The same reactions are selected as in PrepareNaplMassTransfer, so both volumes of a class
    // cover the same components and their ratio reflects the reactions alone.
    for (const CKinReact* r : kinreact_registry)
        if (r->is_napl_dissolution && r->IsActiveAt(node) && r->blob_number >= 0)
            after[static_cast<std::size_t>(r->blob_number)] +=
                std::max(c[r->exSpecies[0] + 1], 0.0) / NaplComponentOf(*r).molar_density;
    for (std::size_t k = 0; k < kinblob_registry.size(); ++k)
    {
        CKinBlob& b = *kinblob_registry[k];
        double& a = b.node_interfacial_areas[static_cast<std::size_t>(node)];
        const double V0 = k < volumes.volumes.size() ? volumes.volumes[k] : 0.0;
        // The area follows a power of the volume ratio: with exponent 2/3, a volume halved from
        // 0.02 to 0.01 multiplies it by 0.63. The old area is scaled in place, so a second call
        // for the same step would apply the ratio twice. A class without volume before or after
        // gets the small positive area instead.
        a = after[k] > 0.0 && V0 > 0.0 ? a * std::pow(after[k] / V0, b.Geometry_expo)
                                       : kVanishedArea;
    }
}
